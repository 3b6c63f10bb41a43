// What a screen of the game shows, in words rather than cells: read back
// from the grid with the constants that draw it, so that a page that says
// the screen to a player who cannot see it follows any change of wording
// or place.
#pragma once

#include "control/state/state.h"
#include "display/console/device.h"
#include "display/display.h"
#include "text/text.h"

// A tile's letter, 0 where the tile holds none, and what its colour means.
struct ShownTile {
  char letter = 0;
  TileMeaning meaning = TileMeaning::kNone;
  int color = 7;
};

enum class ShownPrompt { kNone, kGiveUp, kPlayAgain };

struct ShownScreen {
  bool help = false;  // the help box, over whatever is under it
  int counter = 0;    // ShownCounter: the row in play, 0 without the board
  ShownTile board[6][5];
  bool panel = false;  // PanelShown
  ShownTile letters[26];
  ShownPrompt prompt = ShownPrompt::kNone;
  // The message line and the line below it, each without its outer blanks,
  // joined by one, UTF-8.
  Text message;
};

ShownScreen ReadShown(const ScreenGrid& grid, const PaletteRecord& palette);
