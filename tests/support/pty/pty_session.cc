// The session: its working directory, the terminal read and written while
// a wait runs, and the waits. Starting the child is pty_start.cc, reading
// the screen back pty_screen.cc, the process-status probes pty_process.cc.
#include "support/pty/pty_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "support/files.h"
#include "support/pty/pty_fd.h"

using pty_detail::CloseFd;

namespace {

// The longest a wait goes without looking at its condition again.
constexpr int kRecheckMs = 10;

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

// How many bytes at the end of `bytes` begin a UTF-8 character that has
// not come whole yet.
size_t IncompleteUtf8Tail(std::string_view bytes) {
  const size_t n = bytes.size();
  for (size_t back = 1; back <= std::min<size_t>(3, n); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[n - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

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
  // All that is there read and stamped before the screen takes any of it
  // in: the time the bytes came, not the time the emulator took for those
  // before them.
  if (master_ >= 0) {
    std::string came;
    const bool ended = Drain(master_, output_, [&](const char* bytes, size_t n) {
      stamp(bytes, n);
      came.append(bytes, n);
    });
    Show(came);
    if (ended) {
      ShowTheRest();
      // All the child wrote has been read; the modes it left stay readable.
      tcgetattr(master_, &termios_last_);
      CloseFd(master_);
    }
  }
  if (stdout_read_ >= 0 && Drain(stdout_read_, stdout_pipe_, stamp)) CloseFd(stdout_read_);
  if (report_read_ >= 0 && Drain(report_read_, reported_, nullptr)) CloseFd(report_read_);
  Reap(false);
}

// libvterm 0.1 loses a character whose bytes come in two writes when
// plain ASCII starts the first (" \xe2\x95" then "\x90" shows two U+FFFD),
// and a read can end anywhere in what the child wrote: a character's first
// bytes wait for the rest.
void PtySession::Show(std::string_view bytes) {
  unshown_.append(bytes);
  const size_t whole = unshown_.size() - IncompleteUtf8Tail(unshown_);
  vterm_input_write(vt_, unshown_.data(), whole);
  unshown_.erase(0, whole);
}

// Once no more can come.
void PtySession::ShowTheRest() {
  vterm_input_write(vt_, unshown_.data(), unshown_.size());
  unshown_.clear();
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
  ShowTheRest();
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

TermPos PtySession::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}
