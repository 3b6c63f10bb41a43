#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"
#include "text/text.h"

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

extern char** environ;

namespace {

// The longest a wait goes without looking at its condition again.
constexpr int kRecheckMs = 10;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Moves fd out of the way of 0-2 before they are replaced; the session may
// itself have been started with one of them closed.
int Lift(int fd) { return fd < 0 ? fd : fcntl(fd, F_DUPFD, 10); }

std::string ProcFile(pid_t pid, const char* name) {
  return FileBytes("/proc/" + std::to_string(pid) + "/" + name).value_or("");
}

std::optional<long> StatusField(const std::string& status, std::string_view field) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() <= field.size() || line.compare(0, field.size(), field) != 0 ||
        line[field.size()] != ':')
      continue;
    std::istringstream fields(line.substr(field.size() + 1));
    long value = 0;
    if (fields >> value) return value;
  }
  return std::nullopt;
}

// Appends what a non-blocking fd holds; true at its end: EOF, or for a
// terminal EIO, once every holder of the other side has closed it.
bool Drain(int fd, std::string& into, const std::function<void(const char*, size_t)>& also) {
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      if (also) also(buf, static_cast<size_t>(n));
      continue;
    }
    return !(n < 0 && (errno == EAGAIN || errno == EINTR));
  }
}

}  // namespace

