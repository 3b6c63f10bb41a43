// The letter's score: how one letter of a guess stands against the secret.
// Pure, for the board's colours and the record's shared marks alike.
#pragma once

#include <cstddef>
#include <string_view>

// Each position is judged by itself, and the letters of the secret are
// neither counted nor used up.
enum class LetterScore { kCorrect, kPresent, kAbsent };
LetterScore ScoreLetter(std::string_view guess, std::string_view secret, size_t p);
