// Guesses: typing a guess into the row in play, and scoring it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "score/score.h"
#include "text/text.h"

// -1 when the player gave up, 0 when a word of the bank was entered.
int16_t ReadGuess();
// Returns once the clock differs from its reading at the call by `seconds`.
void Pause(float seconds);

// Colours the row in play and the letter panel; the letters in place, 0-5.
int16_t ScoreGuess();

// Hard mode: every letter an earlier guess of the game found in its right
// spot stays there, and every letter it found elsewhere is held somewhere
// (each position judged by itself, as the scoring does). The first rule
// `guess` breaks, in the order of the spots and, within a spot, of the
// earlier guesses, as the message line says it ("2nd must be R", "Guess
// must hold A"); empty when it keeps them all.
Text HardModeBreak(std::span<const Text> earlier, std::string_view secret, std::string_view guess);
void ResetBoard();
