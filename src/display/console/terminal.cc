#include "display/console/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "display/console/cp437.h"
#include "display/console/glyphs.h"
#include "display/console/terminal_signals.h"

namespace {

int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

}  // namespace

TerminalDevice::TerminalDevice() = default;

TerminalDevice::~TerminalDevice() { Close(); }

bool TerminalDevice::Redirected() {
  return !IsTerminal(STDIN_FILENO) || !IsTerminal(STDOUT_FILENO);
}

bool TerminalDevice::Open() {
  if (open_) return true;
  if (Redirected()) {
    LeaveFailureReason(IsTerminal(STDIN_FILENO) ? "standard output is not a terminal"
                                                : "standard input is not a terminal");
    return false;
  }
  const char* term = std::getenv("TERM");
  const TerminalTraits traits = ReadTerminalTraits(term);
  if (!ShowsColorText(traits)) {
    LeaveFailureReason(NoColorTextReason(term, traits));
    return false;
  }
  LeaveFailureReason(std::string("TERM=") + term + ": the terminal could not be set up");

  struct termios found;
  if (tcgetattr(STDIN_FILENO, &found) != 0) return false;
  EnsureLocale();
  utf8_ = LocaleIsUtf8();
  decoder_ = MakeKeyDecoder(traits, utf8_);
  decoder_set_ = true;
  KeepFoundModes(found, traits.restore);
  // Ours before newterm, which installs its own only where it finds none.
  if (!CatchSignals(true)) {
    Close();
    return false;
  }

  screen_ = newterm(term, stdout, stdin);
  if (screen_ == nullptr) {
    Close();
    return false;
  }
  set_term(screen_);
  open_ = true;
  LeaveFailureReason("");
  raw();
  noecho();
  nonl();
  typeahead(-1);
  leaveok(stdscr, TRUE);
  curs_set(0);
  // Every byte as typed: no echo, no CR translation, no stripped eighth bit.
  struct termios keys;
  if (tcgetattr(STDIN_FILENO, &keys) == 0) {
    keys.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    def_prog_mode();
  }
  SetUpColors(traits);
  SetUpGlyphs(utf8_);
  shown_valid_ = false;
  too_small_ = false;
  top_ = left_ = -1;
  Repaint();
  return true;
}

// The entries of the 256-colour table nearest to the PC's own colours (by
// RGB distance), from the 6 x 6 x 6 cube and the grey ramp only: entries
// 0-15 are what the theme makes of them.
constexpr short kNearest256[16] = {16,  19,  34,  37,  124, 127, 130, 248,
                                   240, 63,  83,  87,  203, 207, 227, 231};

void TerminalDevice::SetUpColors(const TerminalTraits& traits) {
  start_color();
  // Outside the 40 x 25 area the terminal keeps its own colours.
  use_default_colors();
  static constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  const bool table = COLORS >= 256 && COLOR_PAIRS >= 17;
  const bool sixteen = !table && COLORS >= 16 && COLOR_PAIRS >= 17 && traits.colors >= 16;
  const short black = table ? kNearest256[0] : COLOR_BLACK;
  for (int c = 0; c < 16; ++c) {
    short fg = kAnsi[c & 7];
    attr_t attr = A_NORMAL;
    if (table) {
      fg = kNearest256[c];
    } else if (sixteen) {
      if (c >= 8) fg = static_cast<short>(fg + 8);
    } else if (c == 8) {
      // Bold black is black on black wherever bold does not brighten. Dim
      // white looks dark grey; where dim cannot go with colour (the Linux
      // console, rxvt), bold blue, which those brighten.
      if (traits.dim) {
        fg = COLOR_WHITE;
        attr = A_DIM;
      } else {
        fg = COLOR_BLUE;
        attr = A_BOLD;
      }
    } else if (c > 8) {
      attr = A_BOLD;
    }
    pair_[c] = static_cast<short>(table || sixteen ? c + 1 : fg + 1);
    attr_[c] = static_cast<unsigned>(attr);
    init_pair(pair_[c], fg, black);
  }
}

