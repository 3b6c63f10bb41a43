// Process-status probes: the child's state, its figures in /proc, how it
// ended and the processor time it took.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "support/files.h"
#include "support/pty/pty_fd.h"
#include "support/pty/pty_session.h"

using pty_detail::CloseFd;

namespace {

// A file that cannot be opened gives an empty string, so the parsers below see a process that is
// gone as text without the field they look for.
std::string ProcFile(pid_t pid, const char* name) {
  return FileBytes("/proc/" + std::to_string(pid) + "/" + name).value_or("");
}

// Takes the first line whose name matches in full, from the line's start up to the colon. So
// "voluntary_ctxt_switches" does not match the "nonvoluntary_ctxt_switches" line, and a unit after
// the number is left unread.
std::optional<long> StatusField(const std::string& status, std::string_view field) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    // The size test comes first because it keeps the look at line[field.size()] inside the line.
    if (line.size() <= field.size() || line.compare(0, field.size(), field) != 0 ||
        line[field.size()] != ':')
      continue;
    std::istringstream fields(line.substr(field.size() + 1));
    long value = 0;
    if (fields >> value) return value;
  }
  return std::nullopt;
}

}  // namespace

char ProcessState(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  // The command name stands in parentheses and may itself hold blanks or a ')', so only the last
  // ')' ends it. In "42 (a) b) S 1" that is index 8, and the state letter is two further on, at
  // index 10.
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
}

std::optional<long> ProcStatusField(pid_t pid, std::string_view field) {
  return StatusField(ProcFile(pid, "status"), field);
}

std::optional<long> ContextSwitches(pid_t pid) {
  // Both counts come from one read of the file, so they belong to the same moment.
  const std::string status = ProcFile(pid, "status");
  const std::optional<long> voluntary = StatusField(status, "voluntary_ctxt_switches");
  const std::optional<long> involuntary = StatusField(status, "nonvoluntary_ctxt_switches");
  if (!voluntary || !involuntary) return std::nullopt;
  return *voluntary + *involuntary;
}

void PtySession::Reap(bool block) {
  if (keeper_ > 0) {
    ReapJob(block);
    return;
  }
  // A child can be waited for only once; later calls keep the status and CPU time already stored.
  if (pid_ <= 0 || reaped_) return;
  rusage usage{};
  pid_t r;
  do {
    r = wait4(pid_, &status_, block ? 0 : WNOHANG, &usage);
  } while (r < 0 && errno == EINTR);
  // With WNOHANG, 0 means the child still runs; that and an error both leave the session unreaped,
  // so a later call tries again.
  if (r != pid_) return;
  reaped_ = true;
  reaped_cpu_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The keeper writes the job's wait status and CPU time once it has ended.
void PtySession::ReapJob(bool block) {
  if (reaped_) return;
  constexpr size_t kReport = sizeof(int) + sizeof(long long);
  // Bytes read so far stay in keeper_bytes_, so a report that arrives in pieces is completed over
  // several non-blocking calls.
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
  // This wait blocks even when `block` is false, but is reached only after the full report has
  // come or reading the pipe has ended.
  while (waitpid(keeper_, &keeper_status, 0) < 0 && errno == EINTR) {
  }
  keeper_ = -1;
  reaped_ = true;
  // Without a full report the keeper's own wait status stands for the job's, and the CPU time
  // stays 0.
  if (keeper_bytes_.size() < kReport) {
    status_ = keeper_status;
    return;
  }
  long long cpu_us = 0;
  // The two values lie packed with no padding, so they are copied out instead of read in place,
  // where the second could be misaligned.
  std::memcpy(&status_, keeper_bytes_.data(), sizeof(int));
  std::memcpy(&cpu_us, keeper_bytes_.data() + sizeof(int), sizeof cpu_us);
  reaped_cpu_ = static_cast<double>(cpu_us) / 1e6;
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
  // Once reaped, the pid may be given to another process, and kill with -1 would signal every
  // process it may reach.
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
  // The first word read is field 3, so the index follows the numbering of the whole line.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  // Both figures are in clock ticks: 250 ticks at 100 a second give 2.5 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
