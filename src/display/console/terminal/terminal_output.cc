#include "display/console/terminal/terminal_output.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/console/terminal/terminal.h"
#include "display/console/terminal/terminal_signals.h"

namespace {

// The file ncurses draws into: in memory where the system can, else a
// temporary file, gone from its folder at once.
int ScreenFile() {
#ifdef ZENKAPUR_HAVE_MEMFD_CREATE
  return memfd_create("zenkapur-screen", MFD_CLOEXEC);
#else
  const char* tmpdir = std::getenv("TMPDIR");
  for (const char* dir : {tmpdir, "/tmp"}) {
    if (dir == nullptr || *dir == '\0') continue;
    std::string name = std::string(dir) + "/zenkapur-screen-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) return -1;
      continue;
    }
    unlink(name.c_str());
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
  }
  return -1;
#endif
}

// Room for what ncurses writes into its memory file between two
// collections, many times over: a repaint of the whole screen takes a few
// tens of kilobytes.
constexpr rlim_t kScreenFileRoom = rlim_t{1} << 20;

// Past this much, once all of it is taken, the file starts again from its
// first byte: a few pages of it at most are ever in memory.
constexpr off_t kScreenFileRewind = 4096;
// What is mapped of it: any frame but a repaint of a large window; one that
// goes past it is read.
constexpr size_t kScreenFileMapped = 64 * 1024;

// The standard output's terminal opened anew by its name, or -1.
int OpenOwnTerminal(int flags) {
  char name[PATH_MAX];
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) return -1;
  return open(name, flags);
}

// A blocking description of the terminal for ncurses to write to itself.
int DirectOutput() {
  int fd = OpenOwnTerminal(O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno != EMFILE && errno != ENFILE) fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  return fd;
}

}  // namespace

// A file size limit counts for the memory file too, and past it a write
// fails; writes to a terminal it does not count.
bool RoomForScreenFile() {
  struct rlimit limit;
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         limit.rlim_cur >= kScreenFileRoom;
}

bool TerminalDevice::OpenOutput() {
  // A description of the terminal of our own, so that its O_NONBLOCK is
  // nobody else's business.
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  out_fd_ = OpenOwnTerminal(kFlags);
  if (out_fd_ < 0 && errno != EMFILE && errno != ENFILE) out_fd_ = open("/proc/self/fd/1", kFlags);
  struct stat mine, theirs;
  if (out_fd_ >= 0 && (fstat(out_fd_, &mine) != 0 || fstat(STDOUT_FILENO, &theirs) != 0 ||
                       mine.st_rdev != theirs.st_rdev || !CanWaitOn(out_fd_))) {
    close(out_fd_);
    out_fd_ = -1;
    errno = 0;
  }
  if (out_fd_ < 0) {
    if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) return false;
    // Not ours to open (another user's terminal): the shared one, made
    // non-blocking for each write alone.
    out_fd_ = STDOUT_FILENO;
  }
  KeepOutput(out_fd_);
  // Where the memory file cannot grow (a file size limit), ncurses draws
  // on a description of the terminal of its own, which blocks as any
  // terminal program's does.
  direct_ = !RoomForScreenFile();
  const int drawn = direct_ ? DirectOutput() : ScreenFile();
  if (drawn < 0) return false;
  drawn_ = fdopen(drawn, "w");
  if (drawn_ == nullptr) {
    close(drawn);
    return false;
  }
  own_out_ = out_fd_ != STDOUT_FILENO;
  drawn_at_ = drawn_end_ = 0;
  if (!direct_) {
    // Read where it lies, without a copy or a call for it.
    void* map = mmap(nullptr, kScreenFileMapped, PROT_READ, MAP_SHARED, drawn, 0);
    drawn_map_ = map == MAP_FAILED ? nullptr : static_cast<const char*>(map);
  }
  return true;
}

void TerminalDevice::CloseOutput() {
  if (drawn_map_ != nullptr) munmap(const_cast<char*>(drawn_map_), kScreenFileMapped);
  drawn_map_ = nullptr;
  if (drawn_ != nullptr) std::fclose(drawn_);
  drawn_ = nullptr;
  if (out_fd_ >= 0 && out_fd_ != STDOUT_FILENO) close(out_fd_);
  out_fd_ = -1;
  KeepOutput(STDOUT_FILENO);
  pending_.clear();
}

