/*
 * Holds the records the game shares, and ends the program by an exception that RunProgram turns
 * into the exit status.
 */
#include "control/state/state.h"

#include "display/console/console.h"

CONSTANT_INIT GameStateRecord GameState{};
CONSTANT_INIT PaletteRecord Palette;
CONSTANT_INIT Text Praise[6];

int16_t TryIndex = 0;
int16_t GaveUp = 0;
int16_t LastScore = 0;
CONSTANT_INIT Text Answer;
bool HardGame = false;

void EndProgram() {
  ConsoleShutdown();
  throw ProgramExit{ClosingWords(0)};
}
