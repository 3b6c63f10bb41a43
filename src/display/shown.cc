/*
 * Turns a drawn grid of cells back into what it says: letters with the meaning of their colours,
 * the panels, the open prompt and the message as text. ReadShown is the one way in and keeps no
 * state. It needs the palette the grid was drawn with, since a colour gets its meaning only
 * through that palette.
 */
#include "display/shown.h"

#include <string_view>

#include "display/console/cp437.h"

namespace {

char LetterAt(const ScreenGrid& grid, CellPlace place) {
  const uint8_t ch = grid.cells[place.row - 1][place.col - 1].ch;
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch) : 0;
}

ShownTile TileAt(const ScreenGrid& grid, CellPlace place, const PaletteRecord& palette) {
  const ScreenCell& cell = grid.cells[place.row - 1][place.col - 1];
  return {LetterAt(grid, place), MeaningOf(cell.color, palette), cell.color};
}

Text RowText(const ScreenGrid& grid, int row) {
  Text text;
  for (const ScreenCell& cell : grid.cells[row - 1]) text += static_cast<char>(cell.ch);
  return text;
}

}  // namespace

ShownScreen ReadShown(const ScreenGrid& grid, const PaletteRecord& palette) {
  ShownScreen shown;
  shown.help = HelpShown(grid);
  shown.counter = ShownCounter(grid);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 5; ++c) shown.board[r - 1][c - 1] = TileAt(grid, BoardLetterCell(r, c), palette);
  shown.panel = PanelShown(grid);
  for (int n = 0; n < 26; ++n) shown.letters[n] = TileAt(grid, PanelLetterCell(n), palette);
  // Tested before the give-up prompt, so it wins if the grid holds both.
  if (ShowsAt(grid, {kMessageLine.row + 1, 1}, kPlayAgainPrompt))
    shown.prompt = ShownPrompt::kPlayAgain;
  else if (ShowsAt(grid, kMessageLine, kGiveUpPrompt))
    shown.prompt = ShownPrompt::kGiveUp;
  // A blank row is skipped, so it adds no stray space to the message.
  for (int row : {kMessageLine.row, kMessageLine.row + 1}) {
    const Text line = Trimmed(RowText(grid, row));
    if (line.empty()) continue;
    shown.message += (shown.message.empty() ? "" : " ") + Cp437ToUtf8(line);
  }
  return shown;
}
