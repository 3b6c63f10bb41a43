#include "display/console/terminal/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "display/console/cp437.h"
#include "display/console/pc_colors.h"
#include "display/console/terminal/glyphs.h"
#include "display/console/terminal/terminal_output.h"
#include "display/console/terminal/terminal_signals.h"
#include "system/posix/posix_system.h"

namespace {

// How long a signal's ending waits for the terminal to take the last output.
constexpr int kEndGraceMs = 200;
// The keyboard's suspend character, which raw keys make an ordinary byte.
constexpr std::string_view kCtrlZ = "\x1a";

// Takes Ctrl+Z out of the keys from `from` on; true when there was one.
bool TakeCtrlZ(std::vector<Text>& presses, size_t from) {
  const auto gone = std::remove(presses.begin() + static_cast<std::ptrdiff_t>(from), presses.end(), kCtrlZ);
  if (gone == presses.end()) return false;
  presses.erase(gone, presses.end());
  return true;
}

// The terminal's size as ncurses is to know it; false, and 24 x 80, when the
// terminal does not tell.
bool ScreenSize(int& rows, int& cols) {
  struct winsize ws {};
  const bool told = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
  rows = told ? std::min<int>(ws.ws_row, kLargestSide) : 24;
  cols = told ? std::min<int>(ws.ws_col, kLargestSide) : 80;
  return told;
}

// Whether this much memory can still be had. ncurses does not survive every
// allocation that fails, so it starts only with room to spare: its three
// screens, and a megabyte for the rest.
bool RoomForScreens() {
  int rows, cols;
  ScreenSize(rows, cols);
  const size_t size = (size_t{1} << 20) + 3 * sizeof(cchar_t) * static_cast<size_t>(rows * cols);
  void* room = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, size);
  return true;
}

// Whether the system refused what Open needed: no descriptor left, or no
// memory. Asked while what Open holds is still held.
int SystemRefusal() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == EMFILE || errno == ENFILE ? errno : 0;
  close(fd);
  return RoomForScreens() ? 0 : ENOMEM;
}

// ncurses on a memory file, at the terminal's size as far as ncurses is to
// know it. Unable to ask the terminal, it takes its first size from LINES
// and COLUMNS, which hold it for the length of the call only.
struct screen* NewScreen(const char* term, FILE* out) {
  int rows, cols;
  ScreenSize(rows, cols);
  const std::pair<const char*, int> sizes[] = {{"LINES", rows}, {"COLUMNS", cols}};
  std::optional<std::string> kept[2];
  for (int i = 0; i < 2; ++i) {
    if (const char* value = std::getenv(sizes[i].first)) kept[i] = value;
    setenv(sizes[i].first, std::to_string(sizes[i].second).c_str(), 1);
  }
  use_env(TRUE);
  struct screen* screen;
  {
#ifdef __SANITIZE_ADDRESS__
    // Where the type is unknown, ncurses keeps what it set up for the
    // screen, and nothing can free it; the failure report follows.
    __lsan::ScopedDisabler ncurses_own;
#endif
    screen = newterm(term, out, stdin);
  }
  for (int i = 0; i < 2; ++i) {
    if (kept[i])
      setenv(sizes[i].first, kept[i]->c_str(), 1);
    else
      unsetenv(sizes[i].first);
  }
  return screen;
}

}  // namespace

TerminalDevice::TerminalDevice() = default;

TerminalDevice::~TerminalDevice() { Close(); }

