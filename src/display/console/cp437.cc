#include "display/console/cp437.h"

#include <algorithm>
#include <array>

#include "text/text.h"

namespace {

constexpr std::string_view kStandIns =
    " oo****.#o#*****><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~#"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
static_assert(kStandIns.size() == 256);

// Indexed by byte. Each entry is one char16_t, so it takes at most three bytes in UTF-8, which
// Cp437ToUtf8 reserves.
constexpr std::array<char16_t, 256> kGlyphs = {
    // 0x00-0x1F: the glyphs the PC shows for control codes.
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'⌂',
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};

struct GlyphByte {
  char16_t glyph;
  uint8_t byte;
};

// Each glyph once, with the byte that shows it: ASCII as itself, else the
// upper half before the control codes' glyphs; sorted for a binary search.
constexpr auto kBytesByGlyph = [] {
  // 255 and not 256, because byte 0 is never added: it shows a space, which belongs to 0x20.
  std::array<GlyphByte, 255> out{};
  size_t n = 0;
  auto add = [&](int b) {
    for (size_t i = 0; i < n; ++i)
      if (out[i].glyph == kGlyphs[b]) return;
    out[n++] = {kGlyphs[b], static_cast<uint8_t>(b)};
  };
  for (int b = 0x20; b < 0x7F; ++b) add(b);
  for (int b = 0x80; b < 0x100; ++b) add(b);
  for (int b = 1; b < 0x20; ++b) add(b);
  add(0x7F);
  std::sort(out.begin(), out.begin() + n,
            [](const GlyphByte& x, const GlyphByte& y) { return x.glyph < y.glyph; });
  // Slots left over by repeated glyphs would hold 0 and break the sorted order. U+FFFF keeps them
  // last, and the lookup refuses that value before it searches.
  for (size_t i = n; i < out.size(); ++i) out[i] = {u'\uFFFF', 0};
  return out;
}();

}  // namespace

char32_t Cp437Glyph(uint8_t byte) { return kGlyphs[byte]; }

// Control characters are not in the table: a newline gives -1, while ◙, the glyph of byte 0x0A,
// gives 10.
int Cp437FromUnicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  if (c >= 0xFFFF) return -1;
  const auto at = std::lower_bound(kBytesByGlyph.begin(), kBytesByGlyph.end(), c,
                                   [](const GlyphByte& e, char32_t v) { return e.glyph < v; });
  return at != kBytesByGlyph.end() && at->glyph == c ? at->byte : -1;
}

std::string Cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // NextUtf8 has to move i on, since the loop has no step of its own. The nine bytes of ╒═╕ come
    // out as 0xD5 0xCD 0xB8.
    const int b = Cp437FromUnicode(NextUtf8(utf8, i));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

// Byte 0 comes out as a space, so a trip there and back turns it into 0x20; the other bytes return
// unchanged.
std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 3);
  for (const char ch : cp437) AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(ch)));
  return out;
}

// Box lines keep their rough shape: 0xCD (═) gives '=' and 0xBA (║) gives '|'.
char StandIn(uint8_t byte) { return kStandIns[byte]; }
