// The scenarios that every edition of the game plays alike: the opening,
// whole games, the help on each F1, giving up, Ctrl+C and the banks that
// cannot be loaded (shared_play.cc, shared_bank.cc). The end-to-end tests
// run them on the game itself, the Wine tests on zenkapur.exe under Wine on
// the same kind of terminal; each program says here, once, what its
// platform makes of them.
#pragma once

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

// What a case needs beyond the game's own behaviour.
enum class Needs {
  kNothing,
  // The game reads the terminal itself: other terminals' keys, TERM and the
  // locale are its own business.
  kTerminalDevice,
  // The game sees FIFOs, links, permissions and sparse files as POSIX has
  // them.
  kPosixFiles,
};

struct Platform {
  const char* name;
  // The program with these arguments on a terminal of rows x cols.
  Options (*options)(std::vector<std::string> args, int rows, int cols);
  bool terminal_device;
  bool posix_files;
  // The game's own peak memory is the measured process's.
  bool own_process;
  // The game's screen is the terminal's alternate screen.
  bool alternate_screen;
};

// The platform of this test program, which defines it.
extern const Platform kPlatform;

inline Options PlatformOptions(std::vector<std::string> args = {}, int rows = 25, int cols = 80) {
  return kPlatform.options(std::move(args), rows, cols);
}

inline bool Runs(Needs needs) {
  switch (needs) {
    case Needs::kNothing:
      return true;
    case Needs::kTerminalDevice:
      return kPlatform.terminal_device;
    case Needs::kPosixFiles:
      return kPlatform.posix_files;
  }
  return false;
}

// The cases of a table this platform runs.
template <typename Case>
std::vector<Case> ForPlatform(const std::vector<Case>& cases) {
  std::vector<Case> out;
  for (const Case& c : cases)
    if (Runs(c.needs)) out.push_back(c);
  return out;
}

}  // namespace e2e
