// Whole games, on every platform (platform.h): the opening help, wins, a
// loss, giving up, the play-again prompt, the help on F1 in the middle of a
// try, and the end by Ctrl+C.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "e2e/checks.h"
#include "e2e/platform.h"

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
  Session s(PlatformOptions());
  ASSERT_TRUE(StartToHelp(s, kOneWord));
  EXPECT_TRUE(HelpIsUp(s));
  // The examples' letters in their colours.
  EXPECT_EQ(s.GameCell(11, 5).fg, 2) << s.ScreenText();
  EXPECT_EQ(s.GameCell(15, 11).fg, 14);
  EXPECT_EQ(s.GameCell(19, 14).fg, 8);
  EXPECT_EQ(s.GameCell(11, 8).fg, 7);
  s.Send(GetParam().key);
  ASSERT_TRUE(WaitForBoard(s));
  ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
  s.WaitQuiet(Duration{300});
  EXPECT_TRUE(ScreenIs(s, BoardRows({}, 1)));
  // The row in play is white, the rest in the blank colour.
  EXPECT_EQ(RowColors(s, 1), std::vector<int>(5, 15));
  for (int r = 2; r <= 6; ++r) EXPECT_EQ(RowColors(s, r), std::vector<int>(5, 7)) << "row " << r;
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(PanelColor(s, letter), 7) << letter;
  EXPECT_FALSE(s.CursorVisible());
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
  Session s(PlatformOptions(GetParam().args));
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
  std::string name;
  std::vector<std::string> guesses;  // from try 2, the secret being CRANE
  bool give_up;                      // Esc and Y after typing "cr" at the next try
  std::string end_line;
  int row;  // the counter at the end
};

