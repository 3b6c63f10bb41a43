// The limits of WORDS.DAT, for the game and the bank tool alike: constants
// only, so the tool may include it without linking any of the game.
#pragma once

#include <cstddef>

// One entry: five bytes, no separator.
inline constexpr size_t kEntrySize = 5;
// The most words a correct bank holds, and so its most bytes (32765).
inline constexpr size_t kMostWords = 6553;
inline constexpr size_t kLongestBank = kMostWords * kEntrySize;
// The most bytes the game reads into BankText, as a text holds at most: a
// longer file is refused from its size alone. What lies past kLongestBank
// is a short last entry.
inline constexpr size_t kLongestBankText = 32767;
