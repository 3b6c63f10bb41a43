/*
 * Turns a calendar date into a day number and a day number into one entry of the bank. BankHash
 * seeds the shuffle in DayPlace, so nothing but the bank's bytes and the day decides the word.
 */
#include "daily/daily.h"

#include <vector>

#include "bank/bank_format.h"
#include "text/civil_days.h"
#include "text/splitmix64.h"

int64_t DayNumber(int year, int month, int day) {
  return DaysFromCivil(year, month, day) - DaysFromCivil(kFirstDayYear, 1, 1) + 1;
}

uint64_t BankHash(std::string_view bank_bytes) {
  uint64_t hash = 14695981039346656037u;
  for (const char ch : bank_bytes) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211u;
  }
  return hash;
}

size_t DayPlace(uint64_t seed, size_t words, int64_t day) {
  std::vector<uint32_t> order(words);
  for (size_t i = 0; i < words; ++i) order[i] = static_cast<uint32_t>(i);
  uint64_t state = seed;
  for (size_t i = words - 1; i >= 1; --i) {
    const size_t j = static_cast<size_t>(SplitMix64(state) % (i + 1));
    std::swap(order[i], order[j]);
  }
  const auto n = static_cast<int64_t>(words);
  // A remainder in C++ keeps the sign of the dividend, so n is added: with 10 words, day 0 gives
  // -1 and then place 9.
  const int64_t at = ((day - 1) % n + n) % n;
  return order[static_cast<size_t>(at)];
}

Text DayWord(std::string_view bank_bytes, int64_t day) {
  const size_t place = DayPlace(BankHash(bank_bytes), bank_bytes.size() / kEntrySize, day);
  return Text(bank_bytes.substr(place * kEntrySize, kEntrySize));
}
