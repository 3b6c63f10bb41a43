// The terminal around the game: its size changing in play, and the terminal
// types and locales it meets. The opening help at other sizes and the boxes
// outside UTF-8 at start are in startup_test.cc.
#include <unistd.h>

#include "e2e/checks.h"

namespace e2e {
namespace {

const std::string kBank = "CRANE";

struct SizeStep {
  int rows, cols;
  std::string typed;  // once the terminal has this size
};

struct ResizeCase {
  const char* name;
  std::vector<SizeStep> steps;  // from 25 x 80 with AB typed
  bool flash = false;           // ABCDE entered and flashing when the first step comes
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

bool Fits(int rows, int cols) { return rows >= 25 && cols >= 40; }

// A notice and nothing of the play screen.
bool NoticeOnly(const Session& s) {
  const std::string screen = s.ScreenText();
  return !s.Find(kTitle) && !s.Find("│") && screen.find_first_not_of(" \n") != std::string::npos;
}

class ResizeInPlay : public ::testing::TestWithParam<ResizeCase> {};

// The game keeps its state whatever the size: in a larger window the board
// is centred again in full, while the window is too small a notice stands
// in for it, and keys typed meanwhile still count.
TEST_P(ResizeInPlay, KeepsTheStateAndRepaintsWhenItFits) {
  const ResizeCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kBank));
  std::string row = c.flash ? "ABCDE" : "AB";
  s.Send(c.flash ? "abcde" : "ab");
  ASSERT_TRUE(WaitForEntry(s, 1, row));
  if (c.flash) {
    s.Send(keys::kEnter);
    ASSERT_TRUE(s.WaitForText(kNotInBank)) << s.ScreenText();
  }
  for (const SizeStep& step : c.steps) {
    SCOPED_TRACE(::testing::Message() << "at " << step.cols << "x" << step.rows);
    s.Resize(step.rows, step.cols);
    s.Send(step.typed);
    for (const char ch : step.typed)
      if (row.size() < 5) row += static_cast<char>(std::toupper(ch));
    if (!Fits(step.rows, step.cols)) {
      ASSERT_TRUE(s.WaitUntil([&] { return NoticeOnly(s); })) << s.ScreenText();
      EXPECT_TRUE(StaysIdle(s));
      EXPECT_TRUE(NoticeOnly(s)) << s.ScreenText();
      continue;
    }
    std::vector<std::string> want = BoardRows({row}, 1);
    if (c.flash) want[22] = Padded("  " + std::string(kNotInBank), 40);
    ASSERT_TRUE(s.WaitUntil([&] { return static_cast<bool>(ScreenIs(s, want)); }))
        << ScreenIs(s, want);
    s.WaitQuiet(Duration{800});
    EXPECT_TRUE(ScreenIs(s, want));
    EXPECT_TRUE(WaitForEntry(s, 1, row));
    const TermPos title = s.Find(kTitle).value_or(TermPos{-1, -1});
    EXPECT_EQ(title.row, (step.rows - 25) / 2 + 1);
    EXPECT_EQ(title.col, (step.cols - 40) / 2 + 14);
  }
  EXPECT_TRUE(EndsByCtrlC(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeInPlay,
    ::testing::Values(
        ResizeCase{"larger", {{31, 100, "c"}, {50, 132, "d"}}},
        ResizeCase{"smaller_then_back", {{20, 30, "c"}, {25, 80, "d"}}},
        ResizeCase{"one_short_each_way", {{24, 80, "c"}, {25, 39, "d"}, {25, 40, "e"}}},
        ResizeCase{"tiny_then_larger", {{3, 10, ""}, {1, 1, "c"}, {40, 120, ""}}},
        ResizeCase{"small_during_the_flash", {{10, 20, ""}, {25, 80, ""}}, true},
        ResizeCase{"larger_during_the_flash", {{30, 90, ""}}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// CARTE once and CRANE 6552 times: the secret is CRANE but about once in
// 6553 games, and CARTE scores every colour against it.
std::string CarteBank() {
  std::string bank = "CARTE";
  while (bank.size() < 32765) bank += "CRANE";
  return bank;
}

struct TermCase {
  std::string term;
  int colors;  // what its terminfo entry says
  bool utf8 = true;
};

void PrintTo(const TermCase& c, std::ostream* os) {
  *os << c.term << (c.utf8 ? "" : " LANG=C");
}

bool TerminfoHas(const std::string& term) {
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    const std::string path = std::string(dir) + "/" + term.substr(0, 1) + "/" + term;
    if (access(path.c_str(), R_OK) == 0) return true;
  }
  return false;
}

class TerminalTypes : public ::testing::TestWithParam<TermCase> {};

// On each terminal type the game plays and shows its colours: the bright
// half as bold of the base colour where only 8 exist, as themselves else;
// always on black. Outside UTF-8 nothing above 127 is written.
TEST_P(TerminalTypes, PlaysInItsColors) {
  const TermCase& c = GetParam();
  if (!TerminfoHas(c.term)) GTEST_SKIP() << "no terminfo entry for " << c.term;
  Options options = GameOptions();
  options.env["TERM"] = c.term;
  if (!c.utf8) options.env["LANG"] = options.env["LC_ALL"] = "C";
  Session s(options);
  const std::string bank = CarteBank();
  ASSERT_TRUE(StartToHelp(s, bank));
  ASSERT_TRUE(CloseHelp(s));
  for (int game = 1;; ++game) {
    ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
    s.Send("carte");
    ASSERT_TRUE(s.WaitUntil([&] { return RowLetters(s, 1) == "CARTE"; })) << s.ScreenText();
    s.Send(keys::kEnter);
    ASSERT_TRUE(s.WaitUntil([&] { return s.Find("Guess 2/6") || s.Find(kPlayAgain); }))
        << s.ScreenText();
    if (!s.Find(kPlayAgain)) break;
    // The one game in 6553 whose secret is CARTE.
    ASSERT_LT(game, 3) << "CARTE drawn three times running";
    s.Send("y");
  }
  s.WaitQuiet();

  EXPECT_EQ(RowLetters(s, 1), "CARTE");
  EXPECT_EQ(RowColors(s, 1), (std::vector<int>{2, 14, 14, 8, 2}));
  for (const auto& [letter, color] :
       std::map<char, int>{{'C', 2}, {'A', 14}, {'R', 14}, {'T', 8}, {'E', 2}, {'B', 7}, {'Z', 7}})
    EXPECT_EQ(PanelColor(s, letter), color) << letter;
  EXPECT_EQ(RowColors(s, 2), std::vector<int>(5, 15));  // the row in play
  EXPECT_EQ(RowColors(s, 3), std::vector<int>(5, 7));
  const int title_colors[] = {10, 10, 10, 7, 15, 15, 15, 7, 14, 14};
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(s.GameCell(2, 15 + k).fg, title_colors[k]) << "title column " << 15 + k;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 40; ++col) {
      const TermCell cell = s.GameCell(row, col);
      EXPECT_EQ(cell.bg, 0) << "background at " << row << "," << col;
      if (cell.ch != " ") {
        EXPECT_EQ(cell.bold, c.colors < 16 && cell.fg >= 8) << "bold at " << row << "," << col;
      }
    }
  }
  if (c.utf8) {
    EXPECT_EQ(s.GameSpan(5, 4, 3), "╒═╕");
  } else {
    EXPECT_EQ(s.GameSpan(5, 4, 3), "┌─┐");
    size_t high = 0;
    for (const unsigned char byte : s.Output()) high += byte >= 0x80;
    EXPECT_EQ(high, 0u);
  }

  s.Send("cran");
  ASSERT_TRUE(s.WaitUntil([&] { return RowLetters(s, 2) == "CRAN "; })) << s.ScreenText();
  EXPECT_TRUE(EndsByCtrlC(s));
  EXPECT_TRUE(BankUnchanged(s, bank));
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalTypes,
                         ::testing::Values(TermCase{"xterm", 8}, TermCase{"xterm-256color", 256},
                                           TermCase{"linux", 8}, TermCase{"screen", 8},
                                           TermCase{"tmux-256color", 256},
                                           TermCase{"xterm", 8, false},
                                           TermCase{"screen", 8, false}),
                         [](const auto& p) {
                           std::string name = p.param.term + (p.param.utf8 ? "" : "_C");
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace e2e
