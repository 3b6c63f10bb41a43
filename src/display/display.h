// The play screen and the help screen, and the letter tile they and guess
// entry draw.
#pragma once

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

// Leaves the cursor at row 23, column 1, colour 7.
void DrawBoard();
// Leaves the cursor at row 21, column 1, colour ColorAbsent.
void ShowHelp();

// One tile of three by three cells, top row at (top, col), the letter in the
// middle, in colour `color`; the colour stays set.
void DrawTile(int top, int col, char letter, int color);
// The same for the tile whose letter is at `letter`.
void DrawTile(CellPlace letter, char ch, int color);
