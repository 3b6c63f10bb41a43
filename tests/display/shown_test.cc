// The screens of the game read back in words, as the page says them: each
// screen drawn by the game's own code, then read.
#include <functional>

#include "bank/bank.h"
#include "control/control.h"
#include "control/state/state.h"
#include "display/display.h"
#include "display/shown.h"
#include "guess/guess.h"
#include "support/key_texts.h"
#include "support/screen_text.h"

namespace {

// A board row as "R- A~ D= I= O=": each tile's letter and what its colour
// means (= right spot, ~ elsewhere, - not in the word, nothing: unscored),
// "_" for a tile without a letter.
std::string RowCode(const ShownTile (&tiles)[5]) {
  std::string code;
  for (const ShownTile& tile : tiles) {
    if (!code.empty()) code += ' ';
    // Tested before the meaning, so a tile without a letter is "_" whatever its colour says, and
    // the code stays one entry per tile.
    if (tile.letter == 0) {
      code += '_';
      continue;
    }
    code += tile.letter;
    code += tile.meaning == TileMeaning::kCorrect   ? "="
            : tile.meaning == TileMeaning::kPresent ? "~"
            : tile.meaning == TileMeaning::kAbsent  ? "-"
                                                    : "";
  }
  return code;
}

// The panel's letters that have a meaning, "A~ D= ...".
std::string PanelCode(const ShownScreen& shown) {
  std::string code;
  for (int n = 0; n < 26; ++n) {
    const ShownTile& letter = shown.letters[n];
    if (letter.meaning == TileMeaning::kNone) continue;
    // The text returned here can match no expected code, so a misplaced letter fails the
    // comparison and names itself in the message. Letters without a meaning were skipped above and
    // are not checked.
    if (letter.letter != 'A' + n) return "letter " + std::string(1, letter.letter) + " out of place";
    if (!code.empty()) code += ' ';
    // RowCode takes an array of exactly five tiles, so the letter goes first and the other four
    // are filler. Its entry is always two characters here, as kNone was skipped: "A~" is cut from
    // the front and the filler's text dropped.
    ShownTile tiles[5] = {letter};
    code += RowCode(tiles).substr(0, 2);
  }
  return code;
}

// The cases fill this by position, so a new field has to go into each of them. Some fields switch
// checks off: rows are compared only as far as the list goes, none for {}, and letters only when
// panel is true. A counter of 0 means that none is to be seen.
struct ShownCase {
  const char* name;
  bool mono;
  // Draws the screen with the game's code, on the play screen with an
  // empty board.
  std::function<void(ScriptedDevice&)> draw;
  bool help;
  int counter;
  std::vector<std::string> rows;  // board rows 1-6 as RowCode writes them
  bool panel;
  std::string letters;  // PanelCode
  ShownPrompt prompt;
  std::string message;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

const std::string kEmptyRow = "_ _ _ _ _";

void RadioThenPl(ScriptedDevice&) {
  GameState.Secret = "AUDIO";
  GameState.Guesses[0] = "RADIO";
  ScoreGuess();
  GameState.Row = 2;
  GameState.Guesses[1] = "PL";
  DrawBoard();
}

// ReadGuess on an empty board with `keys`, until it returns or waits for
// more.
std::function<void(ScriptedDevice&)> Keys(std::vector<Text> keys) {
  // keys is captured by value because the returned function runs long after Keys has returned,
  // when the test calls draw.
  return [keys](ScriptedDevice& device) {
    WordBank.BankText = "CRANEHOUSERADIO";
    // The bank text is three words of five letters, CRANE, HOUSE and RADIO, so the last index,
    // counted from 0, is 2.
    WordBank.LastIndex = 2;
    device.idle_limit = 2.0;
    for (const Text& key : keys) device.PressAfter(0.05, key);
    DrawBoard();
    // A script that stops in mid-entry, such as the one ending at the give-up prompt, leaves
    // ReadGuess by ScriptDone. Catching it here keeps the screen as it stood for the test to read.
    try {
      ReadGuess();
    } catch (const ScriptDone&) {
    }
  };
}

class ShownTest : public ScriptedTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownTest, ReadsWhatTheScreenShows) {
  const ShownCase& c = GetParam();
  StartPlayScreen(c.mono ? kMonoPalette : kColorPalette);
  c.draw(device);
  // The palette goes in with the screen because a tile's meaning is read from its colour, and the
  // two palettes differ in their colours.
  const ShownScreen shown = ReadShown(Screen(), Palette);
  EXPECT_EQ(shown.help, c.help);
  EXPECT_EQ(shown.counter, c.counter);
  for (size_t r = 1; r <= c.rows.size(); ++r) {
    EXPECT_EQ(RowCode(shown.board[r - 1]), c.rows[r - 1]) << "board row " << r;
  }
  EXPECT_EQ(shown.panel, c.panel);
  if (c.panel) {
    EXPECT_EQ(PanelCode(shown), c.letters);
  }
  EXPECT_EQ(shown.prompt, c.prompt);
  EXPECT_EQ(shown.message, c.message);
}

// Copies kEmptyRow while being initialised, so it has to stay below it: globals of one file are
// set up in the order of their definitions.
const std::vector<std::string> kRadioRows = {"R- A~ D= I= O=", "P L _ _ _", kEmptyRow, kEmptyRow,
                                             kEmptyRow,        kEmptyRow};

INSTANTIATE_TEST_SUITE_P(
    Screens, ShownTest,
    ::testing::Values(
        ShownCase{"BlankScreen", false, [](ScriptedDevice&) { ClearScreen(); }, false, 0, {}, false, "",
                  ShownPrompt::kNone, ""},
        ShownCase{"EmptyBoard", false, [](ScriptedDevice&) { DrawBoard(); }, false, 1,
                  {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow}, true, "",
                  ShownPrompt::kNone, ""},
        ShownCase{"ScoredRowColour", false, RadioThenPl, false, 2, kRadioRows, true,
                  "A~ D= I= O= R-", ShownPrompt::kNone, ""},
        // The mono palette's own colours mean the same.
        ShownCase{"ScoredRowMono", true, RadioThenPl, false, 2, kRadioRows, true, "A~ D= I= O= R-",
                  ShownPrompt::kNone, ""},
        // The box covers the counter and the panel.
        ShownCase{"HelpOverTheBoard", false,
                  [](ScriptedDevice& device) {
                    RadioThenPl(device);
                    ShowHelp();
                  },
                  true, 0, {}, false, "", ShownPrompt::kNone, ""},
        ShownCase{"GiveUpPrompt", false, Keys({"c", "r", key_texts::kEsc}), false, 1,
                  {"C R _ _ _", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow}, true, "",
                  ShownPrompt::kGiveUp, "Give up (Y/N)?"},
        ShownCase{"NotInBank", false, Keys({"z", "z", "z", "z", "z", "\r"}), false, 1, {}, true, "",
                  ShownPrompt::kNone, "Not in word bank!"}),
    [](const auto& test) { return test.param.name; });

TEST_F(ScratchDirTest, ShownAtTheEndOfAGameIsItsWordsAndThePlayAgainPrompt) {
  WriteBank("CRANEHOUSE");
  // A fraction of 0 makes the first word of the bank, CRANE, the secret.
  device.fractions = {0.0f};
  device.idle_limit = 5;
  // The "x" belongs to neither guess and is spent before the board takes letters. HOUSE then
  // shares only its final E with CRANE, and the second guess wins, which leaves the counter at 2.
  for (const char* key : {"x", "h", "o", "u", "s", "e", "\r", "c", "r", "a", "n", "e", "\r"})
    device.PressAfter(0.3, key);
  // No answer to the play-again prompt is scripted, so the program is left by ScriptDone with that
  // prompt still on the screen.
  try {
    RunProgram("");
  } catch (const ScriptDone&) {
  }
  const ShownScreen shown = ReadShown(Screen(), Palette);
  EXPECT_EQ(shown.prompt, ShownPrompt::kPlayAgain);
  EXPECT_EQ(shown.message, "Magnificent! The word was CRANE Play again (Y/N)?");
  EXPECT_EQ(shown.counter, 2);
  EXPECT_EQ(RowCode(shown.board[0]), "H- O- U- S- E=");
  EXPECT_EQ(RowCode(shown.board[1]), "C= R= A= N= E=");
}

TEST(HelpWords, AreTheBoxLinesNotUnderItsExamplesAndTheExamples) {
  EXPECT_EQ(HelpWords(), (std::vector<Text>{"Guess the ZenKAPur in six tries.",
                                            "After each guess, the color of the",
                                            "tiles will change to show how close",
                                            "your guess was to the word.", "'W' is in the right spot",
                                            "'D' is in the word in another spot",
                                            "'A' is not anywhere in the word"}));
  const std::vector<HelpExampleWord> examples = HelpExampleWords();
  ASSERT_EQ(examples.size(), 3u);
  // The tile number counts from 0: 2 in RADIO is the D and 3 in GREAT is the A, the letters that
  // the help lines above name.
  const std::tuple<Text, int, TileMeaning> expected[3] = {{"WUMBO", 0, TileMeaning::kCorrect},
                                                          {"RADIO", 2, TileMeaning::kPresent},
                                                          {"GREAT", 3, TileMeaning::kAbsent}};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::tie(examples[i].word, examples[i].tile, examples[i].meaning), expected[i]) << i;
}

}  // namespace
