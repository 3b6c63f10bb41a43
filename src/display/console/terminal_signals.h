// Signals and the terminal modes found, for the terminal device.
//
// Handlers only set a flag and write a self-pipe that the device's read
// polls; the device acts on them there. The crash handler alone acts at
// once, with async-signal-safe calls only: it writes a prepared text that
// undoes the full screen and sets the modes found back.
#pragma once

#include <termios.h>

#include <string_view>

// Keeps the modes found and the text that undoes the full screen, for every
// way of giving the terminal back, exit() and crashes included.
void KeepFoundModes(const struct termios& found, std::string_view restore);
const struct termios& FoundModes();
// Sets the modes found again, if kept, and forgets them.
void RestoreFoundModes(int when);

// Ending signals and crashes always; SIGTSTP, SIGCONT and SIGWINCH in full-
// screen mode. A signal ignored at start stays ignored. False when the
// self-pipe cannot be made.
bool CatchSignals(bool full_screen);
void ReleaseSignals();
// Readable once a signal came; -1 when nothing is caught.
int SignalWakeFd();
void DrainSignalWake();

struct SignalsSeen {
  int end = 0;  // the signal that asked us to end
  bool suspend = false;
  bool resume = false;
  bool resize = false;
};
bool SignalsPending();
// Takes what came; a request to end stays until it is carried out.
SignalsSeen TakeSignals();

// Stops by SIGTSTP's default action; returns once continued.
void StopHere();
// Ends the process by sig with its default action, so that the parent sees
// the death by signal.
[[noreturn]] void DieBy(int sig);
void EndIfAsked();
