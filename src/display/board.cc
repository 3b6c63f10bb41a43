// The play screen. Board tiles: rows 5-22, columns 4-18, three by three
// cells each, with row numbers in columns 2-3; the letter panel in columns
// 21-38 from row 5, six letters a line; the counter box on rows 20-22.
#include "control/state/state.h"
#include "display/console/console.h"
#include "display/console/cp437.h"
#include "display/display.h"

namespace {

const Text kTileTop = Cp437("╒═╕");
const Text kTileSide = Cp437("│");
const Text kTileBottom = Cp437("╘═╛");
const Text kCounterTop = Cp437("╒════════════════╕");
const Text kCounterLeft = Cp437("│   Guess");
const Text kCounterRight = Cp437("/6    │");
const Text kCounterBottom = Cp437("╘════════════════╛");

Text NumberText(int n) { return Text(" ") + static_cast<char>('0' + n); }

char TileLetter(int r, int c) {
  const Text& guess = GameState.Guesses[r - 1];
  if (r <= GameState.Row && static_cast<int>(guess.size()) >= c) return guess[c - 1];
  return ' ';
}

void DrawTitle() {
  MoveCursor(2, 15);
  SetColor(10);
  PutText("ZEN");
  SetColor(7);
  PutText("-");
  SetColor(15);
  PutText("KAP");
  SetColor(7);
  PutText("-");
  SetColor(14);
  PutLine("UR");
}

void DrawBoardRow(int r) {
  HelpKeyCheck();
  SetColor(7);
  MoveCursor(BoardLetterCell(r, 1).row, 2);
  PutLine(NumberText(r));
  for (int c = 1; c <= 5; ++c) {
    const CellPlace letter = BoardLetterCell(r, c);
    HelpKeyCheck();
    DrawTile(letter, TileLetter(r, c), GameState.TileColor[r - 1][c - 1]);
  }
}

void DrawPanelLetter(int n) {
  const CellPlace letter = PanelLetterCell(n);
  DrawTile(letter, static_cast<char>('A' + n), GameState.LetterColor[n]);
}

void DrawCounter() {
  SetColor(7);
  MoveCursor(kCounterLine.row - 1, kCounterLine.col);
  PutLine(kCounterTop);
  MoveCursor(kCounterLine.row, kCounterLine.col);
  PutText(kCounterLeft);
  PutText(NumberText(GameState.Row));
  PutLine(kCounterRight);
  MoveCursor(kCounterLine.row + 1, kCounterLine.col);
  PutLine(kCounterBottom);
}

}  // namespace

void DrawTile(int top, int col, char letter, int color) {
  SetColor(color);
  MoveCursor(top, col);
  PutText(kTileTop);
  MoveCursor(top + 1, col);
  PutText(kTileSide);
  PutText(Text(1, letter));
  PutText(kTileSide);
  MoveCursor(top + 2, col);
  PutText(kTileBottom);
}

void DrawTile(CellPlace letter, char ch, int color) { DrawTile(letter.row - 1, letter.col - 1, ch, color); }

void DrawBoard() {
  HelpKeyCheck();
  DrawTitle();
  for (int r = 1; r <= 6; ++r) DrawBoardRow(r);
  for (int n = 0; n < 26; ++n) {
    HelpKeyCheck();
    DrawPanelLetter(n);
  }
  HelpKeyCheck();
  DrawCounter();
}
