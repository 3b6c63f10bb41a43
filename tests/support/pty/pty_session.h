// One program on a pseudo-terminal of its own, its screen read back through
// libvterm the way a player's terminal would show it. The end-to-end tests,
// the terminal device tests and the bench all run their children here; it
// uses no test framework, so the bench can link it.
//
// The child is a program (execve) or, for tests of code inside the test
// binary, a procedure run in the forked process. It leads a session of its
// own with the terminal as its controlling terminal; stdin and stdout may go
// elsewhere, stderr always goes to the terminal.
//
// Terminal positions are 0-based (row, col). Everything is single-threaded:
// output is read only while a Wait*, Send* or Pump call runs, so the screen
// is the one as of the last such call, and every wait reads, so the child
// never blocks on a full terminal. A wait looks at its condition after each
// read and at least every 10 ms, so a condition that no output announces (a
// process state, the terminal's modes) is seen as soon as it holds.
#pragma once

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

using PtyClock = std::chrono::steady_clock;
using PtyDuration = std::chrono::milliseconds;

// Waits are for a condition, never for speed: generous enough for a loaded
// machine or a sanitizer build, and they return as soon as it holds.
inline constexpr PtyDuration kPtyWait{10000};
// A screen update can arrive in several reads: once the first part shows,
// this much silence means the rest has come too.
inline constexpr PtyDuration kPtySettle{150};

// Where a standard stream of the child goes.
enum class PtyStream {
  kTerminal,  // the pseudo-terminal
  kNull,      // /dev/null
  kPipe,      // a pipe to or from the session
  kFile,      // a file beside the working directory (stdin: the stdin_bytes)
};
inline const char* StreamName(PtyStream stream) {
  static const char* const names[] = {"terminal", "null", "pipe", "file"};
  return names[static_cast<int>(stream)];
}