int PcFromAnsi(int ansi) { return (ansi & 8) | (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

char ProcessState(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
}

std::optional<long> ProcStatusField(pid_t pid, std::string_view field) {
  return StatusField(ProcFile(pid, "status"), field);
}

std::optional<long> ContextSwitches(pid_t pid) {
  const std::string status = ProcFile(pid, "status");
  const std::optional<long> voluntary = StatusField(status, "voluntary_ctxt_switches");
  const std::optional<long> involuntary = StatusField(status, "nonvoluntary_ctxt_switches");
  if (!voluntary || !involuntary) return std::nullopt;
  return *voluntary + *involuntary;
}

PtySession::PtySession(PtyOptions options)
    : options_(std::move(options)), rows_(options_.rows), cols_(options_.cols) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zenkapur-pty-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
  } else {
    base_ = pattern;
    cwd_ = options_.dir.empty() ? base_ / "cwd" : std::filesystem::path(options_.dir);
    std::error_code ec;
    std::filesystem::create_directory(cwd_, ec);
  }

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySession::OnTermOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &PtySession::OnTermProp;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(master_);
  CloseFd(stdin_write_);
  CloseFd(stdout_read_);
  CloseFd(report_read_);
  if (vt_ != nullptr) vterm_free(vt_);
  if (!base_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
}

bool PtySession::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(cwd_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::optional<std::string> PtySession::ReadFile(const std::string& name) const {
  return FileBytes(cwd_ / name);
}

bool PtySession::Fail(const std::string& why) {
  error_ = why;
  return false;
}

namespace {

std::vector<std::string> Arguments(const PtyOptions& options) {
  std::vector<std::string> argv{options.program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  return argv;
}

// A small fixed environment, the sanitizers' options passed on, then the
// session's own changes.
std::vector<std::string> Environment(const PtyOptions& options, const std::string& home) {
  std::map<std::string, std::string> env{
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", home},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env[name] = value;
  for (const auto& [name, value] : options.env) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  std::vector<std::string> text;
  for (const auto& [name, value] : env) text.push_back(name + "=" + value);
  return text;
}

// For execve: the texts' own storage, then a null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

int OpenCloexec(const std::filesystem::path& path, int flags) {
  return open(path.c_str(), flags | O_CLOEXEC, 0644);
}

// One standard stream of the child as `kind` asks: the terminal, /dev/null,
// a pipe (`other` is then this side's end) or `file`.
int OpenStream(PtyStream kind, bool input, int terminal, const std::filesystem::path& file,
               int& other) {
  switch (kind) {
    case PtyStream::kTerminal:
      return terminal;
    case PtyStream::kNull:
      return OpenCloexec("/dev/null", input ? O_RDONLY : O_WRONLY);
    case PtyStream::kPipe: {
      int p[2];
      if (pipe2(p, O_CLOEXEC) != 0) return -1;
      other = input ? p[1] : p[0];
      return input ? p[0] : p[1];
    }
    case PtyStream::kFile:
      return OpenCloexec(file, input ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC);
  }
  return -1;
}

// In the child, which may call only async-signal-safe functions: its errno
// to the parent, then the end.
[[noreturn]] void ReportStartError(int fd) {
  const int err = errno;
  ssize_t ignored = write(fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// In the child: the terminal becomes its controlling terminal and standard
// error, the streams 0 and 1; every other descriptor closes on exec, and
// every signal is at its default action and unblocked.
void TakeStreams(int tty, int in, int out) {
  setsid();
  ioctl(tty, TIOCSCTTY, 0);
  dup2(in, 0);
  dup2(out, 1);
  dup2(tty, 2);
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < 4096; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child: it leads the session as a login shell would, runs the
// program as its foreground job, and reports on `keeper_fd` the job's pid,
// then its wait status and processor time.
template <typename Run>
[[noreturn]] void KeepJob(int keeper_fd, int exec_error_fd, const Run& run) {
  const pid_t game = fork();
  if (game == 0) {
    setpgid(0, 0);
    // Taking the terminal from a background group raises SIGTTOU.
    sigset_t ttou, none;
    sigemptyset(&ttou);
    sigemptyset(&none);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    tcsetpgrp(2, getpid());
    sigprocmask(SIG_SETMASK, &none, nullptr);
    run();
    ReportStartError(exec_error_fd);
  }
  if (game < 0) _exit(127);
  setpgid(game, game);
  // A hangup is the job's to take. Holding no end of the terminal, the
  // keeper lets the session see it closed once the job is gone.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, nullptr);
  for (int fd = 0; fd < 4096; ++fd)
    if (fd != keeper_fd) close(fd);
  ssize_t ignored = write(keeper_fd, &game, sizeof game);
  int status = 0;
  rusage usage{};
  while (wait4(game, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const long long cpu_us =
      static_cast<long long>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  ignored = write(keeper_fd, &status, sizeof status);
  ignored = write(keeper_fd, &cpu_us, sizeof cpu_us);
  (void)ignored;
  _exit(0);
}

}  // namespace

// The descriptors of one start, on both sides of the fork.
struct PtySession::StartFds {
  int slave = -1;                     // the terminal's far end: the child's
  int in = -1, out = -1;              // the child's standard input and output
  int in_other = -1, out_other = -1;  // this side's ends, where those are pipes
  int exec_error[2] = {-1, -1};       // the child's errno, when it could not run
  int keeper[2] = {-1, -1};           // a job's pid and end, from its keeper
  int report[2] = {-1, -1};           // a body's report
};

bool PtySession::Start() {
  if (pid_ > 0) return Fail("started twice");
  if (base_.empty()) return false;
  // A write to a pipe whose reader has gone must be an error here, not death.
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argv_text = Arguments(options_);
  std::vector<std::string> env_text =
      Environment(options_, options_.dir.empty() ? base_.string() : options_.dir);
  std::vector<char*> argv = Pointers(argv_text), envp = Pointers(env_text);
  const std::string cwd = cwd_.string();
  StartFds fds;
  if (!OpenTerminal(fds) || !OpenStreams(fds)) return false;
  if (pipe2(fds.exec_error, O_CLOEXEC) != 0 ||
      (options_.job && pipe2(fds.keeper, O_CLOEXEC) != 0) ||
      (options_.body && pipe2(fds.report, O_CLOEXEC) != 0))
    return Fail("pipe");

  // A body's stdio would write out this process's pending output too.
  std::fflush(nullptr);
  started_ = PtyClock::now();
  pid_ = fork();
  if (pid_ < 0) return Fail(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) RunChild(fds, cwd.c_str(), argv.data(), envp.data());
  return TakeChild(fds);
}

bool PtySession::OpenTerminal(StartFds& fds) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  if (openpty(&master_, &fds.slave, nullptr, nullptr, &size) != 0)
    return Fail(std::string("openpty: ") + std::strerror(errno));
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(fds.slave, &termios_start_);
  termios_last_ = termios_start_;
  return true;
}

bool PtySession::OpenStreams(StartFds& fds) {
  if (options_.in == PtyStream::kFile)
    std::ofstream(base_ / "stdin", std::ios::binary) << options_.stdin_bytes;
  fds.in = OpenStream(options_.in, true, fds.slave, base_ / "stdin", fds.in_other);
  fds.out = OpenStream(options_.out, false, fds.slave, base_ / "stdout", fds.out_other);
  if (fds.in < 0 || fds.out < 0) return Fail("cannot open a standard stream");
  return true;
}

// Only async-signal-safe calls from the fork to the exec.
void PtySession::RunChild(const StartFds& fds, const char* cwd, char** argv, char** envp) {
  const int tty = Lift(fds.slave), in = Lift(fds.in), out = Lift(fds.out);
  TakeStreams(tty, in, out);
  // A body, which never execs, must hold none of this side's ends, or
  // closing them would hang nothing up.
  const auto run = [&] {
    if (options_.body) {
      for (const int fd : {master_, fds.slave, fds.in, fds.out, fds.in_other, fds.out_other,
                           fds.exec_error[0], fds.exec_error[1], fds.keeper[0], fds.keeper[1],
                           fds.report[0], tty, in, out})
        if (fd > 2) close(fd);
      environ = envp;
      options_.body(fds.report[1]);
      _exit(0);
    }
    execve(argv[0], argv, envp);
  };
  if (chdir(cwd) == 0) {
    if (options_.job) KeepJob(fds.keeper[1], fds.exec_error[1], run);
    run();
  }
  ReportStartError(fds.exec_error[1]);
}

// This side after the fork: the job's pid from its keeper, the child's ends
// closed, and the word whether the program could be run.
bool PtySession::TakeChild(StartFds& fds) {
  if (fds.report[1] >= 0) close(fds.report[1]);
  report_read_ = fds.report[0];
  if (options_.job) {
    close(fds.keeper[1]);
    keeper_read_ = fds.keeper[0];
    keeper_ = pid_;
    pid_t game = -1;
    ssize_t got;
    do {
      got = read(keeper_read_, &game, sizeof game);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof game)) {
      pid_ = -1;
      close(fds.exec_error[0]);
      close(fds.exec_error[1]);
      close(fds.slave);
      ReapJob(true);
      return Fail("the job's parent died");
    }
    pid_ = game;
  }

  close(fds.slave);
  if (fds.in != fds.slave) close(fds.in);
  if (fds.out != fds.slave) close(fds.out);
  close(fds.exec_error[1]);
  stdin_write_ = fds.in_other;
  stdout_read_ = fds.out_other;
  for (const int fd : {master_, stdout_read_, report_read_})
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  int err = 0;
  ssize_t n;
  do {
    n = read(fds.exec_error[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(fds.exec_error[0]);
  last_output_ = PtyClock::now();
  if (n > 0) {
    Reap(true);
    return Fail("cannot run " + options_.program + ": " + std::strerror(err));
  }
  return true;
}

int PtySession::OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtySession*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) {
    self->alt_screen_ = val->boolean != 0;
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

void PtySession::Reap(bool block) {
  if (keeper_ > 0) {
    ReapJob(block);
    return;
  }
  if (pid_ <= 0 || reaped_) return;
  rusage usage{};
  pid_t r;
  do {
    r = wait4(pid_, &status_, block ? 0 : WNOHANG, &usage);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return;
  reaped_ = true;
  reaped_cpu_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The keeper writes the job's wait status and CPU time once it has ended.
void PtySession::ReapJob(bool block) {
  if (reaped_) return;
  constexpr size_t kReport = sizeof(int) + sizeof(long long);
  while (keeper_read_ >= 0 && keeper_bytes_.size() < kReport) {
    pollfd ready{keeper_read_, POLLIN, 0};
    if (!block && poll(&ready, 1, 0) <= 0) return;
    char buf[64];
    const ssize_t n = read(keeper_read_, buf, sizeof buf);
    if (n > 0)
      keeper_bytes_.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  CloseFd(keeper_read_);
  int keeper_status = 0;
  while (waitpid(keeper_, &keeper_status, 0) < 0 && errno == EINTR) {
  }
  keeper_ = -1;
  reaped_ = true;
  if (keeper_bytes_.size() < kReport) {
    status_ = keeper_status;
    return;
  }
  long long cpu_us = 0;
  std::memcpy(&status_, keeper_bytes_.data(), sizeof(int));
  std::memcpy(&cpu_us, keeper_bytes_.data() + sizeof(int), sizeof cpu_us);
  reaped_cpu_ = static_cast<double>(cpu_us) / 1e6;
}

void PtySession::PumpOnce(int timeout_ms) {
  if (master_ >= 0 && !to_terminal_.empty()) {
    const ssize_t n = write(master_, to_terminal_.data(), to_terminal_.size());
    if (n > 0)
      to_terminal_.erase(0, static_cast<size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
      to_terminal_.clear();  // nobody left to read it
  }

  pollfd fds[3];
  nfds_t count = 0;
  if (master_ >= 0) {
    fds[count++] = {master_, static_cast<short>(POLLIN | (to_terminal_.empty() ? 0 : POLLOUT)), 0};
  }
  for (const int fd : {stdout_read_, report_read_})
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  if (count == 0) {
    if (!reaped_ && timeout_ms > 0) std::this_thread::sleep_for(PtyDuration{timeout_ms});
    Reap(false);
    return;
  }
  if (poll(fds, count, timeout_ms) < 0 && errno != EINTR) return;

  const auto stamp = [this](const char*, size_t) { last_output_ = PtyClock::now(); };
  if (master_ >= 0 && Drain(master_, output_, [&](const char* bytes, size_t n) {
        vterm_input_write(vt_, bytes, n);
        stamp(bytes, n);
      })) {
    // All the child wrote has been read; the modes it left stay readable.
    tcgetattr(master_, &termios_last_);
    CloseFd(master_);
  }
  if (stdout_read_ >= 0 && Drain(stdout_read_, stdout_pipe_, stamp)) CloseFd(stdout_read_);
  if (report_read_ >= 0 && Drain(report_read_, reported_, nullptr)) CloseFd(report_read_);
  Reap(false);
}

PtyClock::time_point PtySession::Send(std::string_view bytes) {
  const PtyClock::time_point at = PtyClock::now();
  to_terminal_.append(bytes);
  const auto deadline = at + kPtyWait;
  do {
    PumpOnce(to_terminal_.empty() ? 0 : kRecheckMs);
  } while (!to_terminal_.empty() && master_ >= 0 && PtyClock::now() < deadline);
  return at;
}

void PtySession::SendSlowly(std::string_view bytes, PtyDuration gap) {
  for (const char byte : bytes) {
    Send(std::string_view(&byte, 1));
    Pump(gap);
  }
}

void PtySession::PressKey(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(vt_, key, mod);
  Send("");
}

void PtySession::SendStdin(std::string_view bytes) {
  while (stdin_write_ >= 0 && !bytes.empty()) {
    const ssize_t n = write(stdin_write_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtySession::CloseStdin() { CloseFd(stdin_write_); }

void PtySession::CloseTerminal() {
  PumpOnce(0);
  if (master_ >= 0) tcgetattr(master_, &termios_last_);
  CloseFd(master_);
  to_terminal_.clear();
}

bool PtySession::WaitUntil(const std::function<bool()>& done, PtyDuration timeout) {
  const auto deadline = PtyClock::now() + timeout;
  PumpOnce(0);
  while (!done()) {
    const auto left = std::chrono::duration_cast<PtyDuration>(deadline - PtyClock::now());
    if (left.count() <= 0) return false;
    PumpOnce(static_cast<int>(std::min<PtyDuration::rep>(left.count(), kRecheckMs)));
  }
  return true;
}

bool PtySession::WaitForText(std::string_view text, PtyDuration timeout) {
  return WaitUntil([&] { return Find(text).has_value(); }, timeout);
}

bool PtySession::WaitForScreen(std::string_view text, PtyDuration timeout) {
  return WaitForText(text, timeout) && WaitQuiet(kPtySettle, timeout);
}

bool PtySession::WaitForGone(std::string_view text, PtyDuration timeout) {
  return WaitUntil([&] { return !Find(text).has_value(); }, timeout);
}

bool PtySession::WaitForExit(PtyDuration timeout) {
  return WaitUntil([&] { return reaped_ && OutputDone(); }, timeout);
}

bool PtySession::WaitQuiet(PtyDuration quiet, PtyDuration timeout) {
  const auto since = PtyClock::now();
  return WaitUntil([&] { return PtyClock::now() - std::max(last_output_, since) >= quiet; },
                   timeout);
}

void PtySession::Pump(PtyDuration duration) {
  const auto deadline = PtyClock::now() + duration;
  do {
    const auto left = std::chrono::duration_cast<PtyDuration>(deadline - PtyClock::now());
    PumpOnce(static_cast<int>(std::clamp<PtyDuration::rep>(left.count(), 0, kRecheckMs)));
  } while (PtyClock::now() < deadline);
}

bool PtySession::PressUntilExit(std::string_view key, PtyDuration every, PtyDuration timeout) {
  const auto deadline = PtyClock::now() + timeout;
  while (PtyClock::now() < deadline) {
    if (!reaped_) Send(key);
    if (WaitForExit(every)) return true;
  }
  return false;
}

std::optional<int> PtySession::WaitStatus() const {
  if (!reaped_) return std::nullopt;
  return status_;
}

std::optional<int> PtySession::ExitCode() const {
  if (!reaped_ || !WIFEXITED(status_)) return std::nullopt;
  return WEXITSTATUS(status_);
}

std::optional<int> PtySession::TermSignal() const {
  if (!reaped_ || !WIFSIGNALED(status_)) return std::nullopt;
  return WTERMSIG(status_);
}

void PtySession::Signal(int sig) const {
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

double PtySession::CpuSeconds() const {
  if (reaped_) return reaped_cpu_;
  if (pid_ <= 0) return 0;
  // The process's CPU clock is the sum of /proc's utime and stime, to the
  // nanosecond instead of the clock tick.
  clockid_t clock;
  timespec ts{};
  if (clock_getcpuclockid(pid_, &clock) == 0 && clock_gettime(clock, &ts) == 0)
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  const std::string stat = ProcFile(pid_, "stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  // After the command name: state is field 3, utime 14, stime 15.
  std::istringstream fields(stat.substr(paren + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void PtySession::Resize(int rows, int cols) {
  PumpOnce(0);  // what was written for the old size lands in the old size
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  if (master_ >= 0) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }
}

int PtySession::ColorOf(VTermColor color, bool bold) const {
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

TermCell PtySession::Cell(int row, int col) const {
  TermCell out;
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return out;
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return out;
  if (cell.chars[0] == static_cast<uint32_t>(-1)) {
    out.ch.clear();  // the right half of a wide character
  } else if (cell.chars[0] != 0) {
    out.ch.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      AppendUtf8(out.ch, cell.chars[i]);
  }
  out.bold = cell.attrs.bold;
  out.fg = ColorOf(cell.fg, cell.attrs.bold);
  out.bg = ColorOf(cell.bg, false);
  if (cell.attrs.reverse) std::swap(out.fg, out.bg);
  return out;
}

std::string PtySession::RowText(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) text += Cell(row, col).ch;
  return text;
}

std::optional<TermPos> PtySession::Find(std::string_view text) const {
  for (int row = 0; row < rows_; ++row) {
    std::string line;
    std::vector<size_t> starts;
    for (int col = 0; col < cols_; ++col) {
      starts.push_back(line.size());
      line += Cell(row, col).ch;
    }
    const size_t at = line.find(text);
    if (at == std::string::npos) continue;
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

std::string PtySession::StdoutBytes() const {
  if (options_.out == PtyStream::kPipe) return stdout_pipe_;
  if (options_.out == PtyStream::kFile) return FileBytes(base_ / "stdout").value_or("");
  return {};
}

termios PtySession::TermiosNow() const {
  termios now = termios_last_;
  if (master_ >= 0) tcgetattr(master_, &now);
  return now;
}
