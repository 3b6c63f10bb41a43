// The records shared by the game: the game in play, the palette, the praise
// words and the numbers of the game loop; global, alive for the whole run.
// And the one program end, which any subsystem may call. Needs the texts
// only, so any subsystem may include it.
#pragma once

#include <cstdint>

#include "text/text.h"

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

// The game loop's own: the try less one (0-5), the result of ReadGuess for
// it, the last score of this game and the play-again prompt's answer.
extern int16_t TryIndex;
extern int16_t GaveUp;
extern int16_t LastScore;
extern Text Answer;
// The game in play holds the player to what the earlier guesses found
// (HardModeBreak); fixed for a game once its first guess is entered.
extern bool HardGame;

// The one program end: the terminal given back, exit status 0 (1 where
// ordinary output could not be written).
[[noreturn]] void EndProgram();
