// Guesses: typing a guess into the row in play, and scoring it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// -1 when the player gave up, 0 when a word of the bank was entered.
int16_t ReadGuess();
// Returns once the clock differs from its reading at the call by `seconds`.
void Pause(float seconds);

// Colours the row in play and the letter panel; the letters in place, 0-5.
int16_t ScoreGuess();

// How the letter at position p of a guess stands: each position is judged
// by itself, and the letters of the secret are neither counted nor used up.
enum class LetterScore { kCorrect, kPresent, kAbsent };
LetterScore ScoreLetter(std::string_view guess, std::string_view secret, size_t p);
void ResetBoard();
