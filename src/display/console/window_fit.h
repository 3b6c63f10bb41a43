// How the 40 x 25 grid meets a window of any size, the same on every device.
//
// Row 25 is never written in play, so 24 rows will do while it is blank;
// a smaller window shows a notice of the size needed and the size it has.
#pragma once

#include <array>
#include <string>

#include "display/console/device.h"

// 24, or 25 while row 25 holds a visible character.
int RowsNeeded(const ScreenCell (&cells)[kScreenRows][kScreenCols]);

// The notice's two lines, "40 x 24 needed" and "38 x 20 now": short enough
// for a window of 14 columns.
std::array<std::string, 2> SmallWindowNotice(int rows_needed, int cols, int rows);
