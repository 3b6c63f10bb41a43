#include "display/console/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

volatile sig_atomic_t gEnd = 0;
volatile sig_atomic_t gSuspend = 0;
volatile sig_atomic_t gResume = 0;
volatile sig_atomic_t gResize = 0;
int gWakeRead = -1;
volatile sig_atomic_t gWakeWrite = -1;

struct termios gFound;
volatile sig_atomic_t gFoundKept = 0;
char gRestore[512];
volatile sig_atomic_t gRestoreLen = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kScreenSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxSignal = 65;
struct sigaction gBefore[kMaxSignal];
bool gCaught[kMaxSignal];

void OnSignal(int sig) {
  const int saved = errno;
  switch (sig) {
    case SIGTSTP:
      gSuspend = 1;
      break;
    case SIGCONT:
      gResume = 1;
      break;
    case SIGWINCH:
      gResize = 1;
      break;
    default:
      gEnd = sig;
  }
  const int fd = gWakeWrite;
  const char byte = 0;
  if (fd >= 0 && write(fd, &byte, 1) < 0) {
    // A full pipe wakes the read all the same.
  }
  errno = saved;
}

// Undoes the full screen and the modes, then lets the signal meet the
// action it had before us: the default, or a sanitizer's report.
void OnCrash(int sig, siginfo_t* info, void*) {
  if (gRestoreLen > 0 && write(STDOUT_FILENO, gRestore, static_cast<size_t>(gRestoreLen)) < 0) {
    // Nothing more can be done for the screen.
  }
  if (gFoundKept) tcsetattr(STDIN_FILENO, TCSANOW, &gFound);
  struct sigaction before = gBefore[sig];
  if (before.sa_handler == SIG_IGN) before.sa_handler = SIG_DFL;
  sigaction(sig, &before, nullptr);
  // A fault comes again when the instruction runs again; a sent signal has
  // to be sent again.
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

// When exit() runs while the full screen is up, nothing else gives the
// terminal back.
void RestoreAtExit() {
  if (!gFoundKept) return;
  if (gRestoreLen > 0 && write(STDOUT_FILENO, gRestore, static_cast<size_t>(gRestoreLen)) < 0) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &gFound);
}

void Catch(int sig, const struct sigaction& action) {
  if (gCaught[sig] || sigaction(sig, &action, &gBefore[sig]) != 0) return;
  gCaught[sig] = true;
  // Ignored when we started (nohup, a background job): stays ignored.
  if (gBefore[sig].sa_handler == SIG_IGN && sig != SIGCONT && sig != SIGWINCH) {
    sigaction(sig, &gBefore[sig], nullptr);
    gCaught[sig] = false;
  }
}

}  // namespace

void KeepFoundModes(const struct termios& found, std::string_view restore) {
  static bool at_exit = false;
  if (!at_exit) at_exit = std::atexit(RestoreAtExit) == 0;
  gFound = found;
  const size_t n = restore.size() <= sizeof gRestore ? restore.size() : 0;
  std::memcpy(gRestore, restore.data(), n);
  gRestoreLen = static_cast<sig_atomic_t>(n);
  gFoundKept = 1;
}

const struct termios& FoundModes() { return gFound; }

void RestoreFoundModes(int when) {
  if (gFoundKept) tcsetattr(STDIN_FILENO, when, &gFound);
  gFoundKept = 0;
  gRestoreLen = 0;
}

bool CatchSignals(bool full_screen) {
  if (gWakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
  }
  gSuspend = 0;
  gResume = 0;
  gResize = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int sig : kEndSignals) Catch(sig, action);
  if (full_screen)
    for (const int sig : kScreenSignals) Catch(sig, action);
  struct sigaction crash {};
  crash.sa_sigaction = OnCrash;
  crash.sa_flags = SA_SIGINFO;
  sigemptyset(&crash.sa_mask);
  for (const int sig : kCrashSignals) Catch(sig, crash);
  return true;
}

void ReleaseSignals() {
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!gCaught[sig]) continue;
    sigaction(sig, &gBefore[sig], nullptr);
    gCaught[sig] = false;
  }
  if (gWakeRead < 0) return;
  const int write_end = gWakeWrite;
  gWakeWrite = -1;
  close(write_end);
  close(gWakeRead);
  gWakeRead = -1;
}

int SignalWakeFd() { return gWakeRead; }

void DrainSignalWake() {
  char buf[64];
  while (gWakeRead >= 0 && read(gWakeRead, buf, sizeof buf) > 0) {
  }
}

bool SignalsPending() { return gEnd || gSuspend || gResume || gResize; }

SignalsSeen TakeSignals() {
  SignalsSeen seen;
  seen.end = gEnd;
  seen.suspend = gSuspend;
  gSuspend = 0;
  seen.resume = gResume;
  gResume = 0;
  seen.resize = gResize;
  gResize = 0;
  return seen;
}

void StopHere() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued; the SIGCONT that did it needs no more.
  sigaction(SIGTSTP, &ours, nullptr);
  gResume = 0;
}

void DieBy(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void EndIfAsked() {
  if (gEnd) DieBy(gEnd);
}
