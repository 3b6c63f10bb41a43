// The play screen and the help screen, the letter tile they and guess
// entry draw, the texts of the message line, and what a screen of theirs
// shows read back in words (shown.h), with the same constants.
#pragma once

#include <cstdint>
#include <vector>

#include "control/state/state.h"
#include "display/console/device.h"
#include "text/text.h"

// Where the play screen's letters are, 1-based: board row r (1-6), place c
// (1-5); panel letter n (0-25, A first), six a line; the counter's line.
// Each letter is the middle of its tile.
struct CellPlace {
  int row;
  int col;
};
constexpr CellPlace BoardLetterCell(int r, int c) { return {3 * r + 3, 3 * c + 2}; }
constexpr CellPlace PanelLetterCell(int n) { return {6 + 3 * (n / 6), 22 + 3 * (n % 6)}; }
constexpr CellPlace kCounterLine{21, 21};
// The tile around a letter, three by three cells.
struct CellBox {
  int top, left, bottom, right;
};
constexpr CellBox TileAround(CellPlace letter) {
  return {letter.row - 1, letter.col - 1, letter.row + 1, letter.col + 1};
}

// The message line, where guess entry flashes its rejection and asks
// whether to give up; the end of a game puts its words there and asks to
// play again on the line below it, from column 1.
constexpr CellPlace kMessageLine{23, 3};
inline constexpr char kGiveUpPrompt[] = "Give up (Y/N)?   ";
inline constexpr char kPlayAgainPrompt[] = "  Play again (Y/N)?";

// Leaves the cursor at row 23, column 1, colour 7.
void DrawBoard();
// Leaves the cursor at row 21, column 1, colour ColorAbsent.
void ShowHelp();

// One tile of three by three cells, top row at (top, col), the letter in the
// middle, in colour `color`; the colour stays set.
void DrawTile(int top, int col, char letter, int color);
// The same for the tile whose letter is at `letter`.
void DrawTile(CellPlace letter, char ch, int color);

// What a tile's colour says of its letter, in the palette in use: the
// scoring colours, or none of them (a letter typed, a letter not tried).
enum class TileMeaning { kNone, kCorrect, kPresent, kAbsent };
TileMeaning MeaningOf(int color, const PaletteRecord& palette);

// The row in play as the counter box on `grid` says it, 1-6; 0 where the
// box is not there.
int ShownCounter(const ScreenGrid& grid);
// Every letter of the panel is in its tile on `grid`.
bool PanelShown(const ScreenGrid& grid);
// The help box is on `grid`.
bool HelpShown(const ScreenGrid& grid);
// `text`, of code page 437 bytes, is on `grid` from `place` on, within its row.
bool ShowsAt(const ScreenGrid& grid, CellPlace place, std::string_view text);

// The help box's words, line by line, without its frame and without the
// lines its example tiles cover; and each example: its word, the tile shown
// in a scoring colour and what that colour means.
std::vector<Text> HelpWords();
struct HelpExampleWord {
  Text word;
  int tile;  // 0-4
  TileMeaning meaning;
};
std::vector<HelpExampleWord> HelpExampleWords();
