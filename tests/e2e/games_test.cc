// Whole games on a real terminal: the opening help, wins, a loss, giving up,
// the play-again prompt, and the help on F1 in the middle of a try.
#include "e2e/play.h"

namespace e2e {
namespace {

// One word, so that the secret is known and every accepted guess wins.
const std::string kOneWord = "CRANE";

// The first screens: the help over the board, then the first try on a
// cleared screen, whatever key closed the help; that key is not typed.
struct KeyCase {
  const char* name;
  std::string_view key;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class Opening : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Opening, HelpThenTheFirstTryOnAClearedScreen) {
  Session s(GameOptions());
  ASSERT_TRUE(StartToHelp(s, kOneWord));
  EXPECT_TRUE(HelpIsUp(s));
  s.Send(GetParam().key);
  ASSERT_TRUE(WaitForBoard(s));
  ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
  s.WaitQuiet(Duration{300});
  EXPECT_TRUE(ScreenIs(s, BoardRows({}, 1)));
  // The row in play is white, the rest in the blank colour.
  EXPECT_EQ(RowColors(s, 1), std::vector<int>(5, 15));
  for (int r = 2; r <= 6; ++r) EXPECT_EQ(RowColors(s, r), std::vector<int>(5, 7)) << "row " << r;
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(PanelColor(s, letter), 7) << letter;
  s.Send("ab");
  ASSERT_TRUE(WaitForEntry(s, 1, "AB"));
}

INSTANTIATE_TEST_SUITE_P(ClosingKeys, Opening,
                         ::testing::Values(KeyCase{"space", " "}, KeyCase{"letter", "q"},
                                           KeyCase{"enter", keys::kEnter}, KeyCase{"f1", keys::kF1},
                                           KeyCase{"shift_f1", keys::kShiftF1},
                                           KeyCase{"up", keys::kUp}),
                         [](const auto& p) { return std::string(p.param.name); });

struct PaletteCase {
  std::vector<std::string> args;
  int correct;
};

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << "correct in " << c.correct; }

class WinAtFirstTry : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(WinAtFirstTry, ShowsThePraiseAndTheBoard) {
  Session s(GameOptions(GetParam().args));
  ASSERT_TRUE(StartGame(s, kOneWord));
  ASSERT_TRUE(Guess(s, 1, "crane"));
  EXPECT_TRUE(ScreenIs(s, EndRows({"CRANE"}, 1, "  Genius! The word was CRANE")));
  const int correct = GetParam().correct;
  EXPECT_EQ(RowColors(s, 1), std::vector<int>(5, correct));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool guessed = std::string("CRANE").find(letter) != std::string::npos;
    EXPECT_EQ(PanelColor(s, letter), guessed ? correct : 7) << letter;
  }
  for (int col = 1; col <= 28; ++col) EXPECT_EQ(s.GameCell(23, col).fg, 7) << "column " << col;
  EXPECT_FALSE(s.Exited());
}

INSTANTIATE_TEST_SUITE_P(Palettes, WinAtFirstTry,
                         ::testing::Values(PaletteCase{{}, 2}, PaletteCase{{"/mono"}, 15}));

struct LaterCase {
  const char* name;
  std::vector<std::string> guesses;  // from try 2, the secret being CRANE
  bool give_up;                      // Esc and Y after typing "cr" at the next try
  std::string end_line;
  int row;  // the counter at the end
};

void PrintTo(const LaterCase& c, std::ostream* os) { *os << c.name; }

class LaterTries : public ::testing::TestWithParam<LaterCase> {};

TEST_P(LaterTries, EndWithTheirLine) {
  const LaterCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kTwoWords));
  ASSERT_TRUE(FirstGuessMisses(s));
  std::vector<std::string> rows = {"ABOUT"};
  for (const std::string& word : c.guesses) {
    const int r = static_cast<int>(rows.size()) + 1;
    ASSERT_TRUE(Guess(s, r, word)) << "try " << r;
    rows.push_back(Upper(word));
  }
  if (c.give_up) {
    s.Send("cr");
    ASSERT_TRUE(WaitForEntry(s, static_cast<int>(rows.size()) + 1, "CR"));
    s.Send(keys::kEsc);
    ASSERT_TRUE(s.WaitForScreen("Give up")) << s.ScreenText();
    s.Send("y");
    ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
    rows.push_back("CR");
  }
  ASSERT_TRUE(s.Find(kPlayAgain)) << s.ScreenText();
  EXPECT_TRUE(ScreenIs(s, EndRows(rows, c.row, c.end_line)));

  const bool won = rows.back() == "CRANE";
  for (size_t r = 1; r <= rows.size(); ++r) {
    const std::vector<int> about = {14, 8, 8, 8, 8};
    const std::vector<int> want = rows[r - 1] == "ABOUT"   ? about
                                  : rows[r - 1] == "CRANE" ? std::vector<int>(5, 2)
                                                           : std::vector<int>(5, 7);
    EXPECT_EQ(RowColors(s, static_cast<int>(r)), want) << "row " << r;
  }
  for (size_t r = rows.size() + 1; r <= 6; ++r)
    EXPECT_EQ(RowColors(s, static_cast<int>(r)), std::vector<int>(5, 7)) << "row " << r;
  EXPECT_EQ(PanelColor(s, 'A'), won ? 2 : 14);
  for (const char letter : std::string("BOUT")) EXPECT_EQ(PanelColor(s, letter), 8) << letter;
  for (const char letter : std::string("CRNE")) EXPECT_EQ(PanelColor(s, letter), won ? 2 : 7);
  EXPECT_EQ(PanelColor(s, 'Z'), 7);
}

const std::vector<std::string> kAbout4 = {"about", "about", "about", "about"};

