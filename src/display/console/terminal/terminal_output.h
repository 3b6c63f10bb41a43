// How drawn bytes reach a terminal that may stop reading (terminal_output.cc):
// ncurses draws into a memory file, and the device passes each frame on,
// read where it lies in the file, through a descriptor of its own that
// never blocks; only what the terminal does not take at once is kept aside
// for later. Under a file size limit too small for that file, ncurses
// writes to the terminal itself, blocking as any terminal program does.
// What the device's other waits share with it.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>

inline int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Whether the memory file can grow as large as ncurses may need it.
bool RoomForScreenFile();

// While the terminal has this much still to take, drawing waits.
inline constexpr size_t kBacklog = 64 * 1024;
// Once the terminal took nothing after it said it would take some.
inline constexpr int kRetryMs = 10;
