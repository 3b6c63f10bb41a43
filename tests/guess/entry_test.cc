#include <cmath>

#include "bank/bank.h"
#include "control/control.h"
#include "control/state/state.h"
#include "display/console/cp437.h"
#include "display/display.h"
#include "guess/guess.h"
#include "support/key_texts.h"
#include "support/screen_text.h"

namespace {

using namespace key_texts;

constexpr int kTyping = 1;  // ReadGuess still waiting for keys

class EntryTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    StartPlayScreen(kColorPalette);
    WordBank.BankText = "CRANEHOUSERADIO";
    WordBank.LastIndex = 2;
    device.idle_limit = 2.0;
  }

  // Feeds each key (a two-character key, or each byte of a text) 0.05 s after the one before and runs ReadGuess until it
  // returns or waits with nothing left to type.
  int Run(const std::vector<Text>& keys) {
    for (const Text& key : keys)
      if (key[0] == '\0')
        device.PressAfter(0.05, key);
      else
        for (const char ch : key) device.PressAfter(0.05, Text(1, ch));
    DrawBoard();
    try {
      return ReadGuess();
    } catch (const ScriptDone&) {
      return kTyping;
    }
  }

  static std::string EntryLetters() {
    const Text row = ScreenRowText(3 * (GameState.Row - 1) + 6);
    std::string letters;
    for (int col = 5; col <= 17; col += 3) letters += row[col - 1];
    return letters;
  }
  static std::string MessageLine() { return ScreenRowText(23).substr(2, 17); }
};

struct EntryCase {
  const char* name;
  std::vector<Text> keys;
  int result;
  const char* letters;  // shown in the entry row and kept in Guesses
  const char* message;  // row 23, columns 3-19
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryTable : public EntryTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTable, KeysInScreenOut) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(Run(c.keys), c.result);
  std::string shown = c.letters;
  shown.resize(5, ' ');
  EXPECT_EQ(EntryLetters(), shown);
  EXPECT_EQ(GameState.Guesses[0], c.letters);
  EXPECT_EQ(MessageLine(), c.message);
}

const char* const kNoMessage = "                 ";

