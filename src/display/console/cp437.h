// Code page 437: each byte's glyph, and texts written as they read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character shown for a code page 437 byte.
char32_t Cp437Glyph(uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 where it has none.
int Cp437FromUnicode(char32_t c);

// Turns UTF-8 as written in the source ("╒═╕") into code page 437 bytes.
// Characters outside code page 437 become '?'.
std::string Cp437(std::string_view utf8);

// The other way, for showing code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);

// An ASCII character for the byte, for a character set without its glyph.
char StandIn(uint8_t byte);
