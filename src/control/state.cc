/*
 * Storage for the shared records, which live until the program ends.
 */
#include "control/state.h"

GameStateRecord GameState;
PaletteRecord Palette;
Text Praise[6];