// What ncurses wrote into the memory file since the last look, until
// Taken(); in `copy` where the file is not mapped.
std::string_view TerminalDevice::Drawn(std::string& copy) {
  if (drawn_ == nullptr || direct_) return {};
  const int fd = fileno(drawn_);
  const off_t end = lseek(fd, 0, SEEK_CUR);
  if (end <= drawn_at_) return {};
  drawn_end_ = end;
  const size_t size = static_cast<size_t>(end - drawn_at_);
  if (drawn_map_ != nullptr && end <= static_cast<off_t>(kScreenFileMapped))
    return std::string_view(drawn_map_ + drawn_at_, size);
  copy.resize(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, copy.data() + got, size - got, drawn_at_ + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  copy.resize(got);
  return copy;
}

// Done with all that Drawn gave.
void TerminalDevice::Taken() {
  if (drawn_ == nullptr || direct_) return;
  drawn_at_ = std::max(drawn_at_, drawn_end_);
  if (drawn_at_ >= kScreenFileRewind) DropDrawn();
}

// Where ncurses writes next in the memory file.
off_t TerminalDevice::DrawnEnd() {
  return drawn_ == nullptr || direct_ ? 0 : lseek(fileno(drawn_), 0, SEEK_CUR);
}

// Forgets what ncurses wrote into the memory file from `from` on.
void TerminalDevice::DropDrawn(off_t from) {
  if (drawn_ == nullptr || direct_) return;
  const int fd = fileno(drawn_);
  if (ftruncate(fd, from) != 0) {
    // The old bytes stay in the file; the offset going back is what counts.
  }
  lseek(fd, from, SEEK_SET);
  drawn_at_ = std::min(drawn_at_, from);
  drawn_end_ = std::min(drawn_end_, from);
}

// Moves what ncurses wrote into the memory file on to pending_.
void TerminalDevice::Collect() {
  std::string copy;
  pending_.append(Drawn(copy));
  Taken();
}

ssize_t TerminalDevice::WriteOut(const char* data, size_t size) {
  // A description of our own is non-blocking for good.
  return own_out_ ? write(out_fd_, data, size) : WriteWithoutBlocking(out_fd_, data, size);
}

// Writes pending_ as far as the terminal takes it, waiting up to wait_ms
// (-1: as long as it takes) for the rest. False when some is left: time up,
// a request to end came, or the terminal is gone (then nothing is left).
bool TerminalDevice::Send(int wait_ms) {
  const int64_t start = MonotonicMs();
  bool promised = false;  // the terminal said it would take some
  while (!pending_.empty()) {
    const ssize_t n = WriteOut(pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(0, static_cast<size_t>(n));
      promised = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      pending_.clear();
      return false;
    }
    if (EndRequested()) return false;
    int left = -1;
    if (wait_ms >= 0) {
      const int64_t rest = wait_ms - (MonotonicMs() - start);
      if (rest <= 0) return false;
      left = static_cast<int>(rest);
    }
    if (promised) {
      // It said so and took nothing (room for less than one character):
      // a pause rather than a spin.
      WaitForEvents(nullptr, 0, left >= 0 ? std::min(left, kRetryMs) : kRetryMs, false);
      promised = false;
      continue;
    }
    struct pollfd out = {out_fd_, POLLOUT, 0};
    if (WaitForEvents(&out, 1, left, false) > 0) {
      if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        pending_.clear();
        return false;
      }
      promised = true;
    }
  }
  return true;
}

// ncurses' refresh, into the memory file, and on to the terminal as far as
// it takes it now. While the terminal is far behind, the refresh waits: the
// changes add up in ncurses and go in one once it has caught up.
void TerminalDevice::Refresh() {
  if (pending_.size() > kBacklog) {
    held_ = true;
    return;
  }
  held_ = false;
  refresh();
  // Straight to the terminal from the memory file, where nothing waits
  // before it; only what the terminal does not take now waits in pending_.
  std::string copy;
  std::string_view drawn = Drawn(copy);
  if (pending_.empty() && !drawn.empty()) {
    ssize_t n;
    do {
      n = WriteOut(drawn.data(), drawn.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0)
      drawn.remove_prefix(static_cast<size_t>(n));
    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
      drawn = {};  // the terminal is gone, as Send finds it
  }
  pending_.append(drawn);
  Taken();
  Send(0);
}
