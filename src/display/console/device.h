// The seam under the console: a screen to paint and a keyboard to read,
// nothing else (ordinary output, the clock and storage are the system's,
// system/system.h). Its devices: TerminalDevice (terminal.h) for the game on
// a terminal, WindowsConsoleDevice (windows_console.h) on the Windows
// console, BrowserDevice (browser_console.h) in a web browser, and
// ScriptedDevice (tests/support/scripted/scripted.h) for tests. The real
// devices show the grid through a Viewport (viewport.h). The console calls
// the device from one thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "display/console/console.h"

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t color = 7;
  bool operator==(const ScreenCell&) const = default;
};

struct ScreenGrid {
  ScreenCell cells[kScreenRows][kScreenCols];
  int row = 1;
  int col = 1;
  int color = 7;
  bool wrap_pending = false;  // a text ended in column 40
  uint64_t version = 0;       // goes up whenever a cell changes
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Enters full-screen mode. False for a display without 40-column colour
  // text (not a terminal or console, no colour, no cursor addressing), errno
  // then 0; or with errno EMFILE, ENFILE or ENOMEM when the system refused
  // what it needed. A real device leaves the reason for the ordinary screen
  // (LeaveFailureReason) and is already open when called again.
  virtual bool Open() = 0;
  // Leaves full-screen mode and gives the terminal back exactly as found.
  // Safe to call again, and without an Open.
  virtual void Close() = 0;
  // Brings the display up to date with the grid; called only when its
  // version moved. A real device outside full-screen mode keeps it for the
  // next Open.
  virtual void Present(const ScreenGrid& grid) = 0;
  // Waits up to timeout_ms for key presses, appends those that arrived,
  // oldest first, and returns early when one does. 0: no wait at all, only
  // what has come. Negative: no timeout; blocks until a key arrives or a
  // signal (a resize, a request to end) has been acted on, and may then
  // return with none. An empty text is a press that gives no key (Shift,
  // Ctrl or Alt alone, where the device sees them): it ends WaitKey only.
  // Outside full-screen mode too (the failure report's wait for a key).
  virtual void ReadKeys(int timeout_ms, std::vector<Text>& presses) = 0;
  // A line that the screen's surroundings show beside it (the page, above
  // its canvas), never inside the 40 x 25 cells; empty for none. A device
  // with no surroundings has nowhere to show it.
  virtual void Caption(std::string_view /*text*/) {}
  // The surroundings' own switch for hard mode is on; a device with no
  // surroundings has none.
  virtual bool HardModeChosen() { return false; }
};

// The device under the console from now on; the caller keeps it alive.
void UseConsoleDevice(ConsoleDevice* device);
