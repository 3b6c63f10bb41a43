// What each code page 437 byte shows as on a real terminal.
//
// In a UTF-8 locale a byte shows as its glyph, unless the terminal would not
// draw that glyph one column wide; elsewhere as the terminal's line-drawing
// character where it has one. Failing both, an ASCII stand-in. Which set
// applies follows the locale's character set.
#pragma once

#include <cstdint>

#define NCURSES_WIDECHAR 1
#include <curses.h>

// Fills the tables below for a UTF-8 terminal or another one.
void SetUpGlyphs(bool utf8);
// Valid after SetUpGlyphs(true).
wchar_t WideGlyph(uint8_t byte);
// Valid after SetUpGlyphs(false).
chtype NarrowGlyph(uint8_t byte);
