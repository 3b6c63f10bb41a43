// The console device on a real terminal, through ncursesw.
//
// Full-screen mode: the alternate screen, raw keys read by our own decoder
// from fd 0 (ncurses never reads input), no cursor, the 40 x 25 grid centred
// on black (rows 1-24 alone in a 24-row window). Signal handlers only set a
// flag and wake the read through a self-pipe; ReadKeys acts on them at once,
// also in a wait without a timeout. There is one terminal per process.
#pragma once

#include <vector>

#include "display/console/device.h"
#include "display/console/keys.h"
#include "display/console/terminfo.h"

class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  bool Open() override;
  void Close() override;
  void Present(const ScreenGrid& grid) override;
  void ReadKeys(int timeout_ms, std::vector<Text>& presses) override;
  double Now() override;
  bool Redirected() override;
  void WritePlain(std::string_view text, bool line_end) override;

 private:
  void ReadLoop(int timeout_ms, std::vector<Text>& presses);
  void ReadOutsideFullScreen(int timeout_ms, std::vector<Text>& presses);
  void EndOutsideRead();
  bool ServeSignals();
  void Suspend();
  [[noreturn]] void Hangup();
  void SetUpColors(const TerminalTraits& traits);
  int RowsNeeded() const;
  void DrawNotice(int rows_needed);
  void Draw();
  void Repaint();
  void DrawCell(int row, int col, ScreenCell cell);

  bool open_ = false;
  bool outside_read_ = false;  // the tty is in key mode for one read
  struct screen* screen_ = nullptr;
  KeyDecoder decoder_;
  bool decoder_set_ = false;
  bool utf8_ = false;
  short pair_[16] = {};
  unsigned attr_[16] = {};  // how 8-colour terminals tell the bright half apart
  ScreenCell grid_[kScreenRows][kScreenCols];
  ScreenCell shown_[kScreenRows][kScreenCols];
  bool shown_valid_ = false;
  bool too_small_ = false;
  int notice_rows_ = 0;  // the rows the notice on show asks for
  int rows_ = 0;         // rows of the grid on show: 24 or 25
  int top_ = -1;
  int left_ = -1;
};
