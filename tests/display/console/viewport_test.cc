/*
 * Checks how a 40 by 25 character grid is painted into a window of some other size. A test fills a
 * ScreenGrid, hands it over with Take, and compares what Update returns for a window size with the
 * expected steps as text. The viewport remembers what it last showed, so the order of the Take,
 * Update and Forget calls decides each expected result.
 */
#include "display/console/viewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An update as one line a step: "clear", "cells Y,X TEXT" (the cells'
// characters) or "notice Y,X TEXT".
std::vector<std::string> Steps(const WindowUpdate& update) {
  // Row first, then column, both counted from 0, while the sizes given to Update are columns
  // first.
  const auto where = [](int y, int x) { return std::to_string(y) + "," + std::to_string(x) + " "; };
  std::vector<std::string> steps;
  if (update.clear) steps.push_back("clear");
  for (const NoticeLine& line : update.notice)
    steps.push_back("notice " + where(line.y, line.x) + line.text);
  for (const CellRun& run : update.runs) {
    std::string text;
    for (const ScreenCell& cell : run.cells) text += static_cast<char>(cell.ch);
    steps.push_back("cells " + where(run.y, run.x) + text);
  }
  return steps;
}

// A grid of dots, so that every row painted shows.
ScreenGrid Dots() {
  ScreenGrid grid;
  for (auto& row : grid.cells)
    for (ScreenCell& cell : row) cell.ch = '.';
  // A blank last row lets the same grid fit a window of 24 rows.
  for (ScreenCell& cell : grid.cells[kScreenRows - 1]) cell.ch = ' ';
  return grid;
}

std::vector<std::string> WholeGrid(int top, int left, int rows) {
  std::vector<std::string> calls = {"clear"};
  for (int r = 0; r < rows; ++r)
    calls.push_back(
        "cells " + std::to_string(top + r) + "," + std::to_string(left) + " " +
        (r == kScreenRows - 1 ? std::string(kScreenCols, ' ') : std::string(kScreenCols, '.')));
  return calls;
}

TEST(Viewport, CentredAndThenOnlyTheRunsThatChanged) {
  Viewport view;
  ScreenGrid grid = Dots();
  view.Take(grid);
  // Margins are halved and rounded down: (30 - 25) / 2 = 2 rows above, (81 - 40) / 2 = 20 columns
  // to the left.
  EXPECT_EQ(Steps(view.Update({81, 30})), WholeGrid(2, 20, kScreenRows));

  EXPECT_TRUE(view.Update({81, 30}).Empty()) << "nothing changed";

  // Columns 4 and 5 touch and share a run; the unchanged column 6 splits off column 7. With the
  // margins added, cell 2,4 lands at 4,24.
  grid.cells[2][4].ch = 'A';
  grid.cells[2][5].ch = 'B';
  grid.cells[2][7].color = 14;  // the colour alone makes a change
  grid.cells[9][39].ch = 'Z';
  view.Take(grid);
  EXPECT_EQ(Steps(view.Update({81, 30})),
            (std::vector<std::string>{"cells 4,24 AB", "cells 4,27 .", "cells 11,59 Z"}));

  grid.cells[2][7].color = 7;  // and back: what is shown keeps the colour too
  view.Take(grid);
  EXPECT_EQ(Steps(view.Update({81, 30})), (std::vector<std::string>{"cells 4,27 ."}));
}

TEST(Viewport, ForgetAndANewSizePaintEverythingAgain) {
  Viewport view;
  view.Take(Dots());
  // Only records the grid as shown; without the Forget that follows, the same size again would
  // give an empty update.
  view.Update({40, 25});
  view.Forget();
  EXPECT_EQ(Steps(view.Update({40, 25})), WholeGrid(0, 0, kScreenRows));
  EXPECT_EQ(Steps(view.Update({43, 28})), WholeGrid(1, 1, kScreenRows));
}

struct FitCase {
  const char* name;
  int cols, rows;
  uint8_t row25;  // what stands in row 25, column 1
  bool fits;
};
// GoogleTest finds this by the argument's namespace and prints the name for a failing case instead
// of raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ViewportFit : public testing::TestWithParam<FitCase> {};

TEST_P(ViewportFit, TwentyFourRowsDoWhileRowTwentyFiveIsBlank) {
  const FitCase& c = GetParam();
  ScreenGrid grid = Dots();
  grid.cells[kScreenRows - 1][0].ch = c.row25;
  Viewport view;
  view.Take(grid);
  EXPECT_EQ(view.Fits({c.cols, c.rows}), c.fits);
  const std::vector<std::string> steps = Steps(view.Update({c.cols, c.rows}));
  ASSERT_GE(steps.size(), 2u);
  // A new viewport's first step is "clear", so the second tells grid from notice; rfind from
  // position 0 tests for a prefix.
  EXPECT_EQ(steps[1].rfind(c.fits ? "cells 0," : "notice ", 0), 0u) << steps[1];
  if (c.fits) {
    // One run a row after the clear: 25 steps for a window of 24 rows, 26 for one of 25.
    EXPECT_EQ(steps.size(), 1u + static_cast<size_t>(std::min(c.rows, kScreenRows)));
  }
}

// In row 25 a space, 0 and 255 all count as blank. The names become part of the test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewportFit,
    testing::Values(FitCase{"Exact", 40, 25, 'X', true}, FitCase{"Rows24Blank", 40, 24, ' ', true},
                    FitCase{"Rows24Nul", 40, 24, 0, true}, FitCase{"Rows24Ff", 40, 24, 255, true},
                    FitCase{"Rows24Written", 40, 24, 'X', false},
                    FitCase{"Rows23", 40, 23, ' ', false}, FitCase{"Cols39", 39, 25, ' ', false}),
    [](const testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

TEST(Viewport, NoticeCentredCutAndPaintedOnlyWhenItChanges) {
  Viewport view;
  ScreenGrid grid = Dots();
  view.Take(grid);
  // Each line is centred by its own length: (39 - 14) / 2 = 12 and (39 - 11) / 2 = 14.
  EXPECT_EQ(Steps(view.Update({39, 20})),
            (std::vector<std::string>{"clear", "notice 9,12 40 x 24 needed",
                                      "notice 10,14 39 x 20 now"}));
  EXPECT_TRUE(view.Update({39, 20}).Empty()) << "the same notice again";

  grid.cells[kScreenRows - 1][3].ch = 'X';
  view.Take(grid);
  EXPECT_EQ(Steps(view.Update({39, 20})),
            (std::vector<std::string>{"clear", "notice 9,12 40 x 25 needed",
                                      "notice 10,14 39 x 20 now"}));

  // One row has room for the first line only, cut to 10 characters.
  EXPECT_EQ(Steps(view.Update({10, 1})),
            (std::vector<std::string>{"clear", "notice 0,0 40 x 25 ne"}));

  grid.cells[kScreenRows - 1][3].ch = ' ';
  view.Take(grid);
  EXPECT_EQ(Steps(view.Update({40, 24})), WholeGrid(0, 0, kScreenRows - 1))
      << "leaving the notice paints it all";
}

}  // namespace