INSTANTIATE_TEST_SUITE_P(
    Endings, LaterTries,
    ::testing::Values(
        LaterCase{"won_at_try_2", {"crane"}, false, "  Magnificent! The word was CRANE", 2},
        LaterCase{"won_at_try_3", {"about", "CRANE"}, false, "  Impressive! The word was CRANE", 3},
        LaterCase{"won_at_try_4",
                  {"about", "about", "crane"},
                  false,
                  "  Splendid! The word was CRANE",
                  4},
        LaterCase{"won_at_try_5",
                  {"about", "about", "about", "crane"},
                  false,
                  "  Great! The word was CRANE",
                  5},
        LaterCase{"won_at_try_6",
                  {"about", "about", "about", "about", "crane"},
                  false,
                  "  Phew! The word was CRANE",
                  6},
        // The sixth try lost: no praise, and the counter stays at 6.
        LaterCase{"lost_after_six",
                  {"about", "about", "about", "about", "about"},
                  false,
                  "  The word was CRANE",
                  6},
        LaterCase{"given_up_at_try_3", {"about"}, true, "  The word was CRANE", 3},
        LaterCase{"given_up_at_try_6", kAbout4, true, "  The word was CRANE", 6}),
    [](const auto& p) { return std::string(p.param.name); });

struct AgainCase {
  const char* name;
  bool give_up;  // else won at try 1
  std::string_view answer;
  bool again;
};

void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.name; }

class PlayAgain : public ::testing::TestWithParam<AgainCase> {};

// At the prompt only Y and N count; nothing else shows or is kept, not even
// F1. Y gives a new game on a cleared screen, N the end with the terminal
// given back.
TEST_P(PlayAgain, AnswersOnlyToYAndN) {
  const AgainCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kOneWord));
  if (c.give_up) {
    s.Send(keys::kEsc);
    ASSERT_TRUE(s.WaitForScreen("Give up")) << s.ScreenText();
    s.Send("y");
    ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
  } else {
    ASSERT_TRUE(Guess(s, 1, "crane"));
  }
  const std::string before = s.GameText();

  // Esc alone first: read together with the next bytes it would make one
  // Alt key of them.
  s.Send(keys::kEsc);
  s.Pump(Duration{100});
  s.Send(std::string(keys::kUp) + std::string(keys::kEnter) + std::string(keys::kF1) +
         std::string(keys::kShiftF1) + std::string(keys::kCtrlC) + "xqa 1" +
         std::string(keys::kF2) + "\x1b[11~\177");
  s.WaitQuiet(Duration{400});
  EXPECT_FALSE(s.Exited()) << s.ScreenText();
  EXPECT_EQ(s.GameText(), before) << s.ScreenText();

  s.Send(c.answer);
  if (!c.again) {
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.TermSignal(), std::nullopt);
    EXPECT_TRUE(TerminalGivenBack(s));
    return;
  }
  ASSERT_TRUE(s.WaitForGone(kPlayAgain)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
  // No help left pending from the F1s, no letter left queued.
  s.WaitQuiet(Duration{400});
  EXPECT_TRUE(ScreenIs(s, BoardRows({}, 1)));
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(PanelColor(s, letter), 7) << letter;
  ASSERT_TRUE(Guess(s, 1, "crane"));
  EXPECT_EQ(s.GameSpan(23, 1, 28), "  Genius! The word was CRANE");
}

INSTANTIATE_TEST_SUITE_P(Answers, PlayAgain,
                         ::testing::Values(AgainCase{"won_then_y", false, "y", true},
                                           AgainCase{"won_then_N", false, "N", false},
                                           AgainCase{"given_up_then_Y", true, "Y", true},
                                           AgainCase{"given_up_then_n", true, "n", false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct HelpCase {
  const char* name;
  std::string_view open;
  std::string_view close;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpInPlay : public ::testing::TestWithParam<HelpCase> {};

// Every form of F1 shows the help over the board in the middle of a try; the
// key that closes it is not typed, and the board comes back on a cleared
// screen with the letters typed so far.
TEST_P(HelpInPlay, ShowsTheHelpAndTypingGoesOn) {
  const HelpCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kOneWord));
  s.Send("cr");
  ASSERT_TRUE(WaitForEntry(s, 1, "CR"));
  s.Send(c.open);
  ASSERT_TRUE(WaitForHelp(s));

  s.Send(c.close);
  ASSERT_TRUE(WaitForBoard(s));
  ASSERT_TRUE(WaitForEntry(s, 1, "CR"));
  s.WaitQuiet(Duration{300});
  EXPECT_TRUE(ScreenIs(s, BoardRows({"CR"}, 1)));

  ASSERT_TRUE(Guess(s, 1, "ane", "CRANE"));
  EXPECT_TRUE(ScreenIs(s, EndRows({"CRANE"}, 1, "  Genius! The word was CRANE")));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpInPlay,
    ::testing::Values(HelpCase{"f1", keys::kF1, "q"}, HelpCase{"shift_f1", keys::kShiftF1, "q"},
                      HelpCase{"ctrl_f1", keys::kCtrlF1, "q"},
                      HelpCase{"alt_f1", keys::kAltF1, "q"}, HelpCase{"rxvt_f1", "\x1b[11~", "q"},
                      HelpCase{"linux_f1", "\x1b[[A", "q"},
                      HelpCase{"f1_closed_by_enter", keys::kF1, keys::kEnter},
                      // The closing F1 is only the key that closes it.
                      HelpCase{"f1_closed_by_f1", keys::kF1, keys::kF1},
                      HelpCase{"f1_closed_by_backspace", keys::kF1, keys::kBackspace}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