INSTANTIATE_TEST_SUITE_P(
    Keys, EntryTable,
    ::testing::Values(
        EntryCase{"FiveLetters", {"abcde"}, kTyping, "ABCDE", kNoMessage},
        EntryCase{"SixthLetterIgnored", {"abcdef"}, kTyping, "ABCDE", kNoMessage},
        EntryCase{"BackspaceThenNewFifth", {"abcdef", kBackspace, "x"}, kTyping, "ABCDX", kNoMessage},
        EntryCase{"BackspaceOnEmpty", {kBackspace, kBackspace}, kTyping, "", kNoMessage},
        EntryCase{"EnterWithFourLetters", {"cran", kEnter}, kTyping, "CRAN", kNoMessage},
        EntryCase{"NotInBank", {"zzzzz", kEnter}, kTyping, "ZZZZZ", "Not in word bank!"},
        EntryCase{"MessageStaysWhileEditing", {"zzzzz", kEnter, kBackspace}, kTyping, "ZZZZ",
                  "Not in word bank!"},
        EntryCase{"WordOfTheBank", {"radio", kEnter}, 0, "RADIO", kNoMessage},
        EntryCase{"AcceptedAfterRejection", {"zzzzz", kEnter, "\b\b\b\b\bhouse", kEnter}, 0, "HOUSE",
                  kNoMessage},
        EntryCase{"GiveUpDeclined", {"cr", kEsc, "n", "ane", kEnter}, 0, "CRANE", kNoMessage},
        EntryCase{"EscAnswersTheEscPrompt", {"cr", kEsc, kEsc, "a"}, kTyping, "CRA", kNoMessage},
        EntryCase{"GiveUp", {"cr", kEsc, "y"}, -1, "CR", "Give up (Y/N)?   "},
        EntryCase{"PromptIgnoresOtherKeys", {"c", kEsc, kCtrlC, kEnter, "q", kUp}, kTyping, "C",
                  "Give up (Y/N)?   "},
        EntryCase{"KeysWithoutACodeIgnored", {"a", kUp, kF2, kF10, kHome, kDelete, "b"}, kTyping, "AB",
                  kNoMessage},
        EntryCase{"DigitsAndPunctuationIgnored", {"a1 .\t\x80\xff" "b"}, kTyping, "AB", kNoMessage}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(EntryTest, CtrlCEndsTheProgram) {
  try {
    Run({"ab", kCtrlC});
    FAIL() << "ReadGuess returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(device.closes, 1);
}

TEST_F(EntryTest, EntryRowIsWhiteOnTheRowInPlay) {
  GameState.Row = 6;
  Run({"ab"});
  EXPECT_EQ(ScreenRowText(20).substr(3, 15), Cp437("╒═╕╒═╕╒═╕╒═╕╒═╕"));
  EXPECT_EQ(ScreenRowText(21).substr(3, 6), Cp437("│A││B│"));
  EXPECT_EQ(RowColors(21).substr(3, 15), std::string(15, 'F'));
  EXPECT_EQ(GameState.Guesses[5], "AB");
}

TEST_F(EntryTest, FlashShowsBlankMessageBlankMessageAndHoldsKeys) {
  std::vector<std::pair<double, std::string>> changes;
  device.on_present = [&](const ScreenGrid&) {
    const std::string message = MessageLine();
    if (changes.empty() || changes.back().second != message) changes.emplace_back(device.Clock(), message);
  };
  // At midnight the clock's 32-bit readings are as fine as its hundredths.
  device.SetClock(0.0);
  MoveCursor(23, 3);
  PutText("Not in word bank!");  // an earlier rejection still showing
  for (const char ch : std::string("zzzzz\r")) device.Press(Text(1, ch));
  device.PressAfter(0.1, kBackspace);  // typed during the flash
  DrawBoard();
  EXPECT_THROW(ReadGuess(), ScriptDone);
  ASSERT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes[1].second, kNoMessage);
  EXPECT_EQ(changes[2].second, "Not in word bank!");
  EXPECT_EQ(changes[3].second, kNoMessage);
  EXPECT_EQ(changes[4].second, "Not in word bank!");
  for (int step = 2; step <= 4; ++step)
    EXPECT_NEAR(changes[step].first - changes[step - 1].first, 0.25, kClockStep) << "step " << step;
  EXPECT_EQ(GameState.Guesses[0], "ZZZZ") << "the Backspace typed meanwhile is handled afterwards";
}

struct HelpInFlashCase {
  const char* name;
  double closed;  // seconds after F1
  std::vector<std::pair<double, std::string>> shown;  // from Enter: what shows, in turn
};
void PrintTo(const HelpInFlashCase& c, std::ostream* os) { *os << c.name; }

class HelpInFlash : public EntryTest, public ::testing::WithParamInterface<HelpInFlashCase> {};

// F1 during the flash: the help shows within a clock step of the press, in
// the pause that runs; the time it is up counts toward that pause, so after
// a help that outlasted it the next step comes with the board, and after a
// shorter one the pause ends at its own time.
TEST_P(HelpInFlash, CountsTowardThePause) {
  const HelpInFlashCase& c = GetParam();
  InstallHelpKeyHandler(HelpKeyHandler);
  HelpKeyEnable();
  device.SetClock(0.0);  // where the clock's readings are as fine as its hundredths
  std::vector<std::pair<double, std::string>> shown;
  device.on_present = [&](const ScreenGrid&) {
    const bool help = ScreenRowText(4).find("Guess the ZenKAPur") != Text::npos;
    const std::string now = help ? "help" : MessageLine();
    if (shown.empty() || shown.back().second != now) shown.emplace_back(device.Clock(), now);
  };
  device.Type("zzzzz\r");
  device.PressAfter(0.1, kF1);
  device.PressAfter(c.closed, "q");
  DrawBoard();
  EXPECT_THROW(ReadGuess(), ScriptDone);
  ASSERT_EQ(shown.size(), c.shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].second, c.shown[i].second) << "change " << i;
    EXPECT_GE(shown[i].first, c.shown[i].first) << "change " << i;
    EXPECT_LE(shown[i].first, c.shown[i].first + kClockStep) << "change " << i;
  }
}

const std::string kMessage = "Not in word bank!";

INSTANTIATE_TEST_SUITE_P(
    Helps, HelpInFlash,
    ::testing::Values(
        // The board comes back on a cleared screen, the step due long since
        // written at once.
        HelpInFlashCase{"OutlastingThePause",
                        1.0,
                        {{0.0, kNoMessage}, {0.1, "help"}, {1.1, kNoMessage}, {1.1, kMessage},
                         {1.35, kNoMessage}, {1.6, kMessage}}},
        HelpInFlashCase{"WithinThePause",
                        0.05,
                        {{0.0, kNoMessage}, {0.1, "help"}, {0.15, kNoMessage}, {0.25, kMessage},
                         {0.5, kNoMessage}, {0.75, kMessage}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EntryTest, PauseMeasuresByTheClockAndEndsAcrossMidnight) {
  struct Case {
    double start;
    double lasts;  // the least; it may run one clock step longer
  };
  for (const Case c : {Case{0.0, 0.25}, Case{43200.0, 0.25}, Case{86399.95, 0.05}}) {
    device.SetClock(c.start);
    Pause(0.25f);
    EXPECT_GE(device.Clock() - c.start, c.lasts) << "from " << c.start;
    EXPECT_LE(device.Clock() - c.start, c.lasts + kClockStep) << "from " << c.start;
  }
}

}  // namespace
