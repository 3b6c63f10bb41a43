// The game starting: full-screen mode, the 40 x 25 play screen centred, the
// opening help over the board in the palette the command tail chose.
#include "e2e/game.h"
#include "support/strings.h"

namespace e2e {
namespace {

struct TailCase {
  std::vector<std::string> args;
  bool mono;
  std::string term;  // empty for the default
};

TailCase Tail(std::vector<std::string> args, bool mono, std::string term = "") {
  return TailCase{std::move(args), mono, std::move(term)};
}

void PrintTo(const TailCase& c, std::ostream* os) {
  for (const auto& arg : c.args) *os << ::testing::PrintToString(arg) << " ";
  *os << (c.mono ? "mono" : "colour");
  if (!c.term.empty()) *os << " TERM=" << c.term;
}

class StartPalette : public ::testing::TestWithParam<TailCase> {};

TEST_P(StartPalette, ShowsTheOpeningHelpInThePalette) {
  Options options = GameOptions(GetParam().args);
  if (!GetParam().term.empty()) options.env["TERM"] = GetParam().term;
  Session s(options);
  ASSERT_TRUE(StartToHelp(s));
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.CursorVisible());

  EXPECT_EQ(s.GameSpan(2, 15, 10), kTitle);
  const int title_colors[] = {10, 10, 10, 7, 15, 15, 15, 7, 14, 14};
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(s.GameCell(2, 15 + k).fg, title_colors[k]) << "title column " << 15 + k;

  EXPECT_EQ(s.GameSpan(3, 1, 39), " ╒" + Repeat("═", 36) + "╕");
  EXPECT_EQ(s.GameSpan(4, 1, 39), " │ Guess the ZenKAPur in six tries.   │");
  EXPECT_EQ(s.GameSpan(22, 1, 39), " ╘" + Repeat("═", 36) + "╛");
  EXPECT_EQ(s.GameCell(4, 5).fg, 15);
  EXPECT_EQ(s.GameSpan(11, 4, 15), "│W││U││M││B││O│");
  EXPECT_EQ(s.GameSpan(15, 4, 15), "│R││A││D││I││O│");
  EXPECT_EQ(s.GameSpan(19, 4, 15), "│G││R││E││A││T│");

  // Each scoring tile in full (frame and letter), and a neighbour in the blank colour.
  const bool mono = GetParam().mono;
  struct Tile {
    int row, col, color;
  };
  const Tile tiles[] = {{11, 5, mono ? 15 : 2}, {15, 11, 14}, {19, 14, mono ? 2 : 8}};
  for (const Tile& t : tiles) {
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        EXPECT_EQ(s.GameCell(t.row + dr, t.col + dc).fg, t.color)
            << "tile at row " << t.row << " column " << t.col;
      }
    }
    EXPECT_EQ(s.GameCell(t.row, t.col + 3).fg, 7) << "next to the tile at row " << t.row;
  }

  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 40; ++col)
      EXPECT_EQ(s.GameCell(row, col).bg, 0) << "background at " << row << "," << col;
  }
}

// None but "/mono" itself (any case, after blanks) is the monochrome switch,
// and nothing that merely resembles an about switch is one. An 8-colour
// terminal shows the monochrome palette's bright half in bold (its dark
// grey is dim, which only the colour checks of terminal_conditions_test.cc
// can read).
INSTANTIATE_TEST_SUITE_P(
    Tails, StartPalette,
    ::testing::Values(Tail({}, false), Tail({"/mono"}, true), Tail({"/MONO"}, true),
                      Tail({"  /MoNo"}, true), Tail({"", "/mono"}, true), Tail({"/mono "}, false),
                      Tail({"/mono", "x"}, false), Tail({"/mono", "/about"}, false),
                      Tail({"\t/mono"}, false), Tail({"/about", "x"}, false),
                      Tail({"/about "}, false), Tail({"-about"}, false), Tail({"\t/about"}, false),
                      Tail({"/abou"}, false), Tail({"/help/"}, false), Tail({"--help"}, false),
                      Tail({"x"}, false), Tail({"/mono"}, true, "xterm")));