// False with errno EMFILE, ENFILE or ENOMEM where the system refused what
// was needed, else with errno 0.
bool TerminalDevice::Open() {
  if (open_) return true;
  // A look at the keys before it has its handlers in place already, and
  // the modes found: the player's, not those of the look.
  const bool looking = outside_keys_;
  outside_keys_ = false;
  const bool redirected = !IsKeyboard(STDIN_FILENO) || !IsTerminal(STDOUT_FILENO);
  if (redirected || !RoomForScreens()) {
    if (redirected)
      LeaveFailureReason(IsKeyboard(STDIN_FILENO) ? "standard output is not a terminal"
                                                  : "standard input is not a terminal");
    else
      LeaveFailureReason(std::string("setting up the terminal: ") + std::strerror(ENOMEM));
    if (looking) EndOutsideRead();
    errno = redirected ? 0 : ENOMEM;
    return false;
  }
  const char* term = std::getenv("TERM");
  // ncurses draws straight on the terminal: it is to see none of an entry
  // that will be refused.
  TerminalTraits traits;
  if (!RoomForScreenFile()) {
    traits = ReadTerminalTraits(term);
    if (!ShowsColorText(traits)) {
      LeaveFailureReason(NoColorTextReason(term, traits));
      return Refuse();
    }
  }
  if (term == nullptr || *term == '\0') {
    LeaveFailureReason(NoColorTextReason(term, traits));
    return Refuse();
  }
  LeaveFailureReason(std::string("TERM=") + term + ": the terminal could not be set up");

  struct termios found;
  if (looking)
    found = FoundModes();
  else if (tcgetattr(STDIN_FILENO, &found) != 0)
    return Refuse();
  EnsureLocale();
  utf8_ = LocaleIsUtf8();
  // Ours before newterm, which installs its own only where it finds none.
  CatchSignals(true);
  if (!OpenOutput()) return Refuse();

  // The entry read once, by ncurses; what it says decides whether to go on.
  screen_ = NewScreen(term, drawn_);
  if (!traits.known) traits = screen_ != nullptr ? TraitsOfCurrentTerminal(term) : TerminalTraits{};
  if (!ShowsColorText(traits)) {
    // Unknown may also mean that its terminfo file could not be opened.
    LeaveFailureReason(NoColorTextReason(term, traits));
    return Refuse();
  }
  set_term(screen_);
  UseDecoder(MakeKeyDecoder(traits, utf8_));
  // Read by ncurses, its keys are still to be looked up: after the first
  // frame, which does not wait on them.
  keys_to_learn_ = traits.keys.empty();
  KeepFoundModes(found, traits.restore);
  KeepPlayersPalette();
  clear_at_end_ = traits.clear;
  open_ = true;
  nonl();
  typeahead(-1);
  leaveok(stdscr, TRUE);
  curs_set(0);
  // Every byte as typed: no echo, no CR translation, no stripped eighth
  // bit. ncurses, writing into a file, cannot set modes: this is all.
  keys_ = found;
  keys_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  keys_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT | PARMRK);
  // Every byte as ncurses wrote it: no tabs expanded over the cells they
  // pass, no capitals, no CR or LF turned into another.
  keys_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  keys_.c_cc[VMIN] = 1;
  keys_.c_cc[VTIME] = 0;
  if (!SetModes(keys_)) return Refuse();
  SetUpColors(traits);
  SetUpGlyphs(utf8_);
  if (!direct_) {
    // Until it has come back from an endwin, ncurses writes at every move
    // of the cursor, some forty times a frame. The round trip is made now,
    // unseen: what it writes, the full screen left and taken again, is
    // dropped, and each frame leaves in a write or two.
    const off_t before = DrawnEnd();
    endwin();
    refresh();
    DropDrawn(before);
  }
  // The first frame is the first screen the game presents: drawn now, it
  // would be a blank one that the next replaces at once.
  clearok(curscr, TRUE);
  viewport_.Forget();
  LeaveFailureReason("");
  return true;
}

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

void TerminalDevice::Close() {
  Shutdown(-1);
  EndIfAsked();
}

// Shuts down for a failed Open, first asking why while what it got is still
// held.
[[gnu::cold]] bool TerminalDevice::Refuse() {
  const int refusal = SystemRefusal();
  if (refusal != 0) LeaveFailureReason(std::string("setting up the terminal: ") + std::strerror(refusal));
  Shutdown(0);
  EndIfAsked();
  errno = refusal;
  return false;
}

