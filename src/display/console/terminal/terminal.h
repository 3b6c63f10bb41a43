// The console device on a real terminal, through ncursesw.
//
// Full-screen mode: the alternate screen, raw keys read by our own decoder
// from fd 0 (ncurses never reads input), no cursor, the 40 x 25 grid placed
// by the viewport (viewport.h) on black, the cells it hands over drawn with
// ncurses. Signal handlers only set a flag; every wait of the device (for
// keys, or for the terminal to take output), a wait without a timeout too,
// ends as soon as one comes, and the device acts on it there: a request to
// end is carried out at once, whether or not the terminal reads.
//
// ncurses never writes to the terminal itself: it draws into a memory file,
// and the device passes that on through a descriptor of its own that never
// blocks. A terminal that stops reading holds up the drawing, never the
// game. Only under a file size limit too small for the memory file does
// ncurses write to the terminal, blocking as any terminal program does.
// Where the terminal has no alternate screen, the end clears the screen. ncurses is told at most kLargestSide rows and columns, whatever the
// terminal says. There is one terminal per process.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "display/console/device.h"
#include "display/console/terminal/keys.h"
#include "display/console/terminal/terminfo.h"
#include "display/console/viewport.h"

// More rows or columns than any window the game can use; ncurses breaks at
// 32768 and spends seconds and gigabytes well before.
inline constexpr int kLargestSide = 1000;

class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  bool Open() override;
  void Close() override;
  void Present(const ScreenGrid& grid) override;
  void ReadKeys(int timeout_ms, std::vector<Text>& presses) override;

 private:
  bool Refuse();
  void Shutdown(int wait_ms);
  [[noreturn]] void EndNow(int sig);
  bool OpenOutput();
  void CloseOutput();
  std::string_view Drawn(std::string& copy);
  void Taken();
  void Collect();
  off_t DrawnEnd();
  void DropDrawn(off_t from = 0);
  ssize_t WriteOut(const char* data, size_t size);
  bool Send(int wait_ms);
  void Refresh();
  void ReadLoop(int timeout_ms, std::vector<Text>& presses);
  void ReadOutsideFullScreen(int timeout_ms, std::vector<Text>& presses);
  void EndOutsideRead();
  void UseDecoder(KeyDecoder decoder);
  bool ServeSignals();
  void Suspend(int sig, bool whole_group);
  [[noreturn]] void Hangup();
  void SetUpColors(const TerminalTraits& traits);
  void Draw();
  void Repaint();
  void PaintRun(const CellRun& run);

  bool open_ = false;
  struct termios keys_ {};  // the modes while full screen
  int out_fd_ = -1;         // the terminal, for writes that never block
  FILE* drawn_ = nullptr;   // the memory file ncurses writes into
  const char* drawn_map_ = nullptr;  // the memory file, mapped
  off_t drawn_at_ = 0;       // where in it the bytes not yet taken begin
  off_t drawn_end_ = 0;      // and end, as Drawn last found
  bool own_out_ = false;     // out_fd_ is a description of our own, non-blocking
  std::string pending_;     // drawn, not yet taken by the terminal
  bool held_ = false;       // a refresh waits for the terminal to catch up
  int64_t out_retry_ms_ = 0;  // the terminal took nothing when it said it would
  struct screen* screen_ = nullptr;
  KeyDecoder decoder_;
  bool decoder_set_ = false;
  bool keys_to_learn_ = false;  // the entry's keys, learnt at the first read
  bool outside_keys_ = false;  // keys without echo outside full screen, until one is waited for
  bool utf8_ = false;
  std::string clear_at_end_;  // where no alternate screen hides the game's
  bool direct_ = false;       // ncurses writes to the terminal itself
  short pair_[16] = {};
  unsigned attr_[16] = {};  // how 8-colour terminals tell the bright half apart
  Viewport viewport_;
};