// Outside a UTF-8 locale the boxes come from the terminal's line-drawing set
// and no byte above 127 is written.
TEST(StartPlain, DrawsBoxesWithLineDrawingOutsideUtf8) {
  Options options = GameOptions();
  options.env["LANG"] = "C";
  options.env["LC_ALL"] = "C";
  Session s(options);
  ASSERT_TRUE(StartToHelp(s));
  EXPECT_EQ(s.GameSpan(3, 1, 39), " ┌" + Repeat("─", 36) + "┐");
  EXPECT_EQ(s.GameSpan(11, 2, 17), "│ │W││U││M││B││O│");
  EXPECT_EQ(s.GameSpan(2, 15, 10), kTitle);
  EXPECT_EQ(s.GameCell(11, 5).fg, 2);
  size_t high = 0;
  for (const unsigned char byte : s.Output()) high += byte >= 0x80;
  EXPECT_EQ(high, 0u);
}

struct SizeCase {
  int rows, cols;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.cols << "x" << c.rows; }

class StartCentred : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StartCentred, CentresThePlayScreen) {
  const SizeCase size = GetParam();
  Session s(GameOptions({}, size.rows, size.cols));
  ASSERT_TRUE(StartToHelp(s));
  const auto title = s.Find(kTitle);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->row, (size.rows - 25) / 2 + 1);
  EXPECT_EQ(title->col, (size.cols - 40) / 2 + 14);
  EXPECT_EQ(s.GameSpan(3, 2, 1), "╒");
  // Nothing of the game outside its 40 x 25.
  const TermPos origin = s.GameOrigin();
  for (int row = 0; row < size.rows; ++row) {
    for (int col = 0; col < size.cols; ++col) {
      const bool inside =
          row >= origin.row && row < origin.row + 25 && col >= origin.col && col < origin.col + 40;
      if (!inside) {
        EXPECT_EQ(s.Cell(row, col).ch, " ") << "at " << row << "," << col;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartCentred,
                         ::testing::Values(SizeCase{25, 40}, SizeCase{25, 80}, SizeCase{26, 81},
                                           SizeCase{31, 101}, SizeCase{50, 132}));

struct ResizeCase {
  std::vector<SizeCase> sizes;  // the first is the size at start
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
  for (const SizeCase& size : c.sizes) *os << size.cols << "x" << size.rows << " ";
}

class StartResize : public ::testing::TestWithParam<ResizeCase> {};

// The opening help follows the terminal's size: re-centred when it still
// fits, a notice instead while it is too small, back when it fits again.
TEST_P(StartResize, FollowsTheTerminalSize) {
  const std::vector<SizeCase>& sizes = GetParam().sizes;
  Session s(GameOptions({}, sizes[0].rows, sizes[0].cols));
  s.WriteFile("WORDS.DAT", SmallBank());
  ASSERT_TRUE(s.Start());
  for (size_t i = 0; i < sizes.size(); ++i) {
    const SizeCase size = sizes[i];
    if (i > 0) s.Resize(size.rows, size.cols);
    SCOPED_TRACE(::testing::Message() << "at " << size.cols << "x" << size.rows);
    if (size.rows >= 24 && size.cols >= 40) {
      ASSERT_TRUE(s.WaitUntil([&] {
        const auto title = s.Find(kTitle);
        return title && title->row == (size.rows - 25) / 2 + 1 &&
               title->col == (size.cols - 40) / 2 + 14 && s.Find(kHelpLastLine);
      })) << s.ScreenText();
      s.WaitQuiet();
      EXPECT_EQ(s.GameSpan(4, 1, 39), " │ Guess the ZenKAPur in six tries.   │");
      EXPECT_EQ(s.GameCell(11, 5).fg, 2);
    } else {
      auto notice_only = [&] {
        const std::string screen = s.ScreenText();
        return !s.Find(kTitle) && !s.Find("│") &&
               screen.find_first_not_of(" \n") != std::string::npos;
      };
      ASSERT_TRUE(s.WaitUntil(notice_only)) << "no notice in place of the game:\n"
                                            << s.ScreenText();
      s.WaitQuiet();
      EXPECT_TRUE(notice_only()) << s.ScreenText();
      EXPECT_FALSE(s.Exited());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartResize,
                         ::testing::Values(ResizeCase{{{25, 80}, {31, 100}, {25, 40}}},
                                           ResizeCase{{{25, 80}, {24, 100}, {25, 80}}},
                                           ResizeCase{{{25, 80}, {25, 39}, {26, 41}}},
                                           ResizeCase{{{25, 80}, {20, 30}, {25, 80}}},
                                           ResizeCase{{{24, 39}, {25, 80}}},
                                           ResizeCase{{{25, 80}, {24, 100}, {20, 30}, {25, 40}}}));

}  // namespace
}  // namespace e2e
