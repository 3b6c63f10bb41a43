// Scoring an accepted guess into tile and panel colours. Each position is
// judged by itself: letters of the secret are neither counted nor used up.
#include "control/state.h"
#include "display/console/console.h"
#include "guess/guess.h"

int16_t ScoreGuess() {
  const Text& guess = GameState.Guesses[GameState.Row - 1];
  const Text& secret = GameState.Secret;
  int16_t (&tiles)[5] = GameState.TileColor[GameState.Row - 1];
  int16_t count = 0;
  for (size_t p = 0; p < 5; ++p) {
    HelpKeyCheck();
    const char g = guess[p];
    int16_t& letter = GameState.LetterColor[g - 'A'];
    if (p < secret.size() && g == secret[p]) {
      tiles[p] = Palette.ColorCorrect;
      letter = Palette.ColorCorrect;
      ++count;
    } else if (secret.find(g) != Text::npos) {
      tiles[p] = Palette.ColorPresent;
      if (letter == Palette.ColorBlank) letter = Palette.ColorPresent;
    } else {
      tiles[p] = Palette.ColorAbsent;
      letter = Palette.ColorAbsent;
    }
  }
  return count;
}

void ResetBoard() {
  for (int r = 0; r < 6; ++r) {
    GameState.Guesses[r].clear();
    for (int c = 0; c < 5; ++c) GameState.TileColor[r][c] = Palette.ColorBlank;
  }
  for (int16_t& color : GameState.LetterColor) color = Palette.ColorBlank;
  GameState.Row = 1;
}
