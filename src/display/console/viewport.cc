/*
 * Update compares the grid copied by Take with shown_, the cells last handed out, and gathers the
 * differences as runs in update_, which it empties and reuses on each call. Forget only drops the
 * flags, so that every cell then counts as different. A window that fails Fits leaves early with
 * the notice, and shown_ stays untouched.
 */
#include "display/console/viewport.h"

#include <algorithm>
#include <cstring>

void Viewport::Take(const ScreenGrid& grid) { std::memcpy(grid_, grid.cells, sizeof grid_); }

void Viewport::Forget() {
  shown_valid_ = false;
  notice_ = false;
}

int Viewport::RowsNeeded() const {
  // Codes 0 and 255 look as blank as a space in code page 437.
  for (const ScreenCell& cell : grid_[kScreenRows - 1])
    if (cell.ch != ' ' && cell.ch != 0 && cell.ch != 255) return kScreenRows;
  return kScreenRows - 1;
}

bool Viewport::Fits(WindowSize window) const {
  return window.cols >= kScreenCols && window.rows >= RowsNeeded();
}

// "40 x 24 needed" over "38 x 20 now", each line centred: short enough for a
// window of 14 columns, cut where it is narrower still.
// Only for a window too small for the grid: kept off the pages a waiting
// game touches.
[[gnu::cold]] void Viewport::Notice(WindowSize window, int rows_needed) {
  const std::string lines[2] = {
      std::to_string(kScreenCols) + " x " + std::to_string(rows_needed) + " needed",
      std::to_string(window.cols) + " x " + std::to_string(window.rows) + " now"};
  update_.clear = true;
  // A window of 38 x 20 gets its lines on rows 9 and 10; one of a single row gets only the first.
  const int top = window.rows > 2 ? (window.rows - 2) / 2 : 0;
  for (int i = 0; i < 2 && top + i < window.rows; ++i) {
    const int len = static_cast<int>(lines[i].size());
    const int x = window.cols > len ? (window.cols - len) / 2 : 0;
    const int cut = std::max(0, std::min(len, window.cols - x));
    update_.notice.push_back(NoticeLine{top + i, x, lines[i].substr(0, static_cast<size_t>(cut))});
  }
}

const WindowUpdate& Viewport::Update(WindowSize window) {
  update_.clear = false;
  update_.notice.clear();
  update_.runs.clear();
  if (!(window == window_)) {
    window_ = window;
    Forget();
  }
  const int needed = RowsNeeded();
  if (!Fits(window)) {
    if (notice_ && notice_rows_ == needed) return update_;
    notice_ = true;
    notice_rows_ = needed;
    shown_valid_ = false;
    Notice(window, needed);
    return update_;
  }
  if (notice_) {
    notice_ = false;
    shown_valid_ = false;
  }
  // A 50 x 30 window gives top 2 and left 5. At 24 rows shown_ keeps an old row 25, but a taller
  // window passes through Forget first.
  const int rows = std::min(window.rows, kScreenRows);
  const int top = (window.rows - rows) / 2;
  const int left = (window.cols - kScreenCols) / 2;
  update_.clear = !shown_valid_;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kScreenCols;) {
      if (shown_valid_ && shown_[r][c] == grid_[r][c]) {
        ++c;
        continue;
      }
      const int from = c;
      for (; c < kScreenCols && !(shown_valid_ && shown_[r][c] == grid_[r][c]); ++c)
        shown_[r][c] = grid_[r][c];
      update_.runs.push_back(
          CellRun{top + r, left + from,
                  std::span<const ScreenCell>(&grid_[r][from], static_cast<size_t>(c - from))});
    }
  }
  // Set only after the loops: set sooner, the rows still to come would be compared with outdated
  // cells.
  shown_valid_ = true;
  return update_;
}