struct PtyOptions {
  std::string program;
  std::vector<std::string> args;
  // Run in the forked child instead of a program; the child then exits 0.
  // `report` is the write end of a pipe whose bytes Reported() gives.
  std::function<void(int report)> body;
  // On top of the minimal environment (PATH, HOME, TERM=xterm-256color,
  // LANG and LC_ALL C.UTF-8, and any sanitizer options of this process's
  // own environment). A value of nullopt removes the variable.
  std::map<std::string, std::optional<std::string>> env;
  // The child's working directory and HOME; empty: a fresh one of its own,
  // removed with the session.
  std::string dir;
  int rows = 25;
  int cols = 80;
  PtyStream in = PtyStream::kTerminal;
  PtyStream out = PtyStream::kTerminal;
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

// The state letter of /proc/<pid>/stat: R, S, T (stopped), Z, ...; '?' once
// the process is gone.
char ProcessState(pid_t pid);
// A number field of /proc/<pid>/status ("VmHWM", in kB); nullopt once the
// process is gone.
std::optional<long> ProcStatusField(pid_t pid, std::string_view field);
// Voluntary plus involuntary context switches so far: every time the process
// woke up or was put off the processor; nullopt once it is gone.
std::optional<long> ContextSwitches(pid_t pid);

class PtySession {
 public:
  // Makes the working directory; nothing runs until Start.
  explicit PtySession(PtyOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Why the session cannot run or could not start; empty while all is well.
  const std::string& Error() const { return error_; }

  const std::filesystem::path& Dir() const { return cwd_; }
  bool WriteFile(const std::string& name, std::string_view bytes) const;
  // nullopt when the file is missing or cannot be read.
  std::optional<std::string> ReadFile(const std::string& name) const;

  // False, with the reason in Error(), when the child could not start.
  bool Start();
  // The time just before the fork.
  PtyClock::time_point Started() const { return started_; }

  // Input to the terminal: bytes as typed, each write reading output too.
  // The time just before the first write.
  PtyClock::time_point Send(std::string_view bytes);
  // One byte at a time with a pause after each, so a sequence arrives split.
  void SendSlowly(std::string_view bytes, PtyDuration gap);
  // A key as the terminal encodes it in its current modes (cursor keys,
  // keypad, modifiers).
  void PressKey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  // Input through a stdin pipe (in == kPipe).
  void SendStdin(std::string_view bytes);
  void CloseStdin();
  // The terminal window closing: what was written so far is read, then this
  // side of the terminal is closed, which hangs it up.
  void CloseTerminal();

  // Each returns whether the condition held within the timeout.
  bool WaitUntil(const std::function<bool()>& done, PtyDuration timeout = kPtyWait);
  bool WaitForText(std::string_view text, PtyDuration timeout = kPtyWait);
  bool WaitForGone(std::string_view text, PtyDuration timeout = kPtyWait);
  // The child has been reaped and all it wrote has been read.
  bool WaitForExit(PtyDuration timeout = kPtyWait);
  // No output for `quiet` in a row, counted from the call at the earliest.
  bool WaitQuiet(PtyDuration quiet = kPtySettle, PtyDuration timeout = kPtyWait);
  // The text shows and the update that brought it has been read in full.
  bool WaitForScreen(std::string_view text, PtyDuration timeout = kPtyWait);
  // Reads output for this long.
  void Pump(PtyDuration duration);
  // Sends `key` every `every` until the child exits, for prompts that drop
  // keys typed too early.
  bool PressUntilExit(std::string_view key, PtyDuration every = PtyDuration{1500},
                      PtyDuration timeout = kPtyWait);

  // The child, or with `job` the program under its parent.
  pid_t Pid() const { return pid_; }
  bool Exited() const { return reaped_; }
  // The wait status once the child has been reaped.
  std::optional<int> WaitStatus() const;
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
  TermPos Cursor() const;

  // Every byte read from the terminal since Start, and the time of the read
  // that brought the last of them.
  const std::string& Output() const { return output_; }
  PtyClock::time_point LastOutput() const { return last_output_; }
  // What the child wrote to a redirected stdout (pipe or file).
  std::string StdoutBytes() const;
  // What a body wrote to its report pipe.
  const std::string& Reported() const { return reported_; }

  // The terminal's modes before the child ran, and now.
  const termios& TermiosAtStart() const { return termios_start_; }
  termios TermiosNow() const;

 private:
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user);
  static void OnTermOutput(const char* bytes, size_t len, void* user);
  bool Fail(const std::string& why);
  // The steps of Start.
  struct StartFds;
  bool OpenTerminal(StartFds& fds);
  bool OpenStreams(StartFds& fds);
  [[noreturn]] void RunChild(const StartFds& fds, const char* cwd, char** argv, char** envp);
  bool TakeChild(StartFds& fds);
  void PumpOnce(int timeout_ms);
  // Output from the terminal to the screen.
  void Show(std::string_view bytes);
  void ShowTheRest();
  void Reap(bool block);
  void ReapJob(bool block);
  bool OutputDone() const { return master_ < 0 && stdout_read_ < 0 && report_read_ < 0; }
  int ColorOf(VTermColor color, bool bold) const;

  PtyOptions options_;
  std::string error_;
  std::filesystem::path base_;  // removed with the session; empty for a given dir
  std::filesystem::path cwd_;
  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;

  pid_t pid_ = -1;
  int master_ = -1;
  int stdin_write_ = -1;
  int stdout_read_ = -1;
  int report_read_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  double reaped_cpu_ = 0;
  pid_t keeper_ = -1;  // the job's parent, which reports on it
  int keeper_read_ = -1;
  std::string keeper_bytes_;

  std::string output_;
  std::string unshown_;  // the start of a character whose end is still to come
  std::string stdout_pipe_;
  std::string reported_;
  std::string to_terminal_;  // keys and terminal replies not yet written
  PtyClock::time_point started_{};
  PtyClock::time_point last_output_{};
  termios termios_start_{};
  termios termios_last_{};  // kept for after the terminal is closed

  bool alt_screen_ = false;
  bool alt_screen_ever_ = false;
  bool cursor_visible_ = true;
};
