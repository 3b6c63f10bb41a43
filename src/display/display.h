// The play screen and the help screen, and the letter tile they and guess
// entry draw.
#pragma once

// Leaves the cursor at row 23, column 1, colour 7.
void DrawBoard();
// Leaves the cursor at row 21, column 1, colour ColorAbsent.
void ShowHelp();

// One tile of three by three cells, top row at (top, col), the letter in the
// middle, in colour `color`; the colour stays set.
void DrawTile(int top, int col, char letter, int color);
