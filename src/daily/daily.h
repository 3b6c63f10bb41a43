// The word of the day. Day N counts local calendar days from 2027-01-01,
// day 1; days before it count on down through 0. The bank's whole entries
// are put in one fixed order, and day N plays the entry at place N - 1 of
// it, counted round the bank: so every player of the same bank has the same
// word on the same date, and no word comes back before every word has had
// its day.
//
// The order, written out so that any build on any system makes the same:
//   seed   the 64-bit FNV-1a hash of the bank's bytes (the record's bank
//          identity, BankHash)
//   next   splitmix64: state += 0x9E3779B97F4A7C15; z = state;
//          z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9;
//          z = (z ^ z >> 27) * 0x94D049BB133111EB; z ^ z >> 31
//          (all arithmetic modulo 2^64, state starting at the seed)
//   order  0, 1, ..., n - 1; then for i from n - 1 down to 1, j = next()
//          modulo i + 1, and the places i and j swap (Fisher-Yates)
//   day N  the entry order[(N - 1) mod n], the modulo from 0 to n - 1
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text.h"

inline constexpr int kFirstDayYear = 2027;

// The number of the day of a local calendar date; 2027-01-01 is 1.
int64_t DayNumber(int year, int month, int day);

// The FNV-1a hash of a bank's bytes, the seed of its order.
uint64_t BankHash(std::string_view bank_bytes);

// The entry of day `day` in the order of `words` entries seeded by `seed`;
// `words` at least 1.
size_t DayPlace(uint64_t seed, size_t words, int64_t day);

// The five bytes of day `day`'s word of a bank with at least one whole
// entry.
Text DayWord(std::string_view bank_bytes, int64_t day);
