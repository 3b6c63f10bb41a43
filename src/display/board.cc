// The play screen. Board tiles: rows 5-22, columns 4-18, three by three
// cells each, with row numbers in columns 2-3; the letter panel in columns
// 21-38 from row 5, six letters a line; the counter box on rows 20-22.
#include <string_view>

#include "control/state/state.h"
#include "display/console/console.h"
#include "display/console/cp437.h"
#include "display/display.h"

namespace {

// As written; Cp437 makes the screen's bytes of them where they are drawn.
constexpr std::string_view kTileTop = "╒═╕";
constexpr std::string_view kTileSide = "│";
constexpr std::string_view kTileBottom = "╘═╛";
constexpr std::string_view kCounterTop = "╒════════════════╕";
constexpr std::string_view kCounterLeft = "│   Guess";
constexpr std::string_view kCounterRight = "/6    │";
constexpr std::string_view kCounterBottom = "╘════════════════╛";

// A blank and one digit, so n must be 0 to 9. ShownCounter relies on the width of two cells.
Text NumberText(int n) { return Text(" ") + static_cast<char>('0' + n); }

// Rows below the one in play and places not yet filled are blank. Both r and c count from 1: with
// "CRA" in the row, c = 3 gives A and c = 4 a blank.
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

// kCounterLine is the box's middle line, so the frame takes the rows directly above and below it.
void DrawCounter() {
  SetColor(7);
  MoveCursor(kCounterLine.row - 1, kCounterLine.col);
  PutLine(Cp437(kCounterTop));
  MoveCursor(kCounterLine.row, kCounterLine.col);
  PutText(Cp437(kCounterLeft));
  PutText(NumberText(GameState.Row));
  PutLine(Cp437(kCounterRight));
  MoveCursor(kCounterLine.row + 1, kCounterLine.col);
  PutLine(Cp437(kCounterBottom));
}

}  // namespace

void DrawTile(int top, int col, char letter, int color) {
  SetColor(color);
  MoveCursor(top, col);
  PutText(Cp437(kTileTop));
  MoveCursor(top + 1, col);
  PutText(Cp437(kTileSide));
  PutText(Text(1, letter));
  PutText(Cp437(kTileSide));
  MoveCursor(top + 2, col);
  PutText(Cp437(kTileBottom));
}

// The letter is the middle of its three by three cells, so a letter at row 6, column 5 has its
// tile's corner at row 5, column 4.
void DrawTile(CellPlace letter, char ch, int color) { DrawTile(letter.row - 1, letter.col - 1, ch, color); }

// The same number can mean different things: 2 is correct in kColorPalette but absent in
// kMonoPalette. The palette passed must therefore be the one the tile was drawn with.
TileMeaning MeaningOf(int color, const PaletteRecord& palette) {
  return color == palette.ColorCorrect   ? TileMeaning::kCorrect
         : color == palette.ColorPresent ? TileMeaning::kPresent
         : color == palette.ColorAbsent  ? TileMeaning::kAbsent
                                         : TileMeaning::kNone;
}

namespace {

}  // namespace

// The text must already be code page 437, one byte a cell. Places count from 1 and grid cells from
// 0; colours are not compared. The row is not checked, so it must lie on the grid.
bool ShowsAt(const ScreenGrid& grid, CellPlace place, std::string_view text) {
  // Text may end exactly in the last column; one cell more would read past the row.
  if (place.col - 1 + text.size() > kScreenCols) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (grid.cells[place.row - 1][place.col - 1 + i].ch != static_cast<uint8_t>(text[i])) return false;
  return true;
}

// Gives the number in the counter box, or 0 unless the middle line stands there whole.
int ShownCounter(const ScreenGrid& grid) {
  const int row = kCounterLine.row;
  const int col = kCounterLine.col;
  const Text left = Cp437(kCounterLeft);
  if (!ShowsAt(grid, {row, col}, left)) return 0;
  // The size is taken after conversion, where it equals the cells: 9 for the left part, against 11
  // bytes in UTF-8. The number is then at col + 9 and the right part at col + 11.
  const int at = col + static_cast<int>(left.size());
  const Text right = Cp437(kCounterRight);
  for (int n = 1; n <= 6; ++n)
    if (ShowsAt(grid, {row, at}, NumberText(n)) && ShowsAt(grid, {row, at + 2}, right))
      return n;
  return 0;
}

bool PanelShown(const ScreenGrid& grid) {
  // Cut after conversion, since in UTF-8 the corner alone takes three bytes.
  const Text corner = Cp437(kTileTop).substr(0, 1);
  for (int n = 0; n < 26; ++n) {
    const CellPlace letter = PanelLetterCell(n);
    if (!ShowsAt(grid, letter, Text(1, static_cast<char>('A' + n))) ||
        !ShowsAt(grid, {letter.row - 1, letter.col - 1}, corner))
      return false;
  }
  return true;
}

// Each help key check comes before a piece that sets its own colour and cursor, so a help screen
// shown and cleared in between cannot misplace what is still to be drawn.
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
