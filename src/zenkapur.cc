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
#include <sys/mman.h>

#include "display/console/terminal/terminal.h"
#include "system/posix/posix_system.h"
using PlatformSystem = PosixSystem;
using PlatformConsole = TerminalDevice;
#endif

#if !defined(__EMSCRIPTEN__)
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
namespace {

// Address space mapped at load with the program and given back as main
// starts. The C library's heap grows by far more than a page at a time, so
// where a limit leaves the loader just enough, nothing could be allocated,
// not even the exception that leads to the failure report; with this much
// the report finds room. The leak checker reads every global, so not there.
alignas(65536) char gStartRoom[256 * 1024];

}  // namespace
#endif

int main(int argc, char** argv) {
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
  munmap(gStartRoom, sizeof gStartRoom);
#endif
  PlatformSystem system;
  UseSystem(&system);
  PlatformConsole console;
  UseConsoleDevice(&console);
  return RunProgram(CommandTail(argc, argv));
}
#endif
