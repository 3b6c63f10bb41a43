// Scoring an accepted guess into tile and panel colours.
#include "control/state/state.h"
#include "display/console/console.h"
#include "guess/guess.h"
#include "score/score.h"

Text HardModeBreak(std::span<const Text> earlier, std::string_view secret, std::string_view guess) {
  static constexpr const char* kSpot[] = {"1st", "2nd", "3rd", "4th", "5th"};
  // Spots run outside and guesses inside, so the refusal names the leftmost broken spot. With the
  // secret CIGAR and CRANE guessed before, CLOUD keeps the C but breaks at the second spot: "Guess
  // must hold R".
  for (size_t p = 0; p < 5; ++p)
    for (const Text& before : earlier) {
      if (p >= before.size()) continue;
      const char letter = before[p];
      switch (ScoreLetter(before, secret, p)) {
        case LetterScore::kCorrect:
          if (p >= guess.size() || guess[p] != letter)
            return Text(kSpot[p]) + " must be " + letter;
          break;
        case LetterScore::kPresent:
          if (guess.find(letter) == std::string_view::npos) return Text("Guess must hold ") + letter;
          break;
        case LetterScore::kAbsent:
          break;
      }
    }
  return {};
}

int16_t ScoreGuess() {
  const Text& guess = GameState.Guesses[GameState.Row - 1];
  const Text& secret = GameState.Secret;
  int16_t (&tiles)[5] = GameState.TileColor[GameState.Row - 1];
  int16_t count = 0;
  for (size_t p = 0; p < 5; ++p) {
    HelpKeyCheck();
    // Needs five letters from A to Z, which ReadGuess sees to: 'C' gives index 2, while a blank
    // would index outside the panel.
    int16_t& letter = GameState.LetterColor[guess[p] - 'A'];
    switch (ScoreLetter(guess, secret, p)) {
      case LetterScore::kCorrect:
        tiles[p] = Palette.ColorCorrect;
        letter = Palette.ColorCorrect;
        ++count;
        break;
      case LetterScore::kPresent:
        tiles[p] = Palette.ColorPresent;
        // Only a blank panel letter takes this colour, so one already shown as in place keeps the
        // better news.
        if (letter == Palette.ColorBlank) letter = Palette.ColorPresent;
        break;
      case LetterScore::kAbsent:
        tiles[p] = Palette.ColorAbsent;
        letter = Palette.ColorAbsent;
        break;
    }
  }
  return count;
}

void ResetBoard() {
  for (int r = 0; r < 6; ++r) {
    GameState.Guesses[r].clear();
    for (int c = 0; c < 5; ++c) GameState.TileColor[r][c] = Palette.ColorBlank;
  }
  // The blank colour is copied from the palette as it stands now, so the palette has to be set
  // before the reset.
  for (int16_t& color : GameState.LetterColor) color = Palette.ColorBlank;
  GameState.Row = 1;
}
