#include "control/control.h"
#ifdef _WIN32
#include "display/console/windows_console.h"
using PlatformConsole = WindowsConsoleDevice;
#else
#include "display/console/terminal.h"
using PlatformConsole = TerminalDevice;
#endif

int main(int argc, char** argv) {
  PlatformConsole console;
  UseConsoleDevice(&console);
  return RunProgram(CommandTail(argc, argv));
}
