// The word bank: WORDS.DAT, a headerless run of five-byte entries in
// ascending text order, read once into one text.
#pragma once

#include <cstdint>

#include "display/console/console.h"

struct WordBankRecord {
  Text BankText;          // the file as stored
  int16_t LastIndex = 0;  // (length - 1) / 5, truncated toward zero
};

extern WordBankRecord WordBank;

// Byte-wise unsigned comparison over the shorter length; the shorter text
// comes first. Negative, zero or positive.
int CompareText(std::string_view a, std::string_view b);

void LoadWordBank();
Text PickSecret();
// The index of an entry equal to word, or -1. Counts its probes when asked.
int16_t FindWord(std::string_view word, int* probes = nullptr);
