#include "display/console/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
              "the handlers read these");

std::atomic<int> gEnd{0};
std::atomic<int> gSuspend{0};
std::atomic<int> gResume{0};
std::atomic<int> gResize{0};

struct termios gFound;
std::atomic<int> gFoundKept{0};
std::string gRestoreStore;
std::atomic<const char*> gRestore{nullptr};
std::atomic<size_t> gRestoreLen{0};
std::atomic<int> gOutput{STDOUT_FILENO};
// Set by the first crash: a second one on the way out (a sanitizer aborting
// after its report) finds the terminal given back already.
std::atomic<int> gCrashRestored{0};

// Raised from outside, or by the kernel for a limit: served at the next wait.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                               SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                               SIGPROF, SIGIO,   SIGPWR};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kScreenSignals[] = {SIGCONT, SIGWINCH};
// Raised by what the process itself does: nothing after them can wait.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kMaxSignal = NSIG;
struct sigaction gBefore[kMaxSignal];
bool gCaught[kMaxSignal];
sigset_t gFlagged;  // the signals whose handler sets a flag
sigset_t gMaskFound;  // the signal mask before CatchSignals
bool gMaskKept = false;

// For the crash handler alone: a sanitizer brings a stack of its own.
alignas(16) char gCrashStack[64 * 1024];

