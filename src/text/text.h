// Texts: strings of code page 437 bytes, as every subsystem passes them.
// Upper-casing changes a-z only; two texts compare byte by byte as unsigned
// values over the shorter length, and then the shorter comes first. Needs
// nothing else of the program, so anything may include it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using Text = std::string;

// Every global is initialised as a constant, so that nothing allocates
// before main, where a refusal could not be reported. GCC's library lets the
// compiler check it for strings and vectors; with others the same
// initialisers go unchecked.
#if defined(__GNUC__) && !defined(__clang__)
#define CONSTANT_INIT constinit
#else
#define CONSTANT_INIT
#endif

// `text` without the blanks it begins and ends with.
inline Text Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return Text(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A number's digits, zero-padded to at least width, in base 10 or 16 (lower
// or upper case): the record's dates, the bank's identity and the failure
// report's address are written with it, as formatted printing would bring
// along its whole engine, floating point and all.
inline void AppendDigits(Text& out, uint64_t value, int width, unsigned base = 10,
                         bool upper = false) {
  const char* digit = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[20];
  int n = 0;
  do {
    digits[n++] = digit[value % base];
    value /= base;
  } while (value != 0);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

inline Text UpperCased(Text s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// Negative, zero or positive.
inline int CompareText(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    // memcmp compares as unsigned char.
    const int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Appends c in UTF-8.
inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-8 read strictly, as the standard requires of a decoder: a lead byte
// fixes its character's length and the range of the byte after it, so an
// overlong form (C0 AF for '/'), a surrogate (ED A0 80) and anything past
// U+10FFFF are refused. A lenient reading would let one character be spelt
// several ways, and a typed or stored text mean what its bytes do not show.
// Fed one byte at a time, for input that arrives in pieces.
class Utf8Decoder {
 public:
  enum class Step : uint8_t {
    kChar,    // the byte completed a character: Char()
    kMore,    // a character has begun; more bytes to come
    kBad,     // the byte starts no character; it is dropped
    kBroken,  // the byte cannot continue the character begun, which is
              // dropped; the byte itself is not taken
  };

  Step Feed(uint8_t b) {
    if (need_ == 0) return Lead(b);
    if (b < lo_ || b > hi_) {
      Reset();
      return Step::kBroken;
    }
    code_ = (code_ << 6) | (b & 0x3F);
    lo_ = 0x80, hi_ = 0xBF;
    return --need_ == 0 ? Step::kChar : Step::kMore;
  }
  char32_t Char() const { return code_; }
  // A character has begun and is not complete.
  bool Pending() const { return need_ > 0; }
  void Reset() { need_ = 0; }

 private:
  Step Lead(uint8_t b) {
    lo_ = 0x80, hi_ = 0xBF;
    if (b < 0x80) {
      code_ = b;
      return Step::kChar;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
      code_ = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      code_ = b & 0x0F;
      if (b == 0xE0) lo_ = 0xA0;  // below: overlong
      if (b == 0xED) hi_ = 0x9F;  // above: surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      code_ = b & 0x07;
      if (b == 0xF0) lo_ = 0x90;  // below: overlong
      if (b == 0xF4) hi_ = 0x8F;  // above: past U+10FFFF
    } else {
      return Step::kBad;
    }
    return Step::kMore;
  }

  char32_t code_ = 0;
  uint8_t need_ = 0;  // continuation bytes still to come
  uint8_t lo_ = 0x80, hi_ = 0xBF;
};

// Decodes one character at s[i] (i < s.size()) into c, advancing i past it. False for a
// bad one, with i past the bytes that cannot be a character (at least one).
inline bool DecodeUtf8(std::string_view s, size_t& i, char32_t& c) {
  Utf8Decoder decoder;
  while (i < s.size()) {
    switch (decoder.Feed(static_cast<uint8_t>(s[i]))) {
      case Utf8Decoder::Step::kChar:
        ++i;
        c = decoder.Char();
        return true;
      case Utf8Decoder::Step::kMore:
        ++i;
        break;
      case Utf8Decoder::Step::kBad:
        ++i;
        return false;
      case Utf8Decoder::Step::kBroken:
        return false;
    }
  }
  return false;  // cut short by the end
}

// The same, U+FFFD for a bad character.
inline char32_t NextUtf8(std::string_view s, size_t& i) {
  char32_t c = 0;
  return DecodeUtf8(s, i, c) ? c : 0xFFFD;
}
