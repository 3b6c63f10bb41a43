// The day's word as the game reckons it, for the cases that play it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "daily/daily.h"

namespace e2e {

// Today's number, from the local calendar.
inline int64_t Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

inline std::string Lower(std::string word) {
  for (char& ch : word) ch = static_cast<char>(ch - 'A' + 'a');
  return word;
}

}  // namespace e2e
