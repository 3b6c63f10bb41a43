/*
 * Judges by the last row whether 24 rows will do, and words the notice for a smaller window as two
 * strings, neither centred nor cut.
 */
#include "display/console/window_fit.h"

int RowsNeeded(const ScreenCell (&cells)[kScreenRows][kScreenCols]) {
  for (const ScreenCell& cell : cells[kScreenRows - 1])
    if (cell.ch != ' ' && cell.ch != 0 && cell.ch != 255) return kScreenRows;
  return kScreenRows - 1;
}

std::array<std::string, 2> SmallWindowNotice(int rows_needed, int cols, int rows) {
  return {std::to_string(kScreenCols) + " x " + std::to_string(rows_needed) + " needed",
          std::to_string(cols) + " x " + std::to_string(rows) + " now"};
}
