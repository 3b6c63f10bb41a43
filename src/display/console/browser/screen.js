// The canvas: the cells the program hands over, painted in the VGA font and
// the PC's colours, and kept, so that a screen that is not the game's can
// be read as text (and the tests' view), never from pixels.

// The PC's own 16 text colours, as CSS colours too.
export const kRgb = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
export const Css = (color) => `#${kRgb[color & 15].toString(16).padStart(6, '0')}`;

const kCellWidth = 16;  // 8 dots, each doubled as in 40-column mode
const kCellHeight = 16;
const kBlank = 32;
const kGrey = 7;
// As ImageData pixels, little-endian RGBA.
const kPixel = kRgb.map((c) => (0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | c >> 16) >>> 0);

export const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');

// The screen's size, the key buffer's and the record's key in local
// storage, as the program says (zenkapur_layout); the size is the canvas's
// until then.
export let layout = { cols: canvas.width / kCellWidth, rows: canvas.height / kCellHeight, keyBytes: 0 };
let image = null, pixels = null;
// What the canvas shows, cell by cell, row by row from the top left.
let bytes = null, colors = null;
let font = null;    // 16 bytes a glyph, in code page 437 order
let glyphs = null;  // the Unicode character of each byte's glyph

function Size() {
  canvas.width = layout.cols * kCellWidth;
  canvas.height = layout.rows * kCellHeight;
  image = context.createImageData(canvas.width, canvas.height);
  pixels = new Uint32Array(image.data.buffer);
  bytes = new Uint8Array(layout.rows * layout.cols).fill(kBlank);
  colors = new Uint8Array(layout.rows * layout.cols).fill(kGrey);
}
Size();

export function UseFont(fontBytes) { font = fontBytes; }

// Once, from the first instance of the program.
export function Learn(module) {
  if (glyphs) return;
  glyphs = Array.from(module.UTF8ToString(module._zenkapur_glyphs()));
  const told = JSON.parse(module.UTF8ToString(module._zenkapur_layout()));
  const resize = told.cols !== layout.cols || told.rows !== layout.rows;
  layout = told;
  if (resize) Size();
}

export const Ready = () => glyphs !== null;

// `blank`: its pixels are black already, as after a clear.
function PaintCell(index, byte, color, blank) {
  const fg = kPixel[color & 15];
  const bg = kPixel[0];
  const width = canvas.width;
  let at = Math.floor(index / layout.cols) * kCellHeight * width + (index % layout.cols) * kCellWidth;
  for (let y = 0; y < kCellHeight; ++y, at += width) {
    const bits = font[byte * kCellHeight + y];
    if (bits === 0) {  // most rows of most cells
      if (!blank) pixels.fill(bg, at, at + kCellWidth);
      continue;
    }
    for (let x = 0; x < 8; ++x) {
      const pixel = bits & (0x80 >> x) ? fg : bg;
      pixels[at + 2 * x] = pixel;
      pixels[at + 2 * x + 1] = pixel;
    }
  }
}

// Four bytes a cell: index (low, high), byte, colour, after the whole
// canvas blank where `clear` says so. Only the rectangle around what
// changed is put on the canvas.
export function Paint(changes, clear) {
  const cols = layout.cols;
  let top = layout.rows, bottom = -1, left = cols, right = -1;
  if (clear) {
    Blank(false);
    top = left = 0;
    bottom = layout.rows - 1;
    right = cols - 1;
  }
  for (let i = 0; i < changes.length; i += 4) {
    const index = changes[i] | changes[i + 1] << 8;
    bytes[index] = changes[i + 2];
    colors[index] = changes[i + 3];
    PaintCell(index, bytes[index], colors[index], clear);
    if (clear) continue;  // the whole canvas is put
    const row = Math.floor(index / cols), col = index % cols;
    top = Math.min(top, row);
    bottom = Math.max(bottom, row);
    left = Math.min(left, col);
    right = Math.max(right, col);
  }
  if (bottom < 0) return;
  context.putImageData(image, 0, 0, left * kCellWidth, top * kCellHeight,
                       (right - left + 1) * kCellWidth, (bottom - top + 1) * kCellHeight);
}

export function Blank(put = true) {
  bytes.fill(kBlank);
  colors.fill(kGrey);
  pixels.fill(kPixel[0]);
  if (put) context.putImageData(image, 0, 0);
}

// 1-based, as the program counts.
export function RowText(row, from = 1, to = layout.cols) {
  let text = '';
  for (let col = from; col <= to; ++col) text += glyphs[bytes[(row - 1) * layout.cols + col - 1]];
  return text;
}

// The cell under a point of the canvas's box, 1-based.
export function CellUnder(clientX, clientY) {
  const box = canvas.getBoundingClientRect();
  return [Math.floor((clientY - box.top) / box.height * layout.rows) + 1,
          Math.floor((clientX - box.left) / box.width * layout.cols) + 1];
}

// The tests' read-only view.
export const View = {
  screen() {
    if (!glyphs) return null;
    return Array.from({ length: layout.rows }, (_, r) => RowText(r + 1));
  },
  colors() {
    return Array.from({ length: layout.rows },
                      (_, r) => Array.from(colors.subarray(r * layout.cols, (r + 1) * layout.cols)));
  },
};
