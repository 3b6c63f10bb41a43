// Signals and the terminal modes found, for the terminal device.
//
// Every signal whose default action ends the process is caught, unless it
// was ignored at start, and none stays blocked as the process was started.
// Those sent from outside (and in full-screen mode the stop signals,
// SIGCONT and SIGWINCH) only set a flag: the device's waits go
// through WaitForEvents, which lets them in and returns as soon as one came,
// and the device acts on them there. The crash signals act at once, on a
// stack of their own so that a stack overflow is caught too, and with
// async-signal-safe calls only: the prepared text that undoes the full
// screen goes out without blocking, the modes found are set back, and the
// signal meets the action it had before. SIGTTIN and SIGTTOU while in the
// background are the kernel's answer to touching the terminal there: they
// stop at once, as by default, and the call that touched it fails with
// EINTR once continued.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

#include <string_view>

// Keeps the modes found and the text that undoes the full screen, for every
// way of giving the terminal back, exit() and crashes included.
void KeepFoundModes(const struct termios& found, std::string_view restore);
const struct termios& FoundModes();
// Sets the modes found again, if kept, and forgets them and the text.
void RestoreFoundModes();
// Where the text that undoes the full screen is written (standard output
// unless told).
void KeepOutput(int fd);
// Writes it once, as far as the terminal takes it without waiting.
void WriteRestoreText();

// tcsetattr at once on standard input, again when a signal interrupts it.
bool SetModes(const struct termios& modes);
// One write that never blocks, even on a descriptor opened blocking.
ssize_t WriteWithoutBlocking(int fd, const void* data, size_t size);

// Ending signals and crashes always; the stop signals, SIGCONT and SIGWINCH
// in full-screen mode too. Release puts back the actions and the mask found.
void CatchSignals(bool full_screen);
void ReleaseSignals();

// Whether WaitForEvents can wait on fd (where it waits through pselect, only
// below FD_SETSIZE).
bool CanWaitOn(int fd);
// poll() that a caught signal ends as well: -1 with EINTR once one came,
// at once when one had come before the call. With any_signal false only a
// request to end counts as one.
int WaitForEvents(struct pollfd* fds, nfds_t count, int timeout_ms, bool any_signal);

struct SignalsSeen {
  int end = 0;  // the signal that asked us to end
  int suspend = 0;  // the stop signal that came
  bool resume = false;
};
bool SignalsPending();
// The signal that asked us to end, or 0.
int EndRequested();
// Takes what came; a request to end stays until it is carried out. A resize
// has nothing to tell beyond its having come.
SignalsSeen TakeSignals();

// Whether sig is ignored: it was at start, and stays so.
bool Ignored(int sig);
// Stops by sig's default action, the whole process group with it where
// asked, as the terminal's own suspend key would; returns once continued.
void StopHere(int sig, bool whole_group);
// Ends the process by sig with its default action, so that the parent sees
// the death by signal.
[[noreturn]] void DieBy(int sig);
void EndIfAsked();
