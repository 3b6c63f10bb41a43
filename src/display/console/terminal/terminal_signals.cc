#include "display/console/terminal/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#ifndef ZENKAPUR_HAVE_PPOLL
#include <sys/select.h>
#endif

#include <atomic>
#include <cstdlib>
#include <string>

#include "text/text.h"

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
CONSTANT_INIT std::string gRestoreStore;
std::atomic<const char*> gRestore{nullptr};
std::atomic<size_t> gRestoreLen{0};
std::atomic<int> gOutput{STDOUT_FILENO};
// Set by the first crash: a second one on the way out (a sanitizer aborting
// after its report) finds the terminal given back already.
std::atomic<int> gCrashRestored{0};

// Raised from outside, or by the kernel for a limit: served at the next wait.
// Past the first eight, each where the system has it.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
#ifdef SIGXCPU
                               SIGXCPU,
#endif
#ifdef SIGXFSZ
                               SIGXFSZ,
#endif
#ifdef SIGVTALRM
                               SIGVTALRM,
#endif
#ifdef SIGPROF
                               SIGPROF,
#endif
#ifdef SIGIO
                               SIGIO,
#endif
#ifdef SIGSTKFLT
                               SIGSTKFLT,
#endif
#ifdef SIGPWR
                               SIGPWR,
#endif
};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kScreenSignals[] = {SIGCONT, SIGWINCH};
// Raised by what the process itself does: nothing after them can wait.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Past every system's signal numbers (Linux 64, FreeBSD 128, whatever NSIG
// says there).
constexpr int kMaxSignal = 129;
bool gCaught[kMaxSignal];
sigset_t gFlagged;  // the signals whose handler sets a flag
sigset_t gMaskFound;  // the signal mask before CatchSignals
bool gMaskKept = false;

// The actions found before ours, kept whole only where they are not the
// system's default, as nearly all are: a table of every signal's would
// take four pages of a waiting game's memory.
struct KeptAction {
  int sig;
  struct sigaction action;
};
constexpr int kMaxKept = 32;
KeptAction gKept[kMaxKept];
int gKeptCount = 0;

// With no handler to run, an action's mask and flags do nothing for the
// signals caught here (SIGCHLD, whose flags would, is none of them).
bool IsDefault(const struct sigaction& action) { return action.sa_handler == SIG_DFL; }

// The action sig had before ours (async-signal-safe).
struct sigaction ActionBefore(int sig) {
  for (int i = 0; i < gKeptCount; ++i)
    if (gKept[i].sig == sig) return gKept[i].action;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return action;
}

void ForgetActionBefore(int sig) {
  for (int i = 0; i < gKeptCount; ++i)
    if (gKept[i].sig == sig) {
      gKept[i] = gKept[--gKeptCount];
      return;
    }
}

// For the crash handler alone: a sanitizer brings a stack of its own.
alignas(16) char gCrashStack[64 * 1024];

// Sends sig with its default action in force and unblocked, to the whole
// process group or to us alone; to us it comes before kill() returns. A stop
// returns once continued, with the action sig had before set again.
void ByDefaultAction(int sig, bool whole_group) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction before {};
  sigaction(sig, &dfl, &before);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  if (!whole_group || kill(0, sig) != 0) raise(sig);
  sigaction(sig, &before, nullptr);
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
        // Once continued, the call that touched the terminal fails with
        // EINTR and is made again.
        ByDefaultAction(sig, false);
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
  struct sigaction before = ActionBefore(sig);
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
  struct sigaction before;
  if (sig <= 0 || sig >= kMaxSignal || gCaught[sig] || sigaction(sig, &action, &before) != 0) return;
  // Ignored when we started (nohup, a background job): stays ignored. And
  // where there is no room to keep what it was, it stays as it was.
  const bool keep = !IsDefault(before);
  if ((before.sa_handler == SIG_IGN && sig != SIGCONT && sig != SIGWINCH) ||
      (keep && gKeptCount == kMaxKept)) {
    sigaction(sig, &before, nullptr);
    return;
  }
  if (keep) gKept[gKeptCount++] = {sig, before};
  gCaught[sig] = true;
  if (action.sa_handler == OnSignal) sigaddset(&gFlagged, sig);
}

