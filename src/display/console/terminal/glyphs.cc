/*
 * Builds one of two 256-entry tables up front, so that painting a cell costs only an array lookup.
 * SetUpGlyphs takes each byte through its code page 437 glyph to a character the terminal can
 * show, and WideGlyph and NarrowGlyph read the result. It must run after the locale is set, which
 * wcwidth depends on, and after newterm, which fills the map behind the ACS_ names.
 */
#include "display/console/terminal/glyphs.h"

#include <wchar.h>


#include "display/console/cp437.h"

namespace {

// The terminal's line-drawing character for a glyph, or 0.
chtype LineDrawing(char32_t glyph) {
  switch (glyph) {
    // Double and mixed lines fold into single ones: bytes 0xC4 (─) and 0xCD (═) both give
    // ACS_HLINE.
    case U'─': case U'═': return ACS_HLINE;
    case U'│': case U'║': return ACS_VLINE;
    case U'┌': case U'╒': case U'╓': case U'╔': return ACS_ULCORNER;
    case U'┐': case U'╕': case U'╖': case U'╗': return ACS_URCORNER;
    case U'└': case U'╘': case U'╙': case U'╚': return ACS_LLCORNER;
    case U'┘': case U'╛': case U'╜': case U'╝': return ACS_LRCORNER;
    case U'├': case U'╞': case U'╟': case U'╠': return ACS_LTEE;
    case U'┤': case U'╡': case U'╢': case U'╣': return ACS_RTEE;
    case U'┬': case U'╤': case U'╥': case U'╦': return ACS_TTEE;
    case U'┴': case U'╧': case U'╨': case U'╩': return ACS_BTEE;
    case U'┼': case U'╪': case U'╫': case U'╬': return ACS_PLUS;
    case U'░': return ACS_BOARD;
    case U'▒': case U'▓': return ACS_CKBOARD;
    case U'█': case U'▄': case U'▌': case U'▐': case U'▀': return ACS_BLOCK;
    case U'°': return ACS_DEGREE;
    case U'±': return ACS_PLMINUS;
    case U'≤': return ACS_LEQUAL;
    case U'≥': return ACS_GEQUAL;
    case U'π': return ACS_PI;
    case U'£': return ACS_STERLING;
    case U'·': case U'∙': return ACS_BULLET;
    case U'♦': return ACS_DIAMOND;
    case U'↑': case U'▲': return ACS_UARROW;
    case U'↓': case U'▼': return ACS_DARROW;
    case U'←': case U'◄': return ACS_LARROW;
    case U'→': case U'►': return ACS_RARROW;
    default: return 0;
  }
}

wchar_t gWide[256];   // what each byte shows as in a UTF-8 locale
chtype gNarrow[256];  // and elsewhere

}  // namespace

void SetUpGlyphs(bool utf8) {
  // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t glyph = Cp437Glyph(byte);
    if (utf8) {
      // A glyph the terminal would not draw one column wide would shift the
      // rest of its row.
      const auto wide = static_cast<wchar_t>(glyph);
      gWide[b] = wcwidth(wide) == 1 ? wide : static_cast<wchar_t>(StandIn(byte));
    } else {
      const chtype line = LineDrawing(glyph);
      // Through unsigned char, so that a negative char cannot sign-extend into the attribute bits
      // of the chtype.
      gNarrow[b] = line ? line : static_cast<chtype>(static_cast<unsigned char>(StandIn(byte)));
    }
  }
}

wchar_t WideGlyph(uint8_t byte) { return gWide[byte]; }
chtype NarrowGlyph(uint8_t byte) { return gNarrow[byte]; }