// The one shutdown path, whatever the ending (a normal end, a failed Open, a
// hangup, a signal): the full screen undone, back to the modes found, our
// handlers gone. The terminal gets wait_ms (-1: as long as it takes, or
// until a request to end) to take the last output; else only the short
// text that undoes the full screen goes, as far as it takes it at once.
void TerminalDevice::Shutdown(int wait_ms) {
  if (open_) {
    open_ = false;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    Collect();
    pending_ += clear_at_end_;
  } else if (screen_ != nullptr) {
    // Refused: what it drew on the screen file never goes out.
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (!Send(wait_ms)) {
    pending_.clear();
    WriteRestoreText();
  }
  CloseOutput();
  RestoreFoundModes();
  held_ = false;
  outside_keys_ = false;
  ReleaseSignals();
}

[[noreturn]] void TerminalDevice::EndNow(int sig) {
  Shutdown(kEndGraceMs);
  DieBy(sig);
}

// ---- Output.

void TerminalDevice::PaintRun(const CellRun& run) {
  int x = run.x;
  for (const ScreenCell cell : run.cells) {
    const int color = cell.color & 15;
    const attr_t attr = static_cast<attr_t>(attr_[color]);
    if (utf8_) {
      const wchar_t text[2] = {WideGlyph(cell.ch), L'\0'};
      cchar_t shown;
      setcchar(&shown, text, attr, pair_[color], nullptr);
      mvadd_wch(run.y, x++, &shown);
    } else {
      mvaddch(run.y, x++, NarrowGlyph(cell.ch) | attr | COLOR_PAIR(pair_[color]));
    }
  }
}

void TerminalDevice::Draw() {
  const WindowUpdate& update = viewport_.Update(WindowSize{COLS, LINES});
  if (update.clear) erase();
  for (const NoticeLine& line : update.notice)
    mvaddnstr(line.y, line.x, line.text.c_str(), static_cast<int>(line.text.size()));
  for (const CellRun& run : update.runs) PaintRun(run);
  if (!update.Empty()) Refresh();
}

// Everything again, at the terminal's present size.
void TerminalDevice::Repaint() {
  // Centred within what ncurses is told, which is plenty.
  int rows, cols;
  if (ScreenSize(rows, cols) && (rows != LINES || cols != COLS)) resize_term(rows, cols);
  clearok(curscr, TRUE);
  viewport_.Forget();
  Draw();
}

void TerminalDevice::Present(const ScreenGrid& grid) {
  viewport_.Take(grid);
  if (open_) Draw();
}

// ---- Input.

void TerminalDevice::ReadKeys(int timeout_ms, std::vector<Text>& presses) {
  if (!open_) return ReadOutsideFullScreen(timeout_ms, presses);
  if (keys_to_learn_) {
    keys_to_learn_ = false;
    ForEachKeyOfCurrentTerminal([&](std::string_view cap, std::string_view value) { decoder_.AddTerminfoKey(cap, value); });
  }
  ReadLoop(timeout_ms, presses);
}

// The failure report waits for a key on a terminal in its ordinary mode,
// but without echo from its first look at the keys to the key it waits
// for: a key typed during the report's pause must not land on the screen.
void TerminalDevice::ReadOutsideFullScreen(int timeout_ms, std::vector<Text>& presses) {
  if (!outside_keys_) {
    struct termios found;
    if (!IsTerminal(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &found) != 0) {
      // Nothing to read from: the wait alone.
      if (timeout_ms != 0) poll(nullptr, 0, timeout_ms);
      return;
    }
    if (!decoder_set_) {
      EnsureLocale();
      const char* term = std::getenv("TERM");
      UseDecoder(KeyDecoder(TermFamilyOf(term ? term : "", ""), LocaleIsUtf8()));
    }
    KeepFoundModes(found, "");
    CatchSignals(false);
    struct termios keys = found;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    // Without it a key would wait for Enter; the wait is still a wait.
    SetModes(keys);
    outside_keys_ = true;
  }
  const size_t before = presses.size();
  ReadLoop(timeout_ms, presses);
  if (timeout_ms < 0 && presses.size() > before) EndOutsideRead();
}

// As ncurses programs do, the wait for the rest of an escape sequence is
// the player's ESCDELAY where it is set.
void TerminalDevice::UseDecoder(KeyDecoder decoder) {
  decoder_ = std::move(decoder);
  decoder_.SetEscDelay(EscDelayFrom(std::getenv("ESCDELAY")));
  decoder_set_ = true;
}

void TerminalDevice::EndOutsideRead() {
  outside_keys_ = false;
  // Not TCSAFLUSH, which would drop typed keys.
  RestoreFoundModes();
  ReleaseSignals();
  EndIfAsked();
}

// Waits for bytes, a signal or the end of timeout_ms (none when negative),
// whichever is first, and decodes what came; meanwhile the terminal gets
// what is drawn as it takes it. An incomplete escape sequence is flushed
// only after a wait that saw no byte for its whole delay: bytes already
// waiting when we come back late still belong to it.
void TerminalDevice::ReadLoop(int timeout_ms, std::vector<Text>& presses) {
  const size_t before = presses.size();
  const bool forever = timeout_ms < 0;
  const int64_t start = MonotonicMs();
  for (bool first = true;; first = false) {
    // Served, signals end the read, but only after a look at the keys
    // already typed: a storm of resizes cannot keep them out.
    const bool served = ServeSignals();
    const int64_t now = MonotonicMs();
    const int64_t left = timeout_ms - (now - start);
    if (!first && !forever && left <= 0) return;
    int wait = served ? 0 : forever ? -1 : left > 0 ? static_cast<int>(left) : 0;
    const int escape = decoder_.MsToExpiry(now);
    if (escape >= 0 && (wait < 0 || escape < wait)) wait = escape;
    // Output to pass on: a wake-up when the terminal takes it, or soon when
    // it took nothing the last time it said it would.
    const bool behind = !pending_.empty();
    const bool retry = behind && now < out_retry_ms_;
    if (retry && (wait < 0 || out_retry_ms_ - now < wait)) wait = static_cast<int>(out_retry_ms_ - now);

    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0},
                            {behind && !retry ? out_fd_ : -1, POLLOUT, 0}};
    const int ready = WaitForEvents(fds, 2, wait, true);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      Hangup();
    }
    if (behind && (fds[1].revents || (retry && MonotonicMs() >= out_retry_ms_))) {
      const size_t had = pending_.size();
      Send(0);
      if (!pending_.empty() && pending_.size() == had) out_retry_ms_ = MonotonicMs() + kRetryMs;
      if (held_ && pending_.size() <= kBacklog) Refresh();
    }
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
    // Where stops were ignored at start, Ctrl+Z is a key that means nothing.
    if (open_ && TakeCtrlZ(presses, before) && !Ignored(SIGTSTP)) {
      Suspend(SIGTSTP, true);
      Repaint();
    }
    if (presses.size() > before || served) return;
  }
}

// The terminal is gone (closed window, killed pane): what can be restored
// is, and the process ends as a hangup would end it.
void TerminalDevice::Hangup() {
  Shutdown(0);
  DieBy(SIGHUP);
}

// Acts on the signals that came; true when there were any.
bool TerminalDevice::ServeSignals() {
  if (!SignalsPending()) return false;
  const SignalsSeen seen = TakeSignals();
  if (seen.end) EndNow(seen.end);
  if (!open_) return true;
  if (seen.suspend) {
    Suspend(seen.suspend, false);
  } else if (seen.resume) {
    // Stopped by a signal we cannot catch: the shell may have set its own
    // modes meanwhile.
    SetModes(keys_);
  }
  Repaint();
  return true;
}

// Gives the terminal back, stops by sig (the whole process group with it for
// Ctrl+Z, so that a shell waiting on a parent of ours gets its prompt back),
// and takes the full screen again once continued.
void TerminalDevice::Suspend(int sig, bool whole_group) {
  endwin();
  Collect();
  // The main screen reaches the terminal before the shell takes it over.
  Send(-1);
  if (const int end = EndRequested()) EndNow(end);
  SetModes(FoundModes());
  StopHere(sig, whole_group);
  SetModes(keys_);
}
