// How the 40 x 25 grid meets a window of any size, the same under every real
// device (the terminal, the Windows console, the browser canvas).
//
// The viewport keeps the grid to show and the grid as shown. Each Update
// hands the device only what the window lacks, at window positions: row
// and column from 0 at the window's top left corner. The grid is centred.
// Row 25 is never written in play, so 24 rows will do while it is blank
// (rows 1-24 alone are shown); a window too small shows a notice of the
// size needed and the size it has, until it is large enough.
//
// A device keeps one Viewport. Its Present calls Take(grid), then
// Update(the window's size in cells) and paints what comes back; after
// anything that disturbed the window (a resize, a suspend, a repaint) it
// calls Forget before the next Update. It only paints and reads keys.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "display/console/device.h"

struct WindowSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

// Cells of the grid side by side in one row of the window, each in its
// colour: a PC colour (cell.color & 15) on black. Never past the window's
// edge.
struct CellRun {
  int y = 0;  // window row
  int x = 0;  // window column of the first cell
  std::span<const ScreenCell> cells;
};

// A line of the too-small notice: ASCII, in the window's own colours,
// already cut to the window's width.
struct NoticeLine {
  int y = 0;
  int x = 0;
  std::string text;
};

// What a window lacks of the grid, to be painted in this order.
struct WindowUpdate {
  // First the whole window blank, in the window's own colours: what lies
  // outside the 40 x 25 area.
  bool clear = false;
  std::vector<NoticeLine> notice;
  std::vector<CellRun> runs;
  bool Empty() const { return !clear && notice.empty() && runs.empty(); }
};

class Viewport {
 public:
  // The grid to show from now on; the next Update shows it.
  void Take(const ScreenGrid& grid);
  // What a window of this size lacks of the grid taken, from then on taken
  // as shown: after a change of size or a Forget, everything, cleared first;
  // else only the runs of cells that changed. While the window is too
  // small, the notice instead, again only when the size needed or the
  // window changes. The update refers to the viewport's own copy of the
  // grid and holds until the next Take or Update.
  const WindowUpdate& Update(WindowSize window);
  // What the window shows is not known any more (it was cleared, resized or
  // handed back meanwhile): the next Update brings it all.
  void Forget();

  // 24, or 25 while row 25 of the grid taken holds a visible character.
  int RowsNeeded() const;
  bool Fits(WindowSize window) const;

 private:
  void Notice(WindowSize window, int rows_needed);

  ScreenCell grid_[kScreenRows][kScreenCols];
  ScreenCell shown_[kScreenRows][kScreenCols];
  bool shown_valid_ = false;
  bool notice_ = false;  // the too-small notice is on show
  int notice_rows_ = 0;  // the rows it asks for
  WindowSize window_;    // as last updated
  WindowUpdate update_;
};
