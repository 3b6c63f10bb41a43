// The help shown at start-up and on F1.
#include "control/control.h"
#include "display/console/console.h"
#include "display/display.h"

void OpeningHelp() {
  ShowHelp();
  WaitKey();
  PollKey();  // the key that closed it is dropped
}

void HelpKeyHandler() {
  HelpKeyDisable();
  ShowHelp();
  WaitKey();
  PollKey();  // the key that closed it is dropped
  ClearScreen();
  DrawBoard();
  HelpKeyEnable();
}
