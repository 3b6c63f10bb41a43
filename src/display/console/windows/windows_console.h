// The console device on the Windows console.
//
// Full-screen mode: a screen buffer of the game's own, made active at Open,
// and the one found made active again at Close, as a terminal's alternate
// screen is. Cells carry the console's native attributes (PC colour n on
// black is attribute n) and their code page 437 glyphs as Unicode, so the
// output code page is never changed; the viewport (viewport.h) says which
// runs of cells changed, and only those are written. A console window of its
// own is made 40 x 25; in a pseudo console (Windows Terminal, Wine in a Unix
// terminal), or a window that would not shrink, the viewport centres the
// 40 x 25 area or shows its notice in a window too small.
//
// Keys are the console's input records, read with processed input off (so
// Ctrl+C is a key) and turned into PC keys by TranslateWindowsKey. Waiting
// blocks on the input handle. A control handler gives the console back, as
// Close does, when the window is closed or the user logs off; it runs on a
// thread of its own, so the console's state is changed under a lock. There
// is one device per process.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "display/console/device.h"
#include "display/console/viewport.h"

class WindowsConsoleDevice : public ConsoleDevice {
 public:
  WindowsConsoleDevice();
  ~WindowsConsoleDevice() override;
  bool Open() override;
  // Gives the console back as found; later calls do nothing. Also called
  // by the control handler.
  void Close() override;
  void Present(const ScreenGrid& grid) override;
  // A negative timeout waits for a key or a resize with no time limit.
  void ReadKeys(int timeout_ms, std::vector<Text>& presses) override;

  // For the control handler: whether Ctrl+C or Ctrl+Break is taken here
  // rather than ending the process.
  bool ControlKey(bool ctrl_c);

 private:
  void ReadRecords(int timeout_ms, std::vector<Text>& presses);
  void FitWindow();
  void Draw();
  void Repaint();
  void Blank();
  void PaintRun(const CellRun& run);

  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;  // the screen buffer found at start
  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  DWORD found_input_mode_ = 0;
  CONSOLE_CURSOR_INFO found_cursor_{};
  std::atomic<bool> open_{false};
  std::atomic<bool> raw_keys_{false};  // keys read as they come, Ctrl+C among them
  CRITICAL_SECTION lock_;

  Viewport viewport_;
  SMALL_RECT window_{};  // of our buffer, as last seen
};