// The stop's default action, from within its handler: it stops here, and
// the call it interrupted fails with EINTR once continued.
void StopByDefault(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(sig, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  sigaction(sig, &ours, nullptr);
}

void OnSignal(int sig) {
  switch (sig) {
    case SIGTTIN:
    case SIGTTOU: {
      // The kernel's answer to touching the terminal from the background:
      // nothing of ours is on it to give back, so stop as by default.
      const int saved = errno;
      const pid_t fg = tcgetpgrp(STDIN_FILENO);
      if (fg > 0 && fg != getpgrp()) {
        StopByDefault(sig);
      } else {
        gSuspend.store(sig);
      }
      errno = saved;
      break;
    }
    case SIGTSTP:
      gSuspend.store(sig);
      break;
    case SIGCONT:
      gResume.store(1);
      break;
    case SIGWINCH:
      gResize.store(1);
      break;
    default: {
      int none = 0;
      gEnd.compare_exchange_strong(none, sig);
    }
  }
}

// A fault comes again when the instruction runs again.
bool Refaults(int sig, const siginfo_t* info) {
  return info != nullptr && info->si_code > 0 &&
         (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
}

// Undoes the full screen and the modes, then lets the signal meet the
// action it had before us: the default, or a sanitizer's report.
void OnCrash(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  if (gCrashRestored.exchange(1) == 0) {
    WriteRestoreText();
    if (gFoundKept.load()) tcsetattr(STDIN_FILENO, TCSANOW, &gFound);
  }
  struct sigaction before = gBefore[sig];
  if (before.sa_handler == SIG_IGN) before.sa_handler = SIG_DFL;
  sigaction(sig, &before, nullptr);
  // Blocked while we run, it comes once we return.
  if (!Refaults(sig, info)) raise(sig);
  errno = saved;
}

// When exit() runs while the full screen is up, nothing else gives the
// terminal back.
void RestoreAtExit() {
  if (!gFoundKept.load()) return;
  WriteRestoreText();
  SetModes(gFound);
}

void Catch(int sig, const struct sigaction& action) {
  if (gCaught[sig] || sigaction(sig, &action, &gBefore[sig]) != 0) return;
  gCaught[sig] = true;
  // Ignored when we started (nohup, a background job): stays ignored.
  if (gBefore[sig].sa_handler == SIG_IGN && sig != SIGCONT && sig != SIGWINCH) {
    sigaction(sig, &gBefore[sig], nullptr);
    gCaught[sig] = false;
    return;
  }
  if (action.sa_handler == OnSignal) sigaddset(&gFlagged, sig);
}

void UseCrashStack() {
  stack_t now;
  // A sanitizer may have set one up already; it serves us as well.
  if (sigaltstack(nullptr, &now) == 0 && !(now.ss_flags & SS_DISABLE)) return;
  stack_t ours{};
  ours.ss_sp = gCrashStack;
  ours.ss_size = sizeof gCrashStack;
  sigaltstack(&ours, nullptr);
}

bool Pending(bool any_signal) {
  return any_signal ? SignalsPending() : gEnd.load() != 0;
}

}  // namespace

void KeepFoundModes(const struct termios& found, std::string_view restore) {
  static bool at_exit = false;
  if (!at_exit) at_exit = std::atexit(RestoreAtExit) == 0;
  gRestoreLen.store(0);
  gRestore.store(nullptr);
  gRestoreStore.assign(restore);
  gRestore.store(gRestoreStore.data());
  gRestoreLen.store(gRestoreStore.size());
  gFound = found;
  gFoundKept.store(1);
}

const struct termios& FoundModes() { return gFound; }

void RestoreFoundModes() {
  if (gFoundKept.load()) SetModes(gFound);
  gFoundKept.store(0);
  gRestoreLen.store(0);
}

void KeepOutput(int fd) { gOutput.store(fd >= 0 ? fd : STDOUT_FILENO); }

void WriteRestoreText() {
  const char* text = gRestore.load();
  size_t left = gRestoreLen.load();
  if (text == nullptr) return;
  const int fd = gOutput.load();
  while (left > 0) {
    const ssize_t n = WriteWithoutBlocking(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

bool SetModes(const struct termios& modes) {
  for (;;) {
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

ssize_t WriteWithoutBlocking(int fd, const void* data, size_t size) {
  const int flags = fcntl(fd, F_GETFL);
  // Shared with whoever else has the terminal open: non-blocking for this
  // one write only.
  const bool toggle = flags >= 0 && !(flags & O_NONBLOCK);
  if (toggle) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t n = write(fd, data, size);
  const int saved = errno;
  if (toggle) fcntl(fd, F_SETFL, flags);
  errno = saved;
  return n;
}

void CatchSignals(bool full_screen) {
  gSuspend.store(0);
  gResume.store(0);
  gResize.store(0);
  UseCrashStack();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int sig : kEndSignals) Catch(sig, action);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig, action);
  if (full_screen) {
    for (const int sig : kStopSignals) Catch(sig, action);
    for (const int sig : kScreenSignals) Catch(sig, action);
  }
  struct sigaction crash {};
  crash.sa_sigaction = OnCrash;
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&crash.sa_mask);
  for (const int sig : kCrashSignals) Catch(sig, crash);
  // Blocked by whoever started us, they would never come.
  sigset_t caught;
  sigemptyset(&caught);
  for (int sig = 1; sig < kMaxSignal; ++sig)
    if (gCaught[sig]) sigaddset(&caught, sig);
  sigset_t found;
  if (sigprocmask(SIG_UNBLOCK, &caught, &found) == 0 && !gMaskKept) {
    gMaskFound = found;
    gMaskKept = true;
  }
}

void ReleaseSignals() {
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!gCaught[sig]) continue;
    sigaction(sig, &gBefore[sig], nullptr);
    gCaught[sig] = false;
  }
  sigemptyset(&gFlagged);
  if (gMaskKept) sigprocmask(SIG_SETMASK, &gMaskFound, nullptr);
  gMaskKept = false;
}

int WaitForEvents(struct pollfd* fds, nfds_t count, int timeout_ms, bool any_signal) {
  // Blocked from the test to the wait, so that one coming in between still
  // ends the wait: ppoll lets them in only while it waits.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &gFlagged, &before);
  int ready = -1;
  int err = EINTR;
  if (!Pending(any_signal)) {
    struct timespec wait {};
    wait.tv_sec = timeout_ms / 1000;
    wait.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
    ready = ppoll(fds, count, timeout_ms < 0 ? nullptr : &wait, &before);
    err = errno;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = err;
  return ready;
}

bool SignalsPending() {
  return gEnd.load() || gSuspend.load() || gResume.load() || gResize.load();
}

int EndRequested() { return gEnd.load(); }

SignalsSeen TakeSignals() {
  SignalsSeen seen;
  seen.end = gEnd.load();
  seen.suspend = gSuspend.exchange(0);
  seen.resume = gResume.exchange(0) != 0;
  gResize = 0;
  return seen;
}

bool Ignored(int sig) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void StopHere(int sig, bool whole_group) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(sig, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // To ourselves, the stop comes before kill() returns.
  if (!whole_group || kill(0, sig) != 0) raise(sig);
  // Continued; the SIGCONT that did it, and a stop that came meanwhile,
  // need no more.
  sigaction(sig, &ours, nullptr);
  gSuspend.store(0);
  gResume.store(0);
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
  if (const int sig = gEnd.load()) DieBy(sig);
}