void UseCrashStack() {
  static bool set = false;
  if (set) return;
  set = true;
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
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig, action);
#endif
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
    const struct sigaction before = ActionBefore(sig);
    sigaction(sig, &before, nullptr);
    ForgetActionBefore(sig);
    gCaught[sig] = false;
  }
  sigemptyset(&gFlagged);
  if (gMaskKept) sigprocmask(SIG_SETMASK, &gMaskFound, nullptr);
  gMaskKept = false;
}

#ifdef ZENKAPUR_HAVE_PPOLL
bool CanWaitOn(int) { return true; }
#else
bool CanWaitOn(int fd) { return fd < FD_SETSIZE; }

namespace {

// ppoll() through pselect(), which lets the signals in as atomically: POLLIN
// and POLLOUT asked, the same answered; a hangup or an error shows as ready,
// and the read or write after it tells.
int PollBySelect(struct pollfd* fds, nfds_t count, const struct timespec* wait,
                 const sigset_t* mask) {
  fd_set readable, writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int top = -1;
  for (nfds_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    const int fd = fds[i].fd;
    if (fd < 0) continue;
    if (fd >= FD_SETSIZE) {
      fds[i].revents = POLLNVAL;
      return 1;
    }
    if (fds[i].events & POLLIN) FD_SET(fd, &readable);
    if (fds[i].events & POLLOUT) FD_SET(fd, &writable);
    if (fd > top) top = fd;
  }
  const int ready = pselect(top + 1, &readable, &writable, nullptr, wait, mask);
  if (ready <= 0) return ready;
  int answered = 0;
  for (nfds_t i = 0; i < count; ++i) {
    const int fd = fds[i].fd;
    if (fd < 0) continue;
    if (FD_ISSET(fd, &readable)) fds[i].revents |= POLLIN;
    if (FD_ISSET(fd, &writable)) fds[i].revents |= POLLOUT;
    if (fds[i].revents != 0) ++answered;
  }
  return answered;
}

}  // namespace
#endif

int WaitForEvents(struct pollfd* fds, nfds_t count, int timeout_ms, bool any_signal) {
  if (timeout_ms == 0) {
    // A look that does not wait: one that comes meanwhile is seen at the
    // next, so the mask need not change.
    if (Pending(any_signal)) {
      errno = EINTR;
      return -1;
    }
    struct timespec now {};
#ifdef ZENKAPUR_HAVE_PPOLL
    return ppoll(fds, count, &now, nullptr);
#else
    return PollBySelect(fds, count, &now, nullptr);
#endif
  }
  // Blocked from the test to the wait, so that one coming in between still
  // ends the wait: the wait lets them in only while it waits.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &gFlagged, &before);
  int ready = -1;
  int err = EINTR;
  if (!Pending(any_signal)) {
    struct timespec wait {};
    wait.tv_sec = timeout_ms / 1000;
    wait.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
#ifdef ZENKAPUR_HAVE_PPOLL
    ready = ppoll(fds, count, timeout_ms < 0 ? nullptr : &wait, &before);
#else
    ready = PollBySelect(fds, count, timeout_ms < 0 ? nullptr : &wait, &before);
#endif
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
  ByDefaultAction(sig, whole_group);
  // Continued; the SIGCONT that did it, and a stop that came meanwhile,
  // need no more.
  gSuspend.store(0);
  gResume.store(0);
}

void DieBy(int sig) {
  ByDefaultAction(sig, false);
  _exit(128 + sig);
}

void EndIfAsked() {
  if (const int sig = gEnd.load()) DieBy(sig);
}
