// Starting the child: the terminal, its standard streams, the fork, and
// for a job the keeper that leads its session.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "support/pty/pty_session.h"

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

extern char** environ;

namespace {

// Moves fd out of the way of 0-2 before they are replaced; the session may
// itself have been started with one of them closed.
int Lift(int fd) { return fd < 0 ? fd : fcntl(fd, F_DUPFD, 10); }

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
