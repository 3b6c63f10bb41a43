// Makes the browser page's font: the 256 glyphs of code page 437 from Linux
// console fonts (PSF 1 or 2, 8 x 16, uncompressed), in byte order, 16 bytes
// a glyph, one byte a row, the leftmost dot in the high bit.
//
//   web_font OUT PRIMARY.psf [FALLBACK.psf...]
//
// A glyph is looked up by its character in each font's Unicode table, the
// primary first. Some tables let a double line stand for a single one (═ for
// ─): a font whose box-drawing glyphs are not all different is refused, so
// the box is always drawn by the font that really has it. A few characters
// that the fonts lack under their own code have a twin that looks the same.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/console/cp437.h"
#include "text/text.h"

namespace {

constexpr int kHeight = 16;

struct Font {
  std::string name;
  std::vector<std::vector<uint8_t>> glyphs;
  std::map<char32_t, size_t> by_character;  // the first glyph that claims it
};

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "web_font: %s\n", why.c_str());
  std::exit(1);
}

// Decodes the UTF-8 sequences of a PSF 2 table entry up to its end (0xFF);
// only the first character of a sequence (after 0xFE) is taken, as a
// sequence names a combination, not its first character.
void ReadPsf2Table(const std::vector<uint8_t>& d, size_t at, size_t count, Font& font) {
  const std::string_view bytes(reinterpret_cast<const char*>(d.data()), d.size());
  for (size_t glyph = 0; glyph < count; ++glyph) {
    bool in_sequence = false;
    while (at < d.size() && d[at] != 0xFF) {
      if (d[at] == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      char32_t c = 0;
      if (DecodeUtf8(bytes, at, c) && !in_sequence) font.by_character.emplace(c, glyph);
    }
    ++at;
  }
}

void ReadPsf1Table(const std::vector<uint8_t>& d, size_t at, size_t count, Font& font) {
  for (size_t glyph = 0; glyph < count && at + 1 < d.size(); ++glyph) {
    for (; at + 1 < d.size(); at += 2) {
      const char32_t c = d[at] | d[at + 1] << 8;
      if (c == 0xFFFF) break;
      if (c != 0xFFFE) font.by_character.emplace(c, glyph);
    }
    at += 2;
  }
}

Font ReadFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> d{std::istreambuf_iterator<char>(in), {}};
  Font font{path, {}, {}};
  size_t count = 0, size = 0, start = 0, height = 0, width = 8;
  bool table = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = d[2] & 1 ? 512 : 256;
    size = height = d[3];
    start = 4;
    table = d[2] & 2;
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {
    start = Le32(d, 8);
    table = Le32(d, 12) & 1;
    count = Le32(d, 16);
    size = Le32(d, 20);
    height = Le32(d, 24);
    width = Le32(d, 28);
  } else {
    Fail(path + ": not a PSF font");
  }
  if (width != 8 || height != kHeight || size != kHeight) Fail(path + ": not an 8 x 16 font");
  if (!table) Fail(path + ": the font has no Unicode table");
  if (d.size() < start + count * size) Fail(path + ": cut short");
  for (size_t g = 0; g < count; ++g)
    font.glyphs.emplace_back(d.begin() + static_cast<long>(start + g * size),
                             d.begin() + static_cast<long>(start + (g + 1) * size));
  if (d[0] == 0x36)
    ReadPsf1Table(d, start + count * size, count, font);
  else
    ReadPsf2Table(d, start + count * size, count, font);
  return font;
}

// Box drawing, shades and blocks: one glyph each, or the table merged some.
bool BoxGlyphsDistinct(const Font& font) {
  std::map<std::vector<uint8_t>, char32_t> seen;
  for (int byte = 0xB0; byte <= 0xDF; ++byte) {
    const auto found = font.by_character.find(Cp437Glyph(static_cast<uint8_t>(byte)));
    if (found == font.by_character.end()) continue;
    if (!seen.emplace(font.glyphs[found->second], byte).second) return false;
  }
  return true;
}

// Characters whose glyph the fonts keep under another code.
char32_t Twin(char32_t c) {
  switch (c) {
    case U'►':
      return U'▶';
    case U'◄':
      return U'◀';
    case 0xA0:  // no-break space
      return U' ';
    default:
      return 0;
  }
}

std::optional<std::vector<uint8_t>> Find(const std::vector<Font>& fonts, char32_t c) {
  for (const Font& font : fonts)
    if (const auto found = font.by_character.find(c); found != font.by_character.end())
      return font.glyphs[found->second];
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: web_font OUT PRIMARY.psf [FALLBACK.psf...]");
  std::vector<Font> fonts;
  for (int i = 2; i < argc; ++i) {
    Font font = ReadFont(argv[i]);
    if (!BoxGlyphsDistinct(font)) {
      // Kept for the letters it may add, never for a box.
      if (i == 2) Fail(font.name + ": its table draws double lines as single ones");
      for (int byte = 0xB0; byte <= 0xDF; ++byte)
        font.by_character.erase(Cp437Glyph(static_cast<uint8_t>(byte)));
    }
    fonts.push_back(std::move(font));
  }
  std::string out;
  std::string missing;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = Cp437Glyph(static_cast<uint8_t>(byte));
    auto glyph = Find(fonts, c);
    if (!glyph && Twin(c)) glyph = Find(fonts, Twin(c));
    if (!glyph) {
      missing += Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
      continue;
    }
    out.append(glyph->begin(), glyph->end());
  }
  if (!missing.empty()) Fail("no glyph for " + missing);
  std::ofstream(argv[1], std::ios::binary) << out;
  return 0;
}
