// Guesses: typing a guess into the row in play, and scoring it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "score/score.h"

// -1 when the player gave up, 0 when a word of the bank was entered.
int16_t ReadGuess();
// Returns once the clock differs from its reading at the call by `seconds`.
void Pause(float seconds);

// Colours the row in play and the letter panel; the letters in place, 0-5.
int16_t ScoreGuess();

void ResetBoard();
