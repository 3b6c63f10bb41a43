// The floor the benchmark measures the game against: the plainest
// full-screen ncursesw program that does what the game does on a terminal.
// It takes the same modes and colours, draws one 40 x 25 screen of box
// glyphs and colours in the middle of the terminal, then waits for keys in a
// blocking read. A letter shows in the cell where the game shows the first
// letter of a guess, Backspace blanks it, Ctrl+C ends.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>

#include "display/console/pc_colors.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 40;
constexpr int kEchoRow = 5;  // in the 40 x 25 area, from 0
constexpr int kEchoCol = 4;
constexpr int kCtrlC = 3;

int gTop = 0;
int gLeft = 0;

void Put(int row, int col, wchar_t glyph, int color) {
  const wchar_t text[2] = {glyph, L'\0'};
  cchar_t cell;
  setcchar(&cell, text, A_NORMAL, static_cast<short>(color + 1), nullptr);
  mvadd_wch(gTop + row, gLeft + col, &cell);
}

void PutText(int row, int col, const wchar_t* text, int color) {
  for (; *text != L'\0'; ++text, ++col) Put(row, col, *text, color);
}

// Three rows of a tile with `letter` in the middle.
void Tile(int row, int col, wchar_t letter, int color) {
  PutText(row, col, L"╒═╕", color);
  Put(row + 1, col, L'│', color);
  Put(row + 1, col + 1, letter, color);
  Put(row + 1, col + 2, L'│', color);
  PutText(row + 2, col, L"╘═╛", color);
}

// Every one of the 1,000 cells, as busy as the game's board: six rows of
// five tiles, the alphabet in tiles of several colours, a box and lines of
// text.
void DrawScreen() {
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) Put(row, col, L' ', 7);
  PutText(1, 14, L"REFERENCE", 10);
  for (int r = 0; r < 6; ++r) {
    Put(3 * r + 5, 2, static_cast<wchar_t>(L'1' + r), 7);
    for (int c = 0; c < 5; ++c) Tile(3 * r + 4, 3 + 3 * c, L' ', 15);
  }
  for (int n = 0; n < 26; ++n)
    Tile(4 + 3 * (n / 6), 20 + 3 * (n % 6), static_cast<wchar_t>(L'A' + n), 8 + n % 8);
  PutText(19, 20, L"╒════════════════╕", 7);
  PutText(20, 20, L"│   Letters: 0   │", 7);
  PutText(21, 20, L"╘════════════════╛", 7);
  PutText(23, 2, L"Type letters; Ctrl+C ends", 7);
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  curs_set(0);
  start_color();
  use_default_colors();
  // The game's fixed entries where there are 256 colours, so that both
  // write the same colour sequences.
  const bool table = COLORS >= 256;
  const short black = table ? kNearest256[0] : COLOR_BLACK;
  static constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int c = 0; c < 16; ++c) {
    short fg = static_cast<short>(kAnsi[c & 7] + (c >= 8 && COLORS >= 16 ? 8 : 0));
    if (table) fg = kNearest256[c];
    if (c == 0) fg = black;
    init_pair(static_cast<short>(c + 1), fg, black);
  }
  gTop = LINES > kRows ? (LINES - kRows) / 2 : 0;
  gLeft = COLS > kCols ? (COLS - kCols) / 2 : 0;
  DrawScreen();
  refresh();

  for (;;) {
    int key = getch();
    if (key == ERR || key == kCtrlC) break;
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if (key >= 'A' && key <= 'Z') {
      Put(kEchoRow, kEchoCol, static_cast<wchar_t>(key), 15);
      refresh();
    } else if (key == KEY_BACKSPACE || key == 127 || key == 8) {
      Put(kEchoRow, kEchoCol, L' ', 15);
      refresh();
    }
  }
  endwin();
  return 0;
}
