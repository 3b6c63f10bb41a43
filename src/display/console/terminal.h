// The console device on a real terminal, through ncursesw.
//
// Full-screen mode: the alternate screen, raw keys read by our own decoder
// from fd 0 (ncurses never reads input), no cursor, the 40 x 25 grid centred
// on black. Signal handlers only set a flag and wake the read through a
// self-pipe; ReadKeys acts on them, and the game is always back in a read
// within about 100 ms. There is one terminal per process.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "display/console/device.h"
#include "display/console/keys.h"

// What terminfo says of a terminal type, read without touching the terminal.
struct TerminalTraits {
  bool known = false;        // terminfo has the type
  bool addressable = false;  // cursor addressing
  bool settable = false;     // a way to set the foreground colour
  int colors = 0;
  int pairs = 0;
  TermFamily family = TermFamily::kXterm;
  std::vector<std::pair<std::string, std::string>> keys;  // capability, string
  std::string restore;  // attributes off, cursor on, main screen back
};

TerminalTraits ReadTerminalTraits(const char* term);
// Whether the type can show 40-column colour text at all.
bool ShowsColourText(const TerminalTraits& traits);
// Why not, as a line for the ordinary screen.
std::string NoColourTextReason(const char* term, const TerminalTraits& traits);
KeyDecoder MakeKeyDecoder(const TerminalTraits& traits, bool utf8);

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
  void GiveBack();
  void SetUpColours(const TerminalTraits& traits);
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
  bool bold_[16] = {};  // the bright half drawn bold on 8-colour terminals
  ScreenCell grid_[kScreenRows][kScreenCols];
  ScreenCell shown_[kScreenRows][kScreenCols];
  bool shown_valid_ = false;
  bool too_small_ = false;
  int top_ = -1;
  int left_ = -1;
};
