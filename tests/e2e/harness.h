// End-to-end harness: runs a real program (zenkapur by default) on a fresh
// pseudo-terminal and reads the screen back through libvterm, the way a
// player's terminal would show it.
//
// Terminal positions are 0-based (row, col) over the whole terminal. Game
// positions are 1-based (row, col) on the 40 x 25 play screen, which the game
// centres at ((cols - 40) / 2, (rows - 25) / 2).
//
// Everything is single-threaded: output is read only while a Wait*, Send* or
// Pump call runs, so the screen is the one as of the last such call.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using Duration = std::chrono::milliseconds;

// Waits are for a condition, never for speed: generous enough for a loaded
// machine or a sanitizer build, and they return as soon as it holds.
inline constexpr Duration kWait{10000};
// A screen update can arrive in several reads: once the first part shows,
// this much silence means the rest has come too.
inline constexpr Duration kSettle{150};

// Keys as a terminal in its usual modes sends them.
namespace keys {
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kCtrlC = "\x03";
}  // namespace keys

// Where a standard stream of the child goes.
enum class Stream {
  kTerminal,  // the pseudo-terminal
  kNull,      // /dev/null
  kPipe,      // a pipe to or from the harness
  kFile,      // a file beside the working directory (stdin: the StdinBytes)
};

struct Options {
  std::string program = ZENKAPUR_BINARY;
  std::vector<std::string> args;
  // On top of the minimal environment (PATH, HOME, TERM=xterm-256color,
  // LANG and LC_ALL C.UTF-8, and any sanitizer options of the harness's own
  // environment). A value of nullopt removes the variable.
  std::map<std::string, std::optional<std::string>> env;
  int rows = 25;
  int cols = 80;
  Stream in = Stream::kTerminal;
  Stream out = Stream::kTerminal;
  std::string stdin_bytes;  // for in == kFile
  // As a shell with job control runs it: in a process group of its own in
  // the terminal's foreground, under a parent that leads the terminal's
  // session. Without such a parent the group is orphaned, and the kernel
  // drops a stop signal's stop.
  bool job = false;
};

struct TermCell {
  std::string ch = " ";  // UTF-8; an empty cell reads as a blank
  int fg = -1;           // PC colour 0-15; -1 for the terminal's default
  int bg = -1;
  bool bold = false;
};

struct TermPos {
  int row = 0;
  int col = 0;
};

// The PC text colour for an ANSI palette index 0-15: the red and blue bits
// swap places (PC 14 yellow is ANSI 11 bright yellow).
int PcFromAnsi(int ansi);

