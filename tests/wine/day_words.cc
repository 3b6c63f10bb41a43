// The word of the day's table as a Windows build reckons it, run under Wine
// by the Wine tests: a line for each case that differs, and exit status 1
// when any does. The shipped bank's path is the one argument.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "daily/daily.h"
#include "support/day_words.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string shipped = bytes.str();
  if (shipped.empty()) return 2;
  int wrong = 0, checked = 0;
  for (const DayWordCase& c : kDayWords) {
    const int64_t day = DayNumber(c.year, c.month, c.day);
    const Text word = DayWord(c.bank ? c.bank : shipped, day);
    ++checked;
    if (day == c.number && word == c.word) continue;
    ++wrong;
    std::printf("%s %04d-%02d-%02d: day %lld, %s; want day %lld, %s\n", c.bank ? c.bank : "WORDS.DAT",
                c.year, c.month, c.day, static_cast<long long>(day), word.c_str(), c.number, c.word);
  }
  std::printf("%d of %d cases as the table says\n", checked - wrong, checked);
  return wrong == 0 ? 0 : 1;
}
