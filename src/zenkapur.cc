#include "control/control.h"
#include "display/console/terminal.h"

int main(int argc, char** argv) {
  TerminalDevice terminal;
  UseConsoleDevice(&terminal);
  return RunProgram(CommandTail(argc, argv));
}