class Session {
 public:
  // Creates the working directory; nothing runs until Start.
  explicit Session(Options options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The child's working directory, fresh and empty.
  const std::filesystem::path& Dir() const { return cwd_; }
  void WriteFile(const std::string& name, std::string_view bytes) const;
  // nullopt when the file is missing or cannot be read.
  std::optional<std::string> ReadFile(const std::string& name) const;

  ::testing::AssertionResult Start();

  // Input to the terminal: bytes as typed, each write pumping output too.
  void Send(std::string_view bytes);
  // One byte at a time with a pause after each, so a sequence arrives split.
  void SendSlowly(std::string_view bytes, Duration gap);
  // A key as the terminal encodes it in its current modes (cursor keys,
  // keypad, modifiers).
  void PressKey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void PressChar(uint32_t unicode, VTermModifier mod = VTERM_MOD_NONE);
  // Input through a stdin pipe (in == kPipe).
  void SendStdin(std::string_view bytes);
  void CloseStdin();
  // The terminal window closing: what was written so far is read, then the
  // harness's side of the terminal is closed, which hangs it up.
  void CloseTerminal();

  // Each returns whether the condition held within the timeout.
  bool WaitUntil(const std::function<bool()>& done, Duration timeout = kWait);
  bool WaitForText(std::string_view text, Duration timeout = kWait);
  bool WaitForGone(std::string_view text, Duration timeout = kWait);
  // The child has been reaped and all it wrote has been read.
  bool WaitForExit(Duration timeout = kWait);
  // No output for `quiet` in a row, counted from the call at the earliest.
  bool WaitQuiet(Duration quiet = kSettle, Duration timeout = kWait);
  // The text shows and the update that brought it has been read in full.
  bool WaitForScreen(std::string_view text, Duration timeout = kWait);
  // Reads output for this long.
  void Pump(Duration duration);
  // Sends `key` every `every` until the child exits, for prompts that drop
  // keys typed too early.
  bool PressUntilExit(std::string_view key, Duration every = Duration{1500},
                      Duration timeout = kWait);

  pid_t Pid() const { return pid_; }
  bool Exited() const { return reaped_; }
  // The status once the child has exited, the signal once one killed it.
  std::optional<int> ExitCode() const;
  std::optional<int> TermSignal() const;
  void Signal(int sig) const;
  // User plus system time of the child so far (all of it once reaped).
  double CpuSeconds() const;

  // Sets the new size on the terminal; the kernel then sends SIGWINCH to
  // the child's process group.
  void Resize(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  TermCell Cell(int row, int col) const;
  std::string RowText(int row) const;
  std::optional<TermPos> Find(std::string_view text) const;
  // All rows, each ended by '\n', for failure messages.
  std::string ScreenText() const;

  bool AltScreen() const { return alt_screen_; }
  bool AltScreenEverOn() const { return alt_screen_ever_; }
  bool CursorVisible() const { return cursor_visible_; }

  // Every byte read from the terminal since Start.
  const std::string& Output() const { return output_; }
  // What the child wrote to a redirected stdout (pipe or file).
  std::string StdoutBytes() const;

  // The terminal's modes before the child ran, and now.
  const termios& TermiosAtStart() const { return termios_start_; }
  termios TermiosNow() const;

  // The play screen.
  TermPos GameOrigin() const;
  TermCell GameCell(int row, int col) const;
  std::string GameRow(int row) const;
  // `count` cells of a game row from `col`.
  std::string GameSpan(int row, int col, int count) const;
  // Rows 1-25 back to back, so a line that wrapped at column 40 reads on.
  std::string GameText() const;

 private:
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user);
  static void OnTermOutput(const char* bytes, size_t len, void* user);
  void PumpOnce(int timeout_ms);
  void Reap(bool block);
  void ReapJob(bool block);
  bool OutputDone() const { return master_ < 0 && stdout_read_ < 0; }
  int ColorOf(VTermColor color, bool bold) const;

  Options options_;
  std::filesystem::path base_;
  std::filesystem::path cwd_;
  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;

  pid_t pid_ = -1;
  int master_ = -1;
  int stdin_write_ = -1;
  int stdout_read_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  double reaped_cpu_ = 0;
  pid_t keeper_ = -1;  // the job's parent, which reports on it
  int report_ = -1;
  std::string report_bytes_;

  std::string output_;
  std::string stdout_pipe_;
  std::string to_terminal_;  // keys and terminal replies not yet written
  std::chrono::steady_clock::time_point last_output_;
  termios termios_start_{};
  termios termios_last_{};  // kept for after the terminal is closed

  bool alt_screen_ = false;
  bool alt_screen_ever_ = false;
  bool cursor_visible_ = true;
};

// Equal c_iflag, c_oflag, c_cflag, c_lflag and c_cc; the differences named.
::testing::AssertionResult SameTermios(const termios& before, const termios& after);

// The child is gone and left the terminal as it found it: the alternate
// screen left, the cursor shown, the modes unchanged.
::testing::AssertionResult TerminalGivenBack(const Session& session);

// Sorted five-letter capitals without separators, enough words that a draw
// of the secret has plenty to choose from.
std::string SmallBank();
// The game's own WORDS.DAT when it is there and well-formed, else SmallBank.
std::string GameBank();

}  // namespace e2e
