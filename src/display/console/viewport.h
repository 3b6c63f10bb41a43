// How the 40 x 25 grid meets a window of any size, the same under every real
// device (the terminal, the Windows console, the browser canvas).
//
// The viewport keeps the grid to show and the grid as shown. Each Paint
// hands the device's painter only what the window lacks, at window
// positions: row and column from 0 at the window's top left corner. The
// grid is centred. Row 25 is never written in play, so 24 rows will do
// while it is blank (rows 1-24 alone are shown); a window too small shows a
// notice of the size needed and the size it has, until it is large enough.
// A device only paints and reads keys.
#pragma once

#include <span>
#include <string_view>

#include "display/console/device.h"

// What a device does for the viewport: paints, nothing else.
class ViewportPainter {
 public:
  // The whole window blank, in the window's own colours: what lies outside
  // the 40 x 25 area.
  virtual void Clear() = 0;
  // Cells of the grid side by side in one row, the first at window position
  // (y, x), each in its colour: a PC colour (cell.color & 15) on black. Never
  // past the window's edge.
  virtual void PaintCells(int y, int x, std::span<const ScreenCell> cells) = 0;
  // A line of the too-small notice from (y, x): ASCII, in the window's own
  // colours, already cut to the window's width.
  virtual void PaintNotice(int y, int x, std::string_view text) = 0;

 protected:
  ~ViewportPainter() = default;
};

struct WindowSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

class Viewport {
 public:
  // The grid to show from now on; the next Paint shows it.
  void Take(const ScreenGrid& grid);
  // Brings a window of this size up to date with the grid taken: after a
  // change of size or a Forget, everything (Clear first); else only the runs
  // of cells that changed. While the window is too small, the notice, painted
  // again only when the size needed or the window changes. True when
  // anything was painted.
  bool Paint(WindowSize window, ViewportPainter& painter);
  // What the window shows is not known any more (it was cleared, resized or
  // handed back meanwhile): the next Paint paints it all.
  void Forget();

  // 24, or 25 while row 25 of the grid taken holds a visible character.
  int RowsNeeded() const;
  bool Fits(WindowSize window) const;

 private:
  void PaintNoticeLines(WindowSize window, int rows_needed, ViewportPainter& painter);

  ScreenCell grid_[kScreenRows][kScreenCols];
  ScreenCell shown_[kScreenRows][kScreenCols];
  bool shown_valid_ = false;
  bool notice_ = false;  // the too-small notice is on show
  int notice_rows_ = 0;  // the rows it asks for
  WindowSize window_;    // as last painted
};
