// The floor the browser bench measures the page against: the least an
// emscripten page does to show the game's screen, 40 x 25 cells of 16 x 16
// pixels on a 640 x 400 canvas, each a glyph and a colour, drawn once as
// soon as the program runs. No font file, no bank, no modules: what is left
// is the loading of a program and one put on the canvas.
#include <emscripten.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kCols = 40;
constexpr int kRows = 25;
constexpr int kCell = 16;
constexpr int kWidth = kCols * kCell;
constexpr int kHeight = kRows * kCell;

// The page's one put, with a dirty rectangle as the game's paints have.
EM_JS(void, PutScreen, (const uint8_t* rgba, int width, int height), {
  const canvas = document.getElementById('screen');
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0, 0, 0, width, height);
});

}  // namespace

int main() {
  std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const unsigned glyph = static_cast<unsigned>(row * kCols + col) * 2654435761u;
      const uint8_t color[3] = {static_cast<uint8_t>(glyph >> 24), static_cast<uint8_t>(glyph >> 16),
                                static_cast<uint8_t>(glyph >> 8)};
      for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
          const bool lit = (glyph >> ((y / 2 * 8 + x / 2) % 32)) & 1;
          uint8_t* pixel = &rgba[(static_cast<size_t>(row * kCell + y) * kWidth + col * kCell + x) * 4];
          for (int c = 0; c < 3; ++c) pixel[c] = lit ? color[c] : 0;
          pixel[3] = 255;
        }
      }
    }
  }
  PutScreen(rgba.data(), kWidth, kHeight);
  return 0;
}
