// The one UTF-8 reading of the program: strict, for typed keys, for the
// texts in the source and for a browser's key values alike.
#include <gtest/gtest.h>

#include "display/console/browser/browser_keys.h"
#include "display/console/cp437.h"
#include "display/console/terminal/keys.h"
#include "support/screen_text.h"
#include "text/text.h"

namespace {

struct DecodeCase {
  const char* name;
  std::string_view bytes;
  bool good;
  char32_t c;   // for a good one
  size_t used;  // bytes taken
};

constexpr char32_t kBad = 0;

const DecodeCase kCases[] = {
    {"ASCII", "A", true, U'A', 1},
    {"U+007F", "\x7f", true, 0x7F, 1},
    {"U+0080, shortest two", "\xc2\x80", true, 0x80, 2},
    {"U+07FF, longest two", "\xdf\xbf", true, 0x7FF, 2},
    {"U+0800, shortest three", "\xe0\xa0\x80", true, 0x800, 3},
    {"U+D7FF, below the surrogates", "\xed\x9f\xbf", true, 0xD7FF, 3},
    {"U+E000, above the surrogates", "\xee\x80\x80", true, 0xE000, 3},
    {"U+FFFF", "\xef\xbf\xbf", true, 0xFFFF, 3},
    {"U+10000, shortest four", "\xf0\x90\x80\x80", true, 0x10000, 4},
    {"U+10FFFF, the last", "\xf4\x8f\xbf\xbf", true, 0x10FFFF, 4},
    {"a character, then more", "\xc3\xa9x", true, 0xE9, 2},
    // Overlong forms: '/' and NUL spelt long.
    {"overlong two", "\xc0\xaf", false, kBad, 1},
    {"overlong two, C1", "\xc1\xbf", false, kBad, 1},
    {"overlong three", "\xe0\x80\xaf", false, kBad, 1},
    {"overlong four", "\xf0\x80\x80\xaf", false, kBad, 1},
    {"overlong NUL", "\xc0\x80", false, kBad, 1},
    // Surrogates, alone or paired as CESU-8 writes them.
    {"a high surrogate", "\xed\xa0\x80", false, kBad, 1},
    {"a low surrogate", "\xed\xbf\xbf", false, kBad, 1},
    {"past U+10FFFF", "\xf4\x90\x80\x80", false, kBad, 1},
    {"lead F5", "\xf5\x80\x80\x80", false, kBad, 1},
    {"lead FF", "\xff", false, kBad, 1},
    {"a continuation byte alone", "\x80", false, kBad, 1},
    // A broken character: the byte that broke it is not taken.
    {"broken by ASCII", "\xc3(", false, kBad, 1},
    {"broken after two of three", "\xe2\x9c!", false, kBad, 2},
    {"broken by a lead byte", "\xe2\xc3\xa9", false, kBad, 1},
    {"cut short by the end", "\xf0\x9f\x98", false, kBad, 3},
};

TEST(Utf8, DecodesStrictly) {
  for (const DecodeCase& c : kCases) {
    size_t i = 0;
    char32_t got = kBad;
    EXPECT_EQ(DecodeUtf8(c.bytes, i, got), c.good) << c.name;
    if (c.good) {
      EXPECT_EQ(got, c.c) << c.name;
    }
    EXPECT_EQ(i, c.used) << c.name;
    size_t j = 0;
    EXPECT_EQ(NextUtf8(c.bytes, j), c.good ? c.c : 0xFFFD) << c.name;
  }
}

// Each place that reads UTF-8 refuses what the decoder refuses.
TEST(Utf8, EveryReaderRefusesTheSame) {
  // A source text: an overlong '/' is no '/'.
  EXPECT_EQ(Cp437("a\xc0\xafz"), "a??z");
  EXPECT_EQ(Cp437("\xed\xa0\x80"), "???");
  EXPECT_EQ(Cp437("\xc3\xa9"), "\x82");
  // A typed key: nothing of a bad character, the byte that broke one kept.
  KeyDecoder decoder;
  std::vector<Text> keys;
  decoder.Feed("\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\xc3(\xc3\xa9", 0, keys);
  EXPECT_EQ(KeyNames(keys), KeyNames({"(", "\x82"}));
  // A browser's key value.
  EXPECT_FALSE(TranslateBrowserKey(BrowserKeyEvent{"\xc0\xaf"}).press);
  EXPECT_FALSE(TranslateBrowserKey(BrowserKeyEvent{"\xed\xa0\x80"}).press);
  EXPECT_EQ(TranslateBrowserKey(BrowserKeyEvent{"\xc3\xa9"}).key, "\x82");
}

// Every character of the plane: the byte whose glyph it is, ASCII as
// itself, the upper half before a control code's glyph; -1 for the rest.
TEST(Cp437, EachCharacterToTheByteThatShowsIt) {
  auto expected = [](char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
    for (int b = 0x80; b < 0x100; ++b)
      if (Cp437Glyph(static_cast<uint8_t>(b)) == c) return b;
    for (int b = 1; b < 0x20; ++b)
      if (Cp437Glyph(static_cast<uint8_t>(b)) == c) return b;
    return Cp437Glyph(0x7F) == c ? 0x7F : -1;
  };
  int found = 0;
  for (char32_t c = 0; c <= 0x10FFFF; c = c == 0xFFFF ? 0x10FFFF : c + 1) {
    ASSERT_EQ(Cp437FromUnicode(c), expected(c)) << std::hex << static_cast<uint32_t>(c);
    if (Cp437FromUnicode(c) >= 0) ++found;
  }
  // The blank of 0x00 is the space's; 0xFF's no-break space a glyph of its own.
  EXPECT_EQ(found, 255);
  EXPECT_EQ(Cp437FromUnicode(U'\u00A0'), 0xFF);
  EXPECT_EQ(Cp437FromUnicode(U'☺'), 0x01);
  EXPECT_EQ(Cp437FromUnicode(U'⌂'), 0x7F);
}

}  // namespace
