// The help box over rows 3-22, columns 1-39, with three example words
// whose tiles show the scoring colours of the palette in use.
#include <iterator>
#include <string_view>

#include "control/state/state.h"
#include "display/console/console.h"
#include "display/console/cp437.h"
#include "display/display.h"

namespace {

constexpr int kBoxTop = 3;
constexpr int kBoxInner = 36;  // columns 3-38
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

// The word's tiles from column 4, all in the blank colour but one.
void DrawExample(const Example& example) {
  for (int k = 0; k < 5; ++k) DrawTile(example.top, 4 + 3 * k, example.word[k], Palette.ColorBlank);
  DrawTile(example.top, 4 + 3 * example.tile, example.word[example.tile], Palette.*example.color);
}

}  // namespace

bool HelpShown(const ScreenGrid& grid) {
  // The line that says what the game is, on its row.
  return ShowsAt(grid, {kBoxTop + 1, 1}, Cp437(kBoxLines[1]));
}

std::vector<Text> HelpWords() {
  std::vector<Text> words;
  // The lines inside the frame's top and bottom.
  for (int i = 1; i + 1 < static_cast<int>(std::size(kBoxLines)); ++i) {
    const int row = kBoxTop + i;
    bool covered = false;
    for (const Example& example : kExamples)
      covered = covered || (row >= example.top && row < example.top + 3);
    // Between the frame's " │" (four bytes of UTF-8) and its "│".
    const Text line = Trimmed(std::string_view(kBoxLines[i]).substr(4, kBoxInner));
    if (covered || line.empty()) continue;
    words.push_back(line);
  }
  return words;
}

std::vector<HelpExampleWord> HelpExampleWords() {
  std::vector<HelpExampleWord> words;
  for (const Example& example : kExamples)
    words.push_back({example.word, example.tile,
                     example.color == &PaletteRecord::ColorCorrect   ? TileMeaning::kCorrect
                     : example.color == &PaletteRecord::ColorPresent ? TileMeaning::kPresent
                                                                     : TileMeaning::kAbsent});
  return words;
}

void ShowHelp() {
  SetColor(15);
  MoveCursor(kBoxTop, 1);
  for (const char* line : kBoxLines) PutLine(Cp437(line));
  for (const Example& example : kExamples) DrawExample(example);
  MoveCursor(21, 1);
}
