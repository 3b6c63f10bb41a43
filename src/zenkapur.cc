#include "control/control.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "control/state.h"
#include "display/console/browser_console.h"
#elif defined(_WIN32)
#include "display/console/windows_console.h"
using PlatformConsole = WindowsConsoleDevice;
#else
#include "display/console/terminal.h"
using PlatformConsole = TerminalDevice;
#endif

#if defined(__EMSCRIPTEN__)
// The page runs the program once for each start, in a fresh instance, with
// the query string as the command tail; the promise of the call settles
// with the exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int zenkapur_run(const char* tail) {
  BrowserDevice console;
  UseConsoleDevice(&console);
  const char* const argv[] = {"zenkapur", tail};
  return RunProgram(CommandTail(2, argv));
}

// The colours of a letter in the right spot, elsewhere and not in the word,
// a byte each from the low end, for the page's words on each guess.
extern "C" EMSCRIPTEN_KEEPALIVE int zenkapur_score_colors() {
  return Palette.ColorCorrect | Palette.ColorPresent << 8 | Palette.ColorAbsent << 16;
}
#else
int main(int argc, char** argv) {
  PlatformConsole console;
  UseConsoleDevice(&console);
  return RunProgram(CommandTail(argc, argv));
}
#endif