// The one shutdown path, whatever the ending (a normal end, a failed Open, a
// hangup, a signal): back to the modes found, our handlers gone. Then a
// request to end that came meanwhile is carried out.
void TerminalDevice::Close() {
  if (open_) {
    open_ = false;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }
  RestoreFoundModes(TCSADRAIN);
  outside_read_ = false;
  ReleaseSignals();
  EndIfAsked();
}

// ---- Output.

void TerminalDevice::DrawCell(int row, int col, ScreenCell cell) {
  const int color = cell.color & 15;
  const attr_t attr = static_cast<attr_t>(attr_[color]);
  const int y = top_ + row;
  const int x = left_ + col;
  if (utf8_) {
    const wchar_t text[2] = {WideGlyph(cell.ch), L'\0'};
    cchar_t shown;
    setcchar(&shown, text, attr, pair_[color], nullptr);
    mvadd_wch(y, x, &shown);
  } else {
    mvaddch(y, x, NarrowGlyph(cell.ch) | attr | COLOR_PAIR(pair_[color]));
  }
}

// A 24-row window shows rows 1-24 alone, which is all of the screen while
// row 25 holds nothing to see: nothing the game draws reaches it.
int TerminalDevice::RowsNeeded() const {
  for (const ScreenCell& cell : grid_[kScreenRows - 1])
    if (cell.ch != ' ' && cell.ch != 0 && cell.ch != 255) return kScreenRows;
  return kScreenRows - 1;
}

// The size needed and the size now, each on a line of its own, so that it
// fits a window of 14 columns.
void TerminalDevice::DrawNotice(int rows_needed) {
  const std::string lines[2] = {
      std::to_string(kScreenCols) + " x " + std::to_string(rows_needed) + " needed",
      std::to_string(COLS) + " x " + std::to_string(LINES) + " now"};
  erase();
  const int top = LINES > 2 ? (LINES - 2) / 2 : 0;
  for (int i = 0; i < 2 && top + i < LINES; ++i) {
    const int len = static_cast<int>(lines[i].size());
    const int x = COLS > len ? (COLS - len) / 2 : 0;
    mvaddnstr(top + i, x, lines[i].c_str(), COLS - x);
  }
  refresh();
}

void TerminalDevice::Draw() {
  const int needed = RowsNeeded();
  if (LINES < needed || COLS < kScreenCols) {
    if (too_small_ && notice_rows_ == needed) return;
    too_small_ = true;
    notice_rows_ = needed;
    shown_valid_ = false;
    DrawNotice(needed);
    return;
  }
  const int rows = std::min(LINES, int{kScreenRows});
  const int top = (LINES - rows) / 2;
  const int left = (COLS - kScreenCols) / 2;
  if (too_small_ || top != top_ || left != left_ || rows != rows_) {
    too_small_ = false;
    shown_valid_ = false;
    top_ = top;
    left_ = left;
    rows_ = rows;
  }
  bool changed = false;
  if (!shown_valid_) {
    erase();
    changed = true;
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const ScreenCell cell = grid_[r][c];
      if (shown_valid_ && shown_[r][c] == cell) continue;
      DrawCell(r, c, cell);
      shown_[r][c] = cell;
      changed = true;
    }
  }
  shown_valid_ = true;
  if (changed) refresh();
}

// Everything again, at the terminal's present size.
void TerminalDevice::Repaint() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resize_term(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);
  shown_valid_ = false;
  too_small_ = false;
  Draw();
}

void TerminalDevice::Present(const ScreenGrid& grid) {
  std::memcpy(grid_, grid.cells, sizeof grid_);
  if (open_) Draw();
}

