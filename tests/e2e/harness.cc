#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Moves fd out of the way of 0-2 before they are replaced; the harness may
// itself have been started with one of them closed.
int Lift(int fd) { return fd < 0 ? fd : fcntl(fd, F_DUPFD, 10); }

std::string Hex(unsigned long v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

}  // namespace

int PcFromAnsi(int ansi) { return (ansi & 8) | (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

Session::Session(Options options)
    : options_(std::move(options)), rows_(options_.rows), cols_(options_.cols) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zenkapur-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  base_ = pattern;
  cwd_ = base_ / "cwd";
  std::filesystem::create_directory(cwd_);

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Session::OnTermOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &Session::OnTermProp;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

Session::~Session() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(master_);
  CloseFd(stdin_write_);
  CloseFd(stdout_read_);
  if (vt_ != nullptr) vterm_free(vt_);
  if (!base_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
}

void Session::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(cwd_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) ADD_FAILURE() << "cannot write " << (cwd_ / name);
}

std::optional<std::string> Session::ReadFile(const std::string& name) const {
  std::ifstream file(cwd_ / name, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

::testing::AssertionResult Session::Start() {
  if (pid_ > 0) return ::testing::AssertionFailure() << "started twice";
  if (base_.empty()) return ::testing::AssertionFailure() << "no working directory";
  // A write to a pipe whose reader has gone must be an error here, not death.
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argv_text{options_.program};
  argv_text.insert(argv_text.end(), options_.args.begin(), options_.args.end());
  std::map<std::string, std::string> env{
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", base_.string()},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env[name] = value;
  for (const auto& [name, value] : options_.env) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (auto& s : argv_text) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
    return ::testing::AssertionFailure() << "openpty: " << std::strerror(errno);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave, &termios_start_);
  termios_last_ = termios_start_;

  int in_fd = slave, out_fd = slave;
  int in_other = -1, out_other = -1;  // the harness's ends of the pipes
  auto open_or_fail = [](const std::filesystem::path& path, int flags) {
    return open(path.c_str(), flags | O_CLOEXEC, 0644);
  };
  switch (options_.in) {
    case Stream::kTerminal:
      break;
    case Stream::kNull:
      in_fd = open_or_fail("/dev/null", O_RDONLY);
      break;
    case Stream::kPipe: {
      int p[2];
      if (pipe2(p, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "pipe";
      in_fd = p[0];
      in_other = p[1];
      break;
    }
    case Stream::kFile: {
      std::ofstream(base_ / "stdin", std::ios::binary) << options_.stdin_bytes;
      in_fd = open_or_fail(base_ / "stdin", O_RDONLY);
      break;
    }
  }
  switch (options_.out) {
    case Stream::kTerminal:
      break;
    case Stream::kNull:
      out_fd = open_or_fail("/dev/null", O_WRONLY);
      break;
    case Stream::kPipe: {
      int p[2];
      if (pipe2(p, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "pipe";
      out_fd = p[1];
      out_other = p[0];
      break;
    }
    case Stream::kFile:
      out_fd = open_or_fail(base_ / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
      break;
  }
  if (in_fd < 0 || out_fd < 0)
    return ::testing::AssertionFailure() << "cannot open a standard stream";

  int exec_error[2];
  if (pipe2(exec_error, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "pipe";
  int report[2] = {-1, -1};
  if (options_.job && pipe2(report, O_CLOEXEC) != 0)
    return ::testing::AssertionFailure() << "pipe";
  const bool job = options_.job;
  const std::string cwd = cwd_.string();

  pid_ = fork();
  if (pid_ < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    const int tty = Lift(slave), in = Lift(in_fd), out = Lift(out_fd);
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
    int err = 0;
    if (job && chdir(cwd.c_str()) == 0) {
      // The keeper leads the session as a login shell would, runs the
      // program as its foreground job, and reports the job's pid and end.
      const pid_t game = fork();
      if (game == 0) {
        setpgid(0, 0);
        // Taking the terminal from a background group raises SIGTTOU.
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        tcsetpgrp(2, getpid());
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        err = errno;
        ssize_t ignored = write(exec_error[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
      }
      if (game < 0) _exit(127);
      setpgid(game, game);
      // A hangup is the job's to take. Holding no end of the terminal, the
      // keeper lets the harness see it closed once the job is gone.
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGHUP, &ignore, nullptr);
      const int report_fd = report[1];
      for (int fd = 0; fd < 4096; ++fd)
        if (fd != report_fd) close(fd);
      ssize_t ignored = write(report_fd, &game, sizeof game);
      int status = 0;
      rusage usage{};
      while (wait4(game, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      const long long cpu_us =
          static_cast<long long>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
          usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
      ignored = write(report_fd, &status, sizeof status);
      ignored = write(report_fd, &cpu_us, sizeof cpu_us);
      (void)ignored;
      _exit(0);
    }
    if (!job && chdir(cwd.c_str()) == 0) execve(argv[0], argv.data(), envp.data());
    err = errno;
    ssize_t ignored = write(exec_error[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }

  if (job) {
    close(report[1]);
    report_ = report[0];
    keeper_ = pid_;
    pid_t game = -1;
    ssize_t got;
    do {
      got = read(report_, &game, sizeof game);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof game)) {
      pid_ = -1;
      close(exec_error[0]);
      close(exec_error[1]);
      close(slave);
      ReapJob(true);
      return ::testing::AssertionFailure() << "the job's parent died";
    }
    pid_ = game;
  }

  close(slave);
  if (in_fd != slave) close(in_fd);
  if (out_fd != slave) close(out_fd);
  close(exec_error[1]);
  stdin_write_ = in_other;
  stdout_read_ = out_other;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (stdout_read_ >= 0) fcntl(stdout_read_, F_SETFL, fcntl(stdout_read_, F_GETFL) | O_NONBLOCK);

  int err = 0;
  ssize_t n;
  do {
    n = read(exec_error[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(exec_error[0]);
  last_output_ = Clock::now();
  if (n > 0) {
    Reap(true);
    return ::testing::AssertionFailure()
           << "cannot run " << options_.program << ": " << std::strerror(err);
  }
  return ::testing::AssertionSuccess();
}

int Session::OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<Session*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) {
    self->alt_screen_ = val->boolean != 0;
    self->alt_screen_ever_ |= self->alt_screen_;
  } else if (prop == VTERM_PROP_CURSORVISIBLE) {
    self->cursor_visible_ = val->boolean != 0;
  }
  return 1;
}

void Session::OnTermOutput(const char* bytes, size_t len, void* user) {
  static_cast<Session*>(user)->to_terminal_.append(bytes, len);
}

void Session::Reap(bool block) {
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
void Session::ReapJob(bool block) {
  if (reaped_) return;
  constexpr size_t kReport = sizeof(int) + sizeof(long long);
  while (report_ >= 0 && report_bytes_.size() < kReport) {
    pollfd ready{report_, POLLIN, 0};
    if (!block && poll(&ready, 1, 0) <= 0) return;
    char buf[64];
    const ssize_t n = read(report_, buf, sizeof buf);
    if (n > 0)
      report_bytes_.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  CloseFd(report_);
  int keeper_status = 0;
  while (waitpid(keeper_, &keeper_status, 0) < 0 && errno == EINTR) {
  }
  keeper_ = -1;
  reaped_ = true;
  if (report_bytes_.size() < kReport) {
    status_ = keeper_status;
    return;
  }
  long long cpu_us = 0;
  std::memcpy(&status_, report_bytes_.data(), sizeof(int));
  std::memcpy(&cpu_us, report_bytes_.data() + sizeof(int), sizeof cpu_us);
  reaped_cpu_ = static_cast<double>(cpu_us) / 1e6;
}

void Session::PumpOnce(int timeout_ms) {
  if (master_ >= 0 && !to_terminal_.empty()) {
    const ssize_t n = write(master_, to_terminal_.data(), to_terminal_.size());
    if (n > 0)
      to_terminal_.erase(0, static_cast<size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
      to_terminal_.clear();  // nobody left to read it
  }

  pollfd fds[2];
  nfds_t count = 0;
  if (master_ >= 0) {
    fds[count++] = {master_, static_cast<short>(POLLIN | (to_terminal_.empty() ? 0 : POLLOUT)), 0};
  }
  if (stdout_read_ >= 0) fds[count++] = {stdout_read_, POLLIN, 0};
  if (count == 0) {
    if (!reaped_ && timeout_ms > 0) std::this_thread::sleep_for(Duration{timeout_ms});
    Reap(false);
    return;
  }
  if (poll(fds, count, timeout_ms) < 0 && errno != EINTR) return;

  char buf[8192];
  if (master_ >= 0) {
    for (;;) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
        vterm_input_write(vt_, buf, static_cast<size_t>(n));
        last_output_ = Clock::now();
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      // EIO: every holder of the other side has closed it and all it wrote
      // has been read.
      tcgetattr(master_, &termios_last_);
      CloseFd(master_);
      break;
    }
  }
  if (stdout_read_ >= 0) {
    for (;;) {
      const ssize_t n = read(stdout_read_, buf, sizeof buf);
      if (n > 0) {
        stdout_pipe_.append(buf, static_cast<size_t>(n));
        last_output_ = Clock::now();
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      CloseFd(stdout_read_);
      break;
    }
  }
  Reap(false);
}

void Session::Send(std::string_view bytes) {
  to_terminal_.append(bytes);
  const auto deadline = Clock::now() + kWait;
  do {
    PumpOnce(to_terminal_.empty() ? 0 : 10);
  } while (!to_terminal_.empty() && master_ >= 0 && Clock::now() < deadline);
}

void Session::SendSlowly(std::string_view bytes, Duration gap) {
  for (const char byte : bytes) {
    Send(std::string_view(&byte, 1));
    Pump(gap);
  }
}

void Session::PressKey(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(vt_, key, mod);
  Send("");
}

void Session::PressChar(uint32_t unicode, VTermModifier mod) {
  vterm_keyboard_unichar(vt_, unicode, mod);
  Send("");
}

void Session::SendStdin(std::string_view bytes) {
  while (stdin_write_ >= 0 && !bytes.empty()) {
    const ssize_t n = write(stdin_write_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Session::CloseStdin() { CloseFd(stdin_write_); }

void Session::CloseTerminal() {
  PumpOnce(0);
  if (master_ >= 0) tcgetattr(master_, &termios_last_);
  CloseFd(master_);
  to_terminal_.clear();
}

bool Session::WaitUntil(const std::function<bool()>& done, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  PumpOnce(0);
  while (!done()) {
    const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    PumpOnce(static_cast<int>(std::min<Duration::rep>(left.count(), 10)));
  }
  return true;
}

bool Session::WaitForText(std::string_view text, Duration timeout) {
  return WaitUntil([&] { return Find(text).has_value(); }, timeout);
}

bool Session::WaitForScreen(std::string_view text, Duration timeout) {
  return WaitForText(text, timeout) && WaitQuiet(kSettle, timeout);
}

bool Session::WaitForGone(std::string_view text, Duration timeout) {
  return WaitUntil([&] { return !Find(text).has_value(); }, timeout);
}

bool Session::WaitForExit(Duration timeout) {
  return WaitUntil([&] { return reaped_ && OutputDone(); }, timeout);
}

bool Session::WaitQuiet(Duration quiet, Duration timeout) {
  const auto since = Clock::now();
  return WaitUntil([&] { return Clock::now() - std::max(last_output_, since) >= quiet; }, timeout);
}

void Session::Pump(Duration duration) {
  const auto deadline = Clock::now() + duration;
  do {
    const auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
    PumpOnce(static_cast<int>(std::clamp<Duration::rep>(left.count(), 0, 10)));
  } while (Clock::now() < deadline);
}

bool Session::PressUntilExit(std::string_view key, Duration every, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (!reaped_) Send(key);
    if (WaitForExit(every)) return true;
  }
  return false;
}

std::optional<int> Session::ExitCode() const {
  if (!reaped_ || !WIFEXITED(status_)) return std::nullopt;
  return WEXITSTATUS(status_);
}

std::optional<int> Session::TermSignal() const {
  if (!reaped_ || !WIFSIGNALED(status_)) return std::nullopt;
  return WTERMSIG(status_);
}

void Session::Signal(int sig) const {
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

double Session::CpuSeconds() const {
  if (reaped_) return reaped_cpu_;
  if (pid_ <= 0) return 0;
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

void Session::Resize(int rows, int cols) {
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

int Session::ColorOf(VTermColor color, bool bold) const {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  int ansi = -1;
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) {
    ansi = color.indexed.idx;
  } else {
    // 256-colour and direct colours: the nearest of the PC's 16, in ANSI order.
    static constexpr int kPc[16][3] = {
        {0, 0, 0},      {170, 0, 0},    {0, 170, 0},    {170, 85, 0},   {0, 0, 170},    {170, 0, 170},
        {0, 170, 170},  {170, 170, 170}, {85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
        {85, 85, 255},  {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};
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

TermCell Session::Cell(int row, int col) const {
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

std::string Session::RowText(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) text += Cell(row, col).ch;
  return text;
}

std::optional<TermPos> Session::Find(std::string_view text) const {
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

std::string Session::ScreenText() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) text += RowText(row) + "\n";
  return text;
}

std::string Session::StdoutBytes() const {
  if (options_.out == Stream::kPipe) return stdout_pipe_;
  if (options_.out == Stream::kFile) {
    std::ifstream file(base_ / "stdout", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  return {};
}

termios Session::TermiosNow() const {
  termios now = termios_last_;
  if (master_ >= 0) tcgetattr(master_, &now);
  return now;
}

TermPos Session::GameOrigin() const {
  return TermPos{std::max(0, (rows_ - 25) / 2), std::max(0, (cols_ - 40) / 2)};
}

TermCell Session::GameCell(int row, int col) const {
  const TermPos origin = GameOrigin();
  return Cell(origin.row + row - 1, origin.col + col - 1);
}

std::string Session::GameRow(int row) const { return GameSpan(row, 1, 40); }

std::string Session::GameSpan(int row, int col, int count) const {
  std::string text;
  for (int k = 0; k < count; ++k) text += GameCell(row, col + k).ch;
  return text;
}

std::string Session::GameText() const {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += GameRow(row);
  return text;
}

::testing::AssertionResult SameTermios(const termios& before, const termios& after) {
  std::ostringstream diff;
  auto flag = [&](const char* name, tcflag_t a, tcflag_t b) {
    if (a != b) diff << " " << name << " " << Hex(a) << " -> " << Hex(b) << ";";
  };
  flag("c_iflag", before.c_iflag, after.c_iflag);
  flag("c_oflag", before.c_oflag, after.c_oflag);
  flag("c_cflag", before.c_cflag, after.c_cflag);
  flag("c_lflag", before.c_lflag, after.c_lflag);
  for (size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i])
      diff << " c_cc[" << i << "] " << int{before.c_cc[i]} << " -> " << int{after.c_cc[i]} << ";";
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal modes changed:" << diff.str();
}

::testing::AssertionResult TerminalGivenBack(const Session& session) {
  if (!session.Exited()) return ::testing::AssertionFailure() << "still running";
  if (session.AltScreen()) return ::testing::AssertionFailure() << "left in the alternate screen";
  if (!session.CursorVisible()) return ::testing::AssertionFailure() << "cursor left hidden";
  return SameTermios(session.TermiosAtStart(), session.TermiosNow());
}

std::string SmallBank() {
  return "ABOUTBEACHCRANEDANCEEARTHFLAMEGRAPEHOUSEIVORYJOLLYKNIFELEMONMANGO"
         "NOBLEOCEANPIANOQUEENRADIOSUGARTIGERUNCLEVOICEWORLDYOUTHZEBRA";
}

std::string GameBank() {
  std::ifstream file(ZENKAPUR_SOURCE_DIR "/WORDS.DAT", std::ios::binary);
  if (file) {
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string bank = bytes.str();
    bool ok = bank.size() >= 10 && bank.size() % 5 == 0 && bank.size() <= 32765;
    for (size_t i = 0; ok && i < bank.size(); ++i) ok = bank[i] >= 'A' && bank[i] <= 'Z';
    for (size_t i = 5; ok && i < bank.size(); i += 5) ok = bank.compare(i - 5, 5, bank, i, 5) <= 0;
    if (ok) return bank;
  }
  return SmallBank();
}

}  // namespace e2e
