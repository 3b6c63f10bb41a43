#include "display/console/viewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the viewport asked for, one line a call: "clear", "cells Y,X TEXT"
// (the cells' characters) or "notice Y,X TEXT".
class Recorder : public ViewportPainter {
 public:
  std::vector<std::string> calls;
  void Clear() override { calls.push_back("clear"); }
  void PaintCells(int y, int x, std::span<const ScreenCell> cells) override {
    std::string text;
    for (const ScreenCell& cell : cells) text += static_cast<char>(cell.ch);
    calls.push_back("cells " + Where(y, x) + text);
  }
  void PaintNotice(int y, int x, std::string_view text) override {
    calls.push_back("notice " + Where(y, x) + std::string(text));
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

 private:
  static std::string Where(int y, int x) { return std::to_string(y) + "," + std::to_string(x) + " "; }
};

// A grid of dots, so that every row painted shows.
ScreenGrid Dots() {
  ScreenGrid grid;
  for (auto& row : grid.cells)
    for (ScreenCell& cell : row) cell.ch = '.';
  for (ScreenCell& cell : grid.cells[kScreenRows - 1]) cell.ch = ' ';
  return grid;
}

std::vector<std::string> WholeGrid(int top, int left, int rows) {
  std::vector<std::string> calls = {"clear"};
  for (int r = 0; r < rows; ++r)
    calls.push_back("cells " + std::to_string(top + r) + "," + std::to_string(left) + " " +
                    (r == kScreenRows - 1 ? std::string(kScreenCols, ' ') : std::string(kScreenCols, '.')));
  return calls;
}

TEST(Viewport, CentredAndThenOnlyTheRunsThatChanged) {
  Viewport view;
  Recorder out;
  ScreenGrid grid = Dots();
  view.Take(grid);
  EXPECT_TRUE(view.Paint({81, 30}, out));
  EXPECT_EQ(out.Take(), WholeGrid(2, 20, kScreenRows));

  EXPECT_FALSE(view.Paint({81, 30}, out)) << "nothing changed";
  EXPECT_TRUE(out.calls.empty());

  grid.cells[2][4].ch = 'A';
  grid.cells[2][5].ch = 'B';
  grid.cells[2][7].color = 14;  // the colour alone makes a change
  grid.cells[9][39].ch = 'Z';
  view.Take(grid);
  EXPECT_TRUE(view.Paint({81, 30}, out));
  EXPECT_EQ(out.Take(), (std::vector<std::string>{"cells 4,24 AB", "cells 4,27 .", "cells 11,59 Z"}));
}

TEST(Viewport, ForgetAndANewSizePaintEverythingAgain) {
  Viewport view;
  Recorder out;
  view.Take(Dots());
  view.Paint({40, 25}, out);
  out.Take();
  view.Forget();
  EXPECT_TRUE(view.Paint({40, 25}, out));
  EXPECT_EQ(out.Take(), WholeGrid(0, 0, kScreenRows));
  EXPECT_TRUE(view.Paint({43, 28}, out));
  EXPECT_EQ(out.Take(), WholeGrid(1, 1, kScreenRows));
}

struct FitCase {
  const char* name;
  int cols, rows;
  uint8_t row25;  // what stands in row 25, column 1
  bool fits;
};

class ViewportFit : public testing::TestWithParam<FitCase> {};

TEST_P(ViewportFit, TwentyFourRowsDoWhileRowTwentyFiveIsBlank) {
  const FitCase& c = GetParam();
  ScreenGrid grid = Dots();
  grid.cells[kScreenRows - 1][0].ch = c.row25;
  Viewport view;
  view.Take(grid);
  EXPECT_EQ(view.Fits({c.cols, c.rows}), c.fits);
  Recorder out;
  view.Paint({c.cols, c.rows}, out);
  ASSERT_FALSE(out.calls.empty());
  EXPECT_EQ(out.calls[1].rfind(c.fits ? "cells 0," : "notice ", 0), 0u) << out.calls[1];
  if (c.fits) {
    EXPECT_EQ(out.calls.size(), 1u + static_cast<size_t>(std::min(c.rows, kScreenRows)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewportFit,
    testing::Values(FitCase{"Exact", 40, 25, 'X', true}, FitCase{"Rows24Blank", 40, 24, ' ', true},
                    FitCase{"Rows24Nul", 40, 24, 0, true}, FitCase{"Rows24Ff", 40, 24, 255, true},
                    FitCase{"Rows24Written", 40, 24, 'X', false}, FitCase{"Rows23", 40, 23, ' ', false},
                    FitCase{"Cols39", 39, 25, ' ', false}),
    [](const testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

TEST(Viewport, NoticeCentredCutAndPaintedOnlyWhenItChanges) {
  Viewport view;
  Recorder out;
  ScreenGrid grid = Dots();
  view.Take(grid);
  EXPECT_TRUE(view.Paint({39, 20}, out));
  EXPECT_EQ(out.Take(), (std::vector<std::string>{"clear", "notice 9,12 40 x 24 needed", "notice 10,14 39 x 20 now"}));
  EXPECT_FALSE(view.Paint({39, 20}, out));
  EXPECT_TRUE(out.calls.empty()) << "the same notice again";

  grid.cells[kScreenRows - 1][3].ch = 'X';
  view.Take(grid);
  EXPECT_TRUE(view.Paint({39, 20}, out));
  EXPECT_EQ(out.Take(), (std::vector<std::string>{"clear", "notice 9,12 40 x 25 needed", "notice 10,14 39 x 20 now"}));

  EXPECT_TRUE(view.Paint({10, 1}, out));
  EXPECT_EQ(out.Take(), (std::vector<std::string>{"clear", "notice 0,0 40 x 25 ne"}));

  grid.cells[kScreenRows - 1][3].ch = ' ';
  view.Take(grid);
  EXPECT_TRUE(view.Paint({40, 24}, out));
  EXPECT_EQ(out.Take(), WholeGrid(0, 0, kScreenRows - 1)) << "leaving the notice paints it all";
}

}  // namespace
