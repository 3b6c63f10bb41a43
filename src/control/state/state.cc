#include "control/state/state.h"

#include "display/console/console.h"

GameStateRecord GameState;
PaletteRecord Palette;
Text Praise[6];

int16_t TryIndex = 0;
int16_t GaveUp = 0;
int16_t LastScore = 0;
Text Answer;
bool HardGame = false;

void EndProgram() {
  ConsoleShutdown();
  throw ProgramExit{ClosingWords(0)};
}
