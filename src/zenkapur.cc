// The program on a terminal or the Windows console: the one file that names
// the device it runs on. In the browser the page runs the program, through
// the calls of zenkapur_browser.cc.
#include "control/control.h"
#if defined(_WIN32)
#include "display/console/windows/windows_console.h"
#include "system/windows/windows_system.h"
using PlatformSystem = WindowsSystem;
using PlatformConsole = WindowsConsoleDevice;
#elif !defined(__EMSCRIPTEN__)
#include "display/console/terminal/terminal.h"
#include "system/posix/posix_system.h"
using PlatformSystem = PosixSystem;
using PlatformConsole = TerminalDevice;
#endif

#if !defined(__EMSCRIPTEN__)
int main(int argc, char** argv) {
  PlatformSystem system;
  UseSystem(&system);
  PlatformConsole console;
  UseConsoleDevice(&console);
  return RunProgram(CommandTail(argc, argv));
}
#endif
