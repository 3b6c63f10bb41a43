// The game starting: full-screen mode, the 40 x 25 play screen centred, the
// opening help over the board in the palette the command tail chose.
#include "e2e/game.h"

namespace e2e {
namespace {

struct TailCase {
  std::vector<std::string> args;
  bool mono;
};

void PrintTo(const TailCase& c, std::ostream* os) {
  for (const auto& arg : c.args) *os << ::testing::PrintToString(arg) << " ";
  *os << (c.mono ? "mono" : "colour");
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class StartPalette : public ::testing::TestWithParam<TailCase> {};

TEST_P(StartPalette, ShowsTheOpeningHelpInThePalette) {
  Session s(GameOptions(GetParam().args));
  ASSERT_TRUE(StartToHelp(s));
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.CursorVisible());

  EXPECT_EQ(s.GameSpan(2, 15, 10), kTitle);
  const int title_colors[] = {10, 10, 10, 7, 15, 15, 15, 7, 14, 14};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(s.GameCell(2, 15 + k).fg, title_colors[k]) << "title column " << 15 + k;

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
// and nothing that merely resembles an about switch is one.
INSTANTIATE_TEST_SUITE_P(
    Tails, StartPalette,
    ::testing::Values(TailCase{{}, false}, TailCase{{"/mono"}, true}, TailCase{{"/MONO"}, true},
                      TailCase{{"  /MoNo"}, true}, TailCase{{"", "/mono"}, true},
                      TailCase{{"/mono "}, false}, TailCase{{"/mono", "x"}, false},
                      TailCase{{"/mono", "/about"}, false}, TailCase{{"\t/mono"}, false},
                      TailCase{{"/about", "x"}, false}, TailCase{{"/about "}, false},
                      TailCase{{"-about"}, false}, TailCase{{"\t/about"}, false},
                      TailCase{{"/abou"}, false}, TailCase{{"/help/"}, false},
                      TailCase{{"--help"}, false}, TailCase{{"x"}, false}));

struct SizeCase {
  int rows, cols;
};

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
      const bool inside = row >= origin.row && row < origin.row + 25 && col >= origin.col &&
                          col < origin.col + 40;
      if (!inside) {
        EXPECT_EQ(s.Cell(row, col).ch, " ") << "at " << row << "," << col;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartCentred,
                         ::testing::Values(SizeCase{25, 40}, SizeCase{25, 80}, SizeCase{26, 81},
                                           SizeCase{31, 101}, SizeCase{50, 132}));

// A resize while the help waits moves the play screen to the new centre and
// keeps the help up; a terminal too small for it does not end the game.
TEST(StartResize, FollowsTheTerminalSize) {
  Session s(GameOptions({}, 25, 80));
  ASSERT_TRUE(StartToHelp(s));

  s.Resize(31, 100);
  ASSERT_TRUE(s.WaitUntil([&] {
    const auto title = s.Find(kTitle);
    return title && title->row == 4 && title->col == 44 && s.Find(kHelpText);
  })) << s.ScreenText();

  s.Resize(20, 30);
  ASSERT_TRUE(s.WaitForGone(kTitle)) << s.ScreenText();
  EXPECT_FALSE(s.Exited());

  s.Resize(25, 40);
  ASSERT_TRUE(s.WaitUntil([&] { return s.GameSpan(2, 15, 10) == kTitle && s.Find(kHelpText); }))
      << s.ScreenText();
  EXPECT_EQ(s.GameCell(11, 5).fg, 2);
}

// A terminal too small at start shows no play screen until it fits.
TEST(StartResize, WaitsForATerminalThatFits) {
  Session s(GameOptions({}, 24, 39));
  s.WriteFile("WORDS.DAT", SmallBank());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitQuiet(Duration{500}));
  EXPECT_FALSE(s.Exited());
  EXPECT_FALSE(s.Find(kTitle)) << s.ScreenText();
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText(kHelpText)) << s.ScreenText();
  EXPECT_EQ(s.GameSpan(2, 15, 10), kTitle);
}

}  // namespace
}  // namespace e2e