void PrintTo(const LaterCase& c, std::ostream* os) { *os << c.name; }

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A table of tests/e2e, which the browser's tests read too: a case a line,
// `fields` of them split by '|'; '#' starts a comment line. A table that
// cannot be read ends the program, as no case would otherwise run.
std::vector<std::vector<std::string>> Table(const std::string& name, size_t fields) {
  const std::string path = std::string(ZENKAPUR_SOURCE_DIR) + "/tests/e2e/" + name;
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (Trimmed(line).empty() || line[0] == '#') continue;
    std::vector<std::string> row;
    for (size_t from = 0;;) {
      const size_t bar = line.find('|', from);
      row.push_back(Trimmed(std::string_view(line).substr(from, bar - from)));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    if (row.size() != fields) {
      std::fprintf(stderr, "%s: not a case: %s\n", path.c_str(), line.c_str());
      std::abort();
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    std::fprintf(stderr, "%s: no cases\n", path.c_str());
    std::abort();
  }
  return rows;
}

[[noreturn]] void BadField(const std::string& table, const std::string& field) {
  std::fprintf(stderr, "tests/e2e/%s: not a field: %s\n", table.c_str(), field.c_str());
  std::abort();
}

std::vector<LaterCase> Endings() {
  std::vector<LaterCase> cases;
  for (const std::vector<std::string>& row : Table("endings.txt", 5)) {
    LaterCase c{row[0], {}, row[2] == "give up", "  " + row[3], 0};
    std::istringstream words(row[1]);
    for (std::string word; words >> word;) c.guesses.push_back(word);
    if (!row[2].empty() && !c.give_up) BadField("endings.txt", row[2]);
    if (std::sscanf(row[4].c_str(), "%d", &c.row) != 1) BadField("endings.txt", row[4]);
    cases.push_back(std::move(c));
  }
  return cases;
}

class LaterTries : public ::testing::TestWithParam<LaterCase> {};

TEST_P(LaterTries, EndWithTheirLine) {
  const LaterCase& c = GetParam();
  Session s(PlatformOptions());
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

INSTANTIATE_TEST_SUITE_P(Endings, LaterTries, ::testing::ValuesIn(Endings()),
                         [](const auto& p) { return p.param.name; });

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
  Session s(PlatformOptions());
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
  std::string name;
  std::string open;
  std::string close;
  Needs needs = Needs::kNothing;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

// A key of help_keys.txt as the terminal sends it.
std::string NamedKey(const std::string& name) {
  static const std::map<std::string, std::string_view> kKeys = {
      {"F1", keys::kF1},       {"Shift+F1", keys::kShiftF1}, {"Control+F1", keys::kCtrlF1},
      {"Alt+F1", keys::kAltF1}, {"Enter", keys::kEnter},      {"Backspace", keys::kBackspace}};
  if (const auto it = kKeys.find(name); it != kKeys.end()) return std::string(it->second);
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return name;
  BadField("help_keys.txt", name);
}

// The table every edition plays, and the F1 of other terminals.
std::vector<HelpCase> HelpCases() {
  std::vector<HelpCase> cases;
  for (const std::vector<std::string>& row : Table("help_keys.txt", 3))
    cases.push_back(HelpCase{row[0], NamedKey(row[1]), NamedKey(row[2])});
  cases.push_back(HelpCase{"rxvt_f1", "\x1b[11~", "q", Needs::kTerminalDevice});
  cases.push_back(HelpCase{"linux_f1", "\x1b[[A", "q", Needs::kTerminalDevice});
  return ForPlatform(cases);
}

class HelpInPlay : public ::testing::TestWithParam<HelpCase> {};

// Every form of F1 shows the help over the board in the middle of a try; the
// key that closes it is not typed, and the board comes back on a cleared
// screen with the letters typed so far.
TEST_P(HelpInPlay, ShowsTheHelpAndTypingGoesOn) {
  const HelpCase& c = GetParam();
  Session s(PlatformOptions());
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

INSTANTIATE_TEST_SUITE_P(Keys, HelpInPlay, ::testing::ValuesIn(HelpCases()),
                         [](const auto& p) { return p.param.name; });

struct DeclineCase {
  const char* name;
  std::string_view key;
};

void PrintTo(const DeclineCase& c, std::ostream* os) { *os << c.name; }

class GiveUpDeclined : public ::testing::TestWithParam<DeclineCase> {};

// At the prompt only Y, N and Esc count: Ctrl+C, Enter, letters and function
// keys wait on. Declining erases the prompt and typing goes on; Ctrl+C then
// ends the game.
TEST_P(GiveUpDeclined, ErasesThePromptAndTypingGoesOn) {
  Session s(PlatformOptions());
  ASSERT_TRUE(StartGame(s, kOneWord));
  s.Send("ab");
  ASSERT_TRUE(WaitForEntry(s, 1, "AB"));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen("Give up")) << s.ScreenText();
  EXPECT_EQ(s.GameSpan(23, 1, 40), Padded("  " + std::string(kGiveUp), 40));
  for (int col = 3; col <= 16; ++col) EXPECT_EQ(s.GameCell(23, col).fg, 7) << "column " << col;

  s.Send(std::string(keys::kCtrlC) + "\rxq" + std::string(keys::kUp) + std::string(keys::kF2) +
         "\x1b[15~ 1");
  s.WaitQuiet(Duration{300});
  EXPECT_FALSE(s.Exited()) << "Ctrl+C at the prompt ended the game";
  EXPECT_EQ(s.GameSpan(23, 3, 17), kGiveUp);

  s.Send(GetParam().key);
  ASSERT_TRUE(s.WaitUntil([&] { return s.GameSpan(23, 1, 40) == std::string(40, ' '); }))
      << s.ScreenText();
  s.Send("c");
  ASSERT_TRUE(WaitForEntry(s, 1, "ABC"));
  s.WaitQuiet(Duration{300});
  EXPECT_TRUE(ScreenIs(s, BoardRows({"ABC"}, 1)));

  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(s.TermSignal(), std::nullopt);
  EXPECT_TRUE(TerminalGivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(Keys, GiveUpDeclined,
                         ::testing::Values(DeclineCase{"n", "n"}, DeclineCase{"N", "N"},
                                           DeclineCase{"esc", keys::kEsc}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ConfirmCase {
  const char* name;
  std::string typed;  // before Esc
  std::string_view key;
};

void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class GiveUpConfirmed : public ::testing::TestWithParam<ConfirmCase> {};

// Y ends the game: the board is drawn again, the letters typed so far in the
// blank colour, then the secret and the play-again prompt.
TEST_P(GiveUpConfirmed, ShowsTheSecret) {
  const ConfirmCase& c = GetParam();
  Session s(PlatformOptions());
  ASSERT_TRUE(StartGame(s, kOneWord));
  s.Send(c.typed);
  ASSERT_TRUE(WaitForEntry(s, 1, Upper(c.typed)));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen("Give up")) << s.ScreenText();
  s.Send(c.key);
  ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
  EXPECT_TRUE(ScreenIs(s, EndRows({Upper(c.typed)}, 1, "  The word was CRANE")));
  EXPECT_EQ(RowColors(s, 1), std::vector<int>(5, 7));
  for (const char letter : std::string("ABCDEZ")) EXPECT_EQ(PanelColor(s, letter), 7) << letter;
  EXPECT_EQ(s.GameCell(23, 3).fg, 7);
  EXPECT_EQ(s.GameCell(24, 3).fg, 7);
  EXPECT_FALSE(s.Exited());
}

INSTANTIATE_TEST_SUITE_P(Keys, GiveUpConfirmed,
                         ::testing::Values(ConfirmCase{"y_after_two_letters", "ab", "y"},
                                           ConfirmCase{"Y_on_an_empty_row", "", "Y"},
                                           ConfirmCase{"y_after_five_letters", "crane", "y"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Closing the opening help and ending with Ctrl+C: exit status 0 and the
// terminal given back exactly as it was found. Ending by a signal is in
// signals_test.cc.
struct EndCase {
  std::vector<std::string> args;
  // Closes the opening help and is discarded: bytes, or a key as the
  // terminal encodes it.
  std::string_view closing_key;
  VTermKey closing_vterm_key = VTERM_KEY_NONE;
  std::string typed;  // letters typed into the first row
  int rows = 25, cols = 80;
  std::map<std::string, std::optional<std::string>> env;
  Needs needs = Needs::kNothing;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.closing_key)) << " key " << c.closing_vterm_key
      << " then " << ::testing::PrintToString(c.typed) << " at " << c.cols << "x" << c.rows;
  for (const auto& [name, value] : c.env) *os << " " << name << "=" << value.value_or("(unset)");
}

// The letter cell of tile k (1-5) of board row 1.
int LetterCol(int k) { return 5 + 3 * (k - 1); }

EndCase Case(std::vector<std::string> args, std::string_view closing_key, std::string typed,
             int rows = 25, int cols = 80,
             std::map<std::string, std::optional<std::string>> env = {}) {
  // TERM and the locale are the terminal device's business.
  const Needs needs = env.empty() ? Needs::kNothing : Needs::kTerminalDevice;
  return EndCase{std::move(args), closing_key, VTERM_KEY_NONE, std::move(typed), rows, cols,
                 std::move(env), needs};
}

EndCase Case(VTermKey closing_key, std::string typed) {
  return EndCase{{}, "", closing_key, std::move(typed), 25, 80, {}, Needs::kNothing};
}

class CtrlCEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(CtrlCEnds, ExitsZeroAndGivesTheTerminalBack) {
  const EndCase& c = GetParam();
  Options options = PlatformOptions(c.args, c.rows, c.cols);
  for (const auto& [name, value] : c.env) options.env[name] = value;
  Session s(options);
  ASSERT_TRUE(StartToHelp(s));
  if (c.closing_vterm_key != VTERM_KEY_NONE)
    s.PressKey(c.closing_vterm_key);
  else
    s.Send(c.closing_key);
  ASSERT_TRUE(WaitForBoard(s));
  // The key that closed the help never reaches the first guess.
  s.WaitQuiet(Duration{200});
  EXPECT_EQ(s.GameCell(6, LetterCol(1)).ch, " ") << s.ScreenText();

  s.Send(c.typed);
  for (size_t k = 0; k < c.typed.size(); ++k) {
    const std::string letter(1, static_cast<char>(std::toupper(c.typed[k])));
    const int col = LetterCol(static_cast<int>(k) + 1);
    ASSERT_TRUE(s.WaitUntil([&] { return s.GameCell(6, col).ch == letter; })) << s.ScreenText();
    EXPECT_EQ(s.GameCell(6, col).fg, 15);
  }

  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(s.TermSignal(), std::nullopt);
  EXPECT_TRUE(TerminalGivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CtrlCEnds,
    ::testing::ValuesIn(ForPlatform(std::vector<EndCase>{
        Case({}, " ", ""), Case({}, "x", "ab"), Case({"/mono"}, keys::kEnter, "abcde"),
        Case({}, keys::kEsc, "q"), Case({}, keys::kF1, ""), Case(VTERM_KEY_UP, "zz"),
        Case({}, " ", "abc", 25, 40), Case({}, " ", "ab", 30, 100, {{"TERM", "xterm"}}),
        Case({}, " ", "w", 25, 80, {{"LANG", "C"}, {"LC_ALL", "C"}})})));

}  // namespace
}  // namespace e2e
