// One program on a pseudo-terminal of its own. Its output is read as it
// comes, stamped with the time of each read and shown on an emulated screen,
// so that a figure can say when a given cell changed and how many bytes it
// took. Terminal positions are 0-based (row, col).
//
// Single-threaded: output is read only inside the Wait* and Pump calls, and
// every wait pumps, so the child never blocks on a full terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The bench could not run: a program did not start, or did not show what it
// should within a generous time.
struct BenchError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ProcessCounters {
  double cpu_ms = 0;     // user plus system time
  int64_t wakeups = 0;   // voluntary plus involuntary context switches
  int64_t peak_kb = 0;   // VmHWM, the peak resident size
};

struct SessionOptions {
  std::string program;
  std::string dir;  // the working directory and HOME
  int rows = 25;
  int cols = 80;
};

class Session {
 public:
  explicit Session(SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The start time is taken just before the fork.
  void Start();
  Clock::time_point Started() const { return started_; }

  // The time just before the write.
  Clock::time_point Send(std::string_view keys);

  // Each waits at most `limit` and throws BenchError, naming `what`, when
  // the condition did not come. `done` is tried after every read.
  void WaitFor(const std::function<bool()>& done, Clock::duration limit, const char* what);
  // No output for `quiet` in a row, counted from the call at the earliest.
  void WaitQuiet(Clock::duration quiet, Clock::duration limit);
  // Reads output for this long.
  void Pump(Clock::duration duration);

  // Every byte read so far, and the time of the read that brought the last.
  uint64_t Bytes() const { return output_.size(); }
  const std::string& Output() const { return output_; }
  Clock::time_point LastOutput() const { return last_output_; }

  std::string Cell(int row, int col) const;  // UTF-8, a blank for an empty cell
  std::string Row(int row) const;
  bool ScreenHas(std::string_view text) const;
  std::string ScreenText() const;  // all rows, for error messages

  // From /proc; only while the child runs.
  ProcessCounters Counters() const;

  // Waits for the child to end, reading its last output; its exit status,
  // or -1 when it had to be killed or died by a signal.
  int Finish(Clock::duration limit);

 private:
  static void OnTermOutput(const char* bytes, size_t len, void* user);
  // One read of at most what is waiting, after up to `timeout` for it.
  void PumpOnce(Clock::duration timeout);
  void Kill();

  SessionOptions options_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  int master_ = -1;
  bool eof_ = false;
  Clock::time_point started_{};
  Clock::time_point last_output_{};
  std::string output_;
};
