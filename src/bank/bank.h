// The word bank: WORDS.DAT, a headerless run of five-byte entries in
// ascending text order, read once into one text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "display/console/console.h"

struct WordBankRecord {
  Text BankText;          // the file as stored
  int16_t LastIndex = 0;  // (length - 1) / 5, truncated toward zero
};

extern WordBankRecord WordBank;

// Where the word bank fails, as places of the failure report.
namespace BankFailPlace {
inline constexpr FailPlace kPath{0x0002'0120};
inline constexpr FailPlace kOpen{0x0002'0134};
inline constexpr FailPlace kCreate{0x0002'0148};
inline constexpr FailPlace kStat{0x0002'015C};
inline constexpr FailPlace kSize{0x0002'0170};
inline constexpr FailPlace kRead{0x0002'0184};
inline constexpr FailPlace kEmpty{0x0002'01A0};
}  // namespace BankFailPlace

// WORDS.DAT read before the screen is taken: its bytes, or what the failure
// report of reading it says, given by LoadWordBank at its usual place.
struct BankRead {
  Text text;
  std::optional<HeldFailure> failure;
};
BankRead ReadWordBankAhead();
// Reads WORDS.DAT, or takes what ReadWordBankAhead read; a refusal of the
// system ends the program with the failure report.
void LoadWordBank(std::optional<BankRead> ahead = std::nullopt);
// One RandomFraction, one whole entry of the bank, upper-cased. A bank
// without a whole entry ends with the failure report.
Text PickSecret();
// The bank's whole entries; a bank without one ends with the failure
// report, as PickSecret does.
size_t WholeWords();
// floor(r x whole_words) in exact integer arithmetic, for r a multiple of
// 1/16777216 in [0, 1): every whole entry equally likely, never past the last.
int DrawIndex(float r, size_t whole_words);
// The index of an entry equal to word, or -1. Counts its probes when asked.
int16_t FindWord(std::string_view word, int* probes = nullptr);
