// The seam under the console. Its devices: TerminalDevice (terminal.h) for
// the game on a terminal, WindowsConsoleDevice (windows_console.h) on the
// Windows console, BrowserDevice (browser_console.h) in a web browser, and
// ScriptedDevice (tests/support/scripted/scripted.h) for tests. The real
// devices show the grid through a Viewport (viewport.h). The console calls
// the device from one thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

#include "display/console/console.h"
#include "display/console/cp437.h"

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

// How a line of ordinary output ends where standard output is not the
// terminal (a terminal ends each with LF, which it shows as a new line).
enum class LineEnd {
  kNone,
  kCrLf,    // the original's output: the about text, the failure report
  kSystem,  // this system's own (the record's figures, a summary): LF, CR LF on Windows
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
  // Local time, seconds since midnight.
  virtual double Now() = 0;
  // Standard input or output is not a terminal (or console).
  virtual bool Redirected() = 0;
  // Standard output is a terminal (or console), which shows the blocks of
  // code page 437 where its character set has them.
  virtual bool OutputIsTerminal() = 0;
  // Ordinary output outside full-screen mode, as code page 437 bytes, and
  // `end`. False, errno set, where the output refused some of it.
  virtual bool WritePlain(std::string_view text, LineEnd end) = 0;
  // The same for a UTF-8 text of the system's own (a path): on a terminal
  // each character its character set shows as itself, and only the others
  // escaped; elsewhere the bytes as they are.
  virtual bool WriteLocal(std::string_view text, LineEnd end) {
    return WritePlain(Cp437(text), end);
  }
  // A note for standard error (which may name a path) as WriteLocal shows
  // a text where standard error goes.
  virtual Text ErrorText(std::string_view text) { return Text(text); }
  // Ordinary output shows UTF-8 text: a UTF-8 locale, or the page.
  virtual bool PlainIsUtf8() = 0;
  // Seconds since 1970-01-01 00:00 UTC, whose local date is today's.
  virtual int64_t UnixTime() { return static_cast<int64_t>(std::time(nullptr)); }
  // A line that the screen's surroundings show beside it (the page, above
  // its canvas), never inside the 40 x 25 cells; empty for none. A device
  // with no surroundings has nowhere to show it.
  virtual void Caption(std::string_view /*text*/) {}
  // The surroundings' own switch for hard mode is on; a device with no
  // surroundings has none.
  virtual bool HardModeChosen() { return false; }

  // For tests only: the real devices keep these defaults.
  //
  // At every help key check point: appends key presses that arrive there,
  // which are classified at once as if read.
  virtual void AtCheckPoint(std::vector<Text>& /*presses*/) {}
  // A fraction chosen by a test instead of the generator's next one.
  virtual bool FixedFraction(float& /*r*/) { return false; }
};

// The device under the console from now on; the caller keeps it alive.
void UseConsoleDevice(ConsoleDevice* device);