void TerminalDevice::WritePlain(std::string_view text, bool line_end) {
  std::string out;
  if (IsTerminal(STDOUT_FILENO)) {
    EnsureLocale();
    if (LocaleIsUtf8()) {
      out = Cp437ToUtf8(text);
    } else {
      for (const char ch : text) out += StandIn(static_cast<uint8_t>(ch));
    }
    if (line_end) out += '\n';
  } else {
    out = text;
    if (line_end) out += "\r\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

double TerminalDevice::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

// ---- Input.

void TerminalDevice::ReadKeys(int timeout_ms, std::vector<Text>& presses) {
  if (open_)
    ReadLoop(timeout_ms, presses);
  else
    ReadOutsideFullScreen(timeout_ms, presses);
}

// The failure report waits for a key on a terminal in its ordinary mode:
// keys without echo for the length of the read only.
void TerminalDevice::ReadOutsideFullScreen(int timeout_ms, std::vector<Text>& presses) {
  struct termios found;
  if (!IsTerminal(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &found) != 0) {
    // Nothing to read from: the wait alone.
    if (timeout_ms != 0) poll(nullptr, 0, timeout_ms);
    return;
  }
  if (!decoder_set_) {
    EnsureLocale();
    const char* term = std::getenv("TERM");
    decoder_ = KeyDecoder(TermFamilyOf(term ? term : "", ""), LocaleIsUtf8());
    decoder_set_ = true;
  }
  KeepFoundModes(found, "");
  if (!CatchSignals(false)) {
    Close();
    return;
  }
  outside_read_ = true;
  struct termios keys = found;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  ReadLoop(timeout_ms, presses);
  EndOutsideRead();
}

void TerminalDevice::EndOutsideRead() {
  // Not TCSADRAIN's wait, and not TCSAFLUSH, which would drop typed keys.
  RestoreFoundModes(TCSANOW);
  outside_read_ = false;
  ReleaseSignals();
  EndIfAsked();
}

// Waits for bytes, a signal or the end of timeout_ms (none when negative),
// whichever is first, and decodes what came. An incomplete escape sequence
// is flushed only after a wait that saw no byte for its whole delay: bytes
// already waiting when we come back late still belong to it.
void TerminalDevice::ReadLoop(int timeout_ms, std::vector<Text>& presses) {
  const size_t before = presses.size();
  const bool forever = timeout_ms < 0;
  const int64_t start = MonotonicMs();
  for (bool first = true;; first = false) {
    if (ServeSignals()) return;
    const int64_t now = MonotonicMs();
    const int64_t left = timeout_ms - (now - start);
    if (!first && !forever && left <= 0) return;
    int wait = forever ? -1 : left > 0 ? static_cast<int>(left) : 0;
    const int escape = decoder_.MsToExpiry(now);
    if (escape >= 0 && (wait < 0 || escape < wait)) wait = escape;

    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, wait);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      Hangup();
    }
    if (fds[1].revents & POLLIN) DrainSignalWake();
    bool input = false;
    if (fds[0].revents & POLLIN) {
      char buf[512];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), MonotonicMs(), presses);
        input = true;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        Hangup();
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      Hangup();
    }
    if (!input) decoder_.Expire(MonotonicMs(), presses);
    if (presses.size() > before) return;
  }
}

// The terminal is gone (closed window, killed pane): what can be restored
// is, and the process ends as a hangup would end it.
void TerminalDevice::Hangup() {
  Close();
  DieBy(SIGHUP);
}

// Acts on the signals that came; true when there were any.
bool TerminalDevice::ServeSignals() {
  if (!SignalsPending()) return false;
  const SignalsSeen seen = TakeSignals();
  if (seen.end) {
    Close();
    DieBy(seen.end);
  }
  if (!open_) return true;
  if (seen.suspend) {
    Suspend();
  } else if (seen.resume) {
    // Stopped by a signal we cannot catch: the shell may have set its own
    // modes meanwhile.
    reset_prog_mode();
  }
  Repaint();
  return true;
}

// Gives the terminal back, stops, and takes the full screen again once
// continued.
void TerminalDevice::Suspend() {
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &FoundModes());
  StopHere();
  reset_prog_mode();
}
