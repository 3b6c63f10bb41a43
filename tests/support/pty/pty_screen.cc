// Reading the screen back: the terminal's properties as libvterm reports
// them, and its cells as the tests see them.
#include <algorithm>
#include <climits>

#include "support/pty/pty_session.h"
#include "text/text.h"

// Bits 8 (bright) and 2 (green) stay, 1 moves to 4 and 4 to 1: ANSI 9 becomes 8 | 4 = 12.
int PcFromAnsi(int ansi) { return (ansi & 8) | (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

int PtySession::OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtySession*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) {
    self->alt_screen_ = val->boolean != 0;
    // Once set this stays set, so a test can tell that the alternate screen was used after the
    // program has left it.
    self->alt_screen_ever_ |= self->alt_screen_;
  } else if (prop == VTERM_PROP_CURSORVISIBLE) {
    self->cursor_visible_ = val->boolean != 0;
  }
  return 1;
}

// What the terminal answers to a query goes back to the program, as a real
// terminal's would.
void PtySession::OnTermOutput(const char* bytes, size_t len, void* user) {
  static_cast<PtySession*>(user)->to_terminal_.append(bytes, len);
}

// The colour is taken by value because the conversion to RGB below rewrites it.
int PtySession::ColorOf(VTermColor color, bool bold) const {
  // This returns before the bold step, so bold text in the default colour still reads as -1.
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  int ansi = -1;
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) {
    ansi = color.indexed.idx;
  } else {
    // 256-colour and direct colours: the nearest of the PC's 16, in ANSI order.
    static constexpr int kPc[16][3] = {
        {0, 0, 0},     {170, 0, 0},    {0, 170, 0},     {170, 85, 0},
        {0, 0, 170},   {170, 0, 170},  {0, 170, 170},   {170, 170, 170},
        {85, 85, 85},  {255, 85, 85},  {85, 255, 85},   {255, 255, 85},
        {85, 85, 255}, {255, 85, 255}, {85, 255, 255},  {255, 255, 255}};
    vterm_screen_convert_color_to_rgb(screen_, &color);
    int best = INT_MAX;
    for (int i = 0; i < 16; ++i) {
      const int dr = kPc[i][0] - color.rgb.red, dg = kPc[i][1] - color.rgb.green,
                db = kPc[i][2] - color.rgb.blue;
      const int d = dr * dr + dg * dg + db * db;
      // The smallest squared distance wins, and the lower index on a tie. Direct colour (255, 0,
      // 0) is 7225 from entry 1 and 14450 from entry 9, so it becomes ANSI 1, PC 4; in bold, ANSI
      // 9, PC 12.
      if (d < best) {
        best = d;
        ansi = i;
      }
    }
  }
  // An 8-colour terminal shows the bright half as bold.
  if (bold && ansi < 8) ansi += 8;
  return PcFromAnsi(ansi);
}

// A position off the screen gives the default cell, a blank in default colours, so callers need no
// range check.
TermCell PtySession::Cell(int row, int col) const {
  TermCell out;
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return out;
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return out;
  if (cell.chars[0] == static_cast<uint32_t>(-1)) {
    // Empty text here makes a wide character count once when a row's cells are joined.
    out.ch.clear();  // the right half of a wide character
  } else if (cell.chars[0] != 0) {
    out.ch.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      AppendUtf8(out.ch, cell.chars[i]);
  }
  out.bold = cell.attrs.bold;
  out.fg = ColorOf(cell.fg, cell.attrs.bold);
  out.bg = ColorOf(cell.bg, false);
  // The swap follows the bold step, so a brightened foreground becomes the background. Where both
  // are default, both stay -1 and the reversal does not show.
  if (cell.attrs.reverse) std::swap(out.fg, out.bg);
  return out;
}

std::string PtySession::RowText(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) text += Cell(row, col).ch;
  return text;
}

// Searches row by row from the top, so text that wraps onto the next row is not found.
std::optional<TermPos> PtySession::Find(std::string_view text) const {
  for (int row = 0; row < rows_; ++row) {
    std::string line;
    // The byte offset at which each column's text begins, since a cell may hold several bytes or
    // none.
    std::vector<size_t> starts;
    for (int col = 0; col < cols_; ++col) {
      starts.push_back(line.size());
      line += Cell(row, col).ch;
    }
    const size_t at = line.find(text);
    if (at == std::string::npos) continue;
    // Takes the last column that starts at or before the match. After a three-byte wide character
    // the starts are 0, 3, 3; a match at byte 3 gives column 2, not the empty right half at column
    // 1.
    const auto col = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
    return TermPos{row, static_cast<int>(col)};
  }
  return std::nullopt;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) text += RowText(row) + "\n";
  return text;
}
