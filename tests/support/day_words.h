// The word of the day for a bank and a local date, as every build must give
// it: the native tests, the Windows program's check under Wine and the wasm
// tests under node read this one table. The words were worked out apart
// from the program, from the order as the manual page writes it.
#pragma once

struct DayWordCase {
  const char* bank;  // the bank's bytes; nullptr: the shipped WORDS.DAT
  int year, month, day;
  long long number;  // the day's number
  const char* word;
};

inline constexpr DayWordCase kDayWords[] = {
    {nullptr, 2027, 1, 1, 1, "WRYLY"},
    {nullptr, 2027, 1, 2, 2, "REBUS"},
    {nullptr, 2027, 1, 3, 3, "BADGE"},
    {nullptr, 2027, 1, 4, 4, "BIRDS"},
    {nullptr, 2027, 1, 5, 5, "CLUNK"},
    {nullptr, 2027, 1, 6, 6, "WROTH"},
    {nullptr, 2027, 1, 7, 7, "PATES"},
    {nullptr, 2027, 1, 31, 31, "DUNGS"},
    {nullptr, 2027, 12, 31, 365, "OFFAL"},
    {nullptr, 2028, 1, 1, 366, "FREER"},
    {nullptr, 2028, 3, 1, 426, "REARM"},  // past a leap day
    {nullptr, 2026, 12, 31, 0, "GIRTH"},  // the day before the first
    {nullptr, 2044, 12, 9, 6553, "EMOTE"},
    {"CRANEHOUSE", 2027, 1, 1, 1, "HOUSE"},
    {"CRANEHOUSE", 2027, 1, 2, 2, "CRANE"},
    {"CRANEHOUSE", 2027, 1, 3, 3, "HOUSE"},
    {"CRANEHOUSELEVELRADIOWORLD", 2027, 1, 1, 1, "RADIO"},
    {"CRANEHOUSELEVELRADIOWORLD", 2027, 1, 2, 2, "CRANE"},
    {"CRANEHOUSELEVELRADIOWORLD", 2027, 1, 3, 3, "HOUSE"},
    {"CRANEHOUSELEVELRADIOWORLD", 2027, 1, 4, 4, "LEVEL"},
    {"CRANEHOUSELEVELRADIOWORLD", 2027, 1, 5, 5, "WORLD"},
    {"CRANEHOUSELEVELRADIOWORLD", 2027, 1, 6, 6, "RADIO"},
    // A last entry cut short is no word of the day, but its bytes seed the
    // order as all the others do.
    {"CRANEHOUSELEVELRADIOWORLDAB", 2027, 1, 1, 1, "HOUSE"},
    {"CRANEHOUSELEVELRADIOWORLDAB", 2027, 1, 2, 2, "CRANE"},
};
