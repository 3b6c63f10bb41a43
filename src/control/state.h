// The records shared by the game: the game in play, the palette and the
// praise words. Global, alive for the whole run.
#pragma once

#include <cstdint>

#include "display/console/console.h"

struct GameStateRecord {
  Text Secret;
  Text Guesses[6];          // board rows 1-6; 0-5 capitals each
  int16_t TileColor[6][5];  // [board row - 1][position]
  int16_t LetterColor[26];  // [letter - 'A']
  int16_t Row = 1;          // the row in play, 1-6
};

struct PaletteRecord {
  int16_t ColorCorrect = 2;
  int16_t ColorPresent = 14;
  int16_t ColorAbsent = 8;
  int16_t ColorBlank = 7;
};

inline constexpr PaletteRecord kColorPalette{2, 14, 8, 7};
inline constexpr PaletteRecord kMonoPalette{15, 14, 2, 7};

extern GameStateRecord GameState;
extern PaletteRecord Palette;
extern Text Praise[6];
