/*
 * Runs a child program on a pseudo-terminal and feeds what it prints to a libvterm screen that can
 * be queried by cell, row or text. Start forks the child; after that Send, the waits, Pump and
 * Finish all go through PumpOnce, which makes one read, stamps it, keeps the raw bytes and updates
 * the screen. The screen is therefore only as fresh as the last pump. End of output is remembered
 * in eof_, which ends the waits early. Counters needs a live child, so it belongs before Finish,
 * which reaps it.
 */
#include "session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Encodes one code point as one to four bytes, the lead byte carrying the high bits and each later
// byte six more. U+2550, for example, falls in the three-byte branch and becomes E2 95 90.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string ReadProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline in the key ties the match to the start of a line; without it
// "voluntary_ctxt_switches" would also match inside "nonvoluntary_ctxt_switches". strtoll skips
// the blanks before the number and stops at a unit such as kB. A missing field counts as 0.
int64_t StatusField(const std::string& status, const char* field) {
  const std::string key = std::string("\n") + field + ":";
  const size_t at = status.find(key);
  if (at == std::string::npos) return 0;
  return std::strtoll(status.c_str() + at + key.size(), nullptr, 10);
}

// utime plus stime in clock ticks, the fields after the command name, which
// may itself hold blanks and parentheses.
double StatCpuMs(pid_t pid) {
  const std::string stat = ReadProcFile(pid, "stat");
  // The last parenthesis ends the command name whatever the name holds. Two characters on begins
  // field 3, hence the loop's start at 3; fields 14 and 15 are summed. At 100 ticks a second, 7
  // ticks give 70 ms.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::strtod(field.c_str(), nullptr);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

// The emulator keeps `this` for its callback, so the object must stay at one address.
Session::Session(SessionOptions options) : options_(std::move(options)) {
  vt_ = vterm_new(options_.rows, options_.cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, OnTermOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// The child is killed and reaped before its terminal closes, and the emulator, which also owns
// screen_, goes last.
Session::~Session() {
  Kill();
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

// What the terminal answers to a query goes back to the program, as a real
// terminal's would.
void Session::OnTermOutput(const char* bytes, size_t len, void* user) {
  auto* self = static_cast<Session*>(user);
  if (self->master_ < 0) return;
  while (len > 0) {
    const ssize_t n = write(self->master_, bytes, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

void Session::Start() {
  // Built before the fork: the child only calls what is safe there.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  std::vector<std::string> env = {"PATH=" + path, "HOME=" + options_.dir,
                                  "TERM=xterm-256color", "LANG=C.UTF-8"};
  // These pointers lead into the strings of env, which must stay unchanged until execve; the null
  // ends the list.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = options_.program;
  char* argv[] = {program.data(), nullptr};
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(options_.rows);
  ws.ws_col = static_cast<unsigned short>(options_.cols);

  started_ = Clock::now();
  const pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid < 0) throw BenchError(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) {
    // A relative program path is resolved from options_.dir, since the directory changes first,
    // and execve does not search PATH. _exit keeps the child from running the parent's exit
    // handlers or flushing its copied buffers.
    if (chdir(options_.dir.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  pid_ = pid;
  // Non-blocking, so that a full terminal gives Send an EAGAIN instead of a hang. Close-on-exec
  // keeps this descriptor out of programs started by later sessions.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  last_output_ = started_;
}

Clock::time_point Session::Send(std::string_view keys) {
  const Clock::time_point at = Clock::now();
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    // The child may itself be stuck writing output nobody reads; pumping drains it so that it can
    // get back to its input.
    if (n < 0 && errno == EAGAIN) {
      PumpOnce(std::chrono::milliseconds(1));
      continue;
    }
    if (n <= 0) throw BenchError("the terminal took no keys");
    keys.remove_prefix(static_cast<size_t>(n));
  }
  return at;
}

void Session::PumpOnce(Clock::duration timeout) {
  // Rounded up, so that a remaining 0.3 ms waits 1 ms rather than turning the caller's loop into a
  // spin of zero waits.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  const int wait = ms < 0 ? 0 : static_cast<int>(ms);
  // With nothing left to read this only sleeps, which keeps the loops in Pump and Finish at their
  // pace.
  if (eof_) {
    poll(nullptr, 0, wait);
    return;
  }
  struct pollfd fd {master_, POLLIN, 0};
  const int ready = poll(&fd, 1, wait);
  if (ready < 0) {
    if (errno == EINTR) return;
    throw BenchError(std::string("poll: ") + std::strerror(errno));
  }
  if (ready == 0) return;
  char buf[65536];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    last_output_ = Clock::now();
    output_.append(buf, static_cast<size_t>(n));
    // May call OnTermOutput before it returns, so a pump can also write to the child.
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // EIO: the last holder of the other side has closed it.
  eof_ = true;
}

void Session::WaitFor(const std::function<bool()>& done, Clock::duration limit, const char* what) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    // Tested before the deadline and eof_, so a condition met by the very last read still counts.
    if (done()) return;
    const Clock::time_point now = Clock::now();
    if (now >= deadline || eof_)
      throw BenchError(options_.program + (eof_ ? ": ended before its " : ": no ") + what +
                       "; the screen:\n" + ScreenText());
    PumpOnce(deadline - now);
  }
}

void Session::WaitQuiet(Clock::duration quiet, Clock::duration limit) {
  const Clock::time_point called = Clock::now();
  const Clock::time_point deadline = called + limit;
  for (;;) {
    const Clock::time_point now = Clock::now();
    // With quiet at 50 ms and output last seen 20 ms after the call, the return comes at 70 ms at
    // the earliest. Ended output counts as quiet.
    const Clock::time_point from = last_output_ > called ? last_output_ : called;
    if (now - from >= quiet || eof_) return;
    if (now >= deadline) throw BenchError(options_.program + ": output never stopped");
    PumpOnce(from + quiet - now);
  }
}

void Session::Pump(Clock::duration duration) {
  const Clock::time_point until = Clock::now() + duration;
  for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) PumpOnce(until - now);
}

std::string Session::Cell(int row, int col) const {
  VTermScreenCell cell;
  std::string out;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return " ";
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    AppendUtf8(out, cell.chars[i]);
  return out.empty() ? " " : out;
}

std::string Session::Row(int row) const {
  std::string out;
  for (int col = 0; col < options_.cols; ++col) out += Cell(row, col);
  return out;
}

bool Session::ScreenHas(std::string_view text) const {
  for (int row = 0; row < options_.rows; ++row)
    if (Row(row).find(text) != std::string::npos) return true;
  return false;
}

std::string Session::ScreenText() const {
  std::string out;
  for (int row = 0; row < options_.rows; ++row) out += Row(row) + "\n";
  return out;
}

ProcessCounters Session::Counters() const {
  ProcessCounters counters;
  const std::string status = ReadProcFile(pid_, "status");
  counters.wakeups = StatusField(status, "voluntary_ctxt_switches") +
                     StatusField(status, "nonvoluntary_ctxt_switches");
  counters.peak_kb = StatusField(status, "VmHWM");
  // The process's CPU clock is the same sum as utime + stime, to the
  // nanosecond instead of the clock tick.
  clockid_t clock;
  struct timespec ts;
  if (clock_getcpuclockid(pid_, &clock) == 0 && clock_gettime(clock, &ts) == 0)
    counters.cpu_ms = static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  else
    counters.cpu_ms = StatCpuMs(pid_);
  return counters;
}

int Session::Finish(Clock::duration limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  int status = 0;
  while (pid_ > 0) {
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    // Reaped: clearing pid_ ends the loop and keeps Kill from signalling a number the system may
    // have given to another process.
    if (got == pid_) {
      pid_ = -1;
      break;
    }
    if (Clock::now() >= deadline) {
      Kill();
      return -1;
    }
    PumpOnce(std::chrono::milliseconds(5));
  }
  // What it wrote before ending is still to be read.
  while (!eof_ && Clock::now() < deadline) PumpOnce(std::chrono::milliseconds(50));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Does nothing once the child is reaped, so Finish and the destructor can both call it. The
// blocking waitpid leaves no zombie.
void Session::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
