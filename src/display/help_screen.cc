// The help box over rows 3-22, columns 1-39, with three example words
// whose tiles show the scoring colours of the palette in use.
#include "control/state.h"
#include "display/console/cp437.h"
#include "display/display.h"

namespace {

const char* const kBoxLines[20] = {
    " ╒════════════════════════════════════╕",
    " │ Guess the ZenKAPur in six tries.   │",
    " │                                    │",
    " │ After each guess, the color of the │",
    " │ tiles will change to show how close│",
    " │ your guess was to the word.        │",
    " │                                    │",
    " │  -                                 │",
    " │ |                                  │",
    " │  -                                 │",
    " │ 'W' is in the right spot           │",
    " │  -                                 │",
    " │ |                                  │",
    " │  -                                 │",
    " │ 'D' is in the word in another spot │",
    " │  -                                 │",
    " │ |                                  │",
    " │  -                                 │",
    " │ 'A' is not anywhere in the word    │",
    " ╘════════════════════════════════════╛",
};

struct Example {
  int top;         // screen row of the strip's top line
  const char* word;
  int tile;        // 0-4, the tile shown in a scoring colour
  int16_t PaletteRecord::*color;
};

const Example kExamples[3] = {
    {10, "WUMBO", 0, &PaletteRecord::ColorCorrect},
    {14, "RADIO", 2, &PaletteRecord::ColorPresent},
    {18, "GREAT", 3, &PaletteRecord::ColorAbsent},
};

void DrawStrip(int top, int col, std::string_view letters) {
  Text lines[3];
  for (const char letter : letters) {
    lines[0] += Cp437("╒═╕");
    lines[1] += Cp437("│") + letter + Cp437("│");
    lines[2] += Cp437("╘═╛");
  }
  for (int k = 0; k < 3; ++k) {
    MoveCursor(top + k, col);
    PutLine(lines[k]);
  }
}

}  // namespace

void ShowHelp() {
  SetColor(15);
  MoveCursor(3, 1);
  for (const char* line : kBoxLines) PutLine(Cp437(line));
  for (const Example& example : kExamples) {
    SetColor(Palette.ColorBlank);
    DrawStrip(example.top, 4, example.word);
    SetColor(Palette.*example.color);
    DrawStrip(example.top, 4 + 3 * example.tile, std::string_view(example.word + example.tile, 1));
  }
}
