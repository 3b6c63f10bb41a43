/*
 * Judges one guessed letter by a match in place first, then a search anywhere.
 */
#include "score/score.h"

LetterScore ScoreLetter(std::string_view guess, std::string_view secret, size_t p) {
  const char g = guess[p];
  if (p < secret.size() && g == secret[p]) return LetterScore::kCorrect;
  return secret.find(g) != std::string_view::npos ? LetterScore::kPresent : LetterScore::kAbsent;
}
