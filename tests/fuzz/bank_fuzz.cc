// Arbitrary WORDS.DAT contents through loading, the draw and the look-up.
// The last three bytes choose the fraction for the draw; the first five
// bytes are also looked up as a guess.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bank/bank.h"
#include "support/scripted/scripted.h"

namespace {

// mkdtemp writes the name it makes over the X's, so this has to be a writable array;
// RemoveScratchDir later reads the finished name from it.
char scratch[] = "/tmp/zenkapur-fuzz-XXXXXX";

// The file goes first because rmdir refuses a directory that still holds something. Its bare name
// resolves because InScratchDir has made the directory the current one.
void RemoveScratchDir() {
  unlink("WORDS.DAT");
  rmdir(scratch);
}

bool InScratchDir() {
  if (!mkdtemp(scratch) || chdir(scratch) != 0) return false;
  std::atexit(RemoveScratchDir);
  return true;
}

bool IsWord(std::string_view s) {
  if (s.size() != 5) return false;
  for (const char ch : s)
    if (ch < 'A' || ch > 'Z') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = InScratchDir();
  if (!ready) std::abort();
  static ScriptedSystem system;
  static ScriptedDevice device(system);
  ResetConsole();
  UseSystem(&system);
  UseConsoleDevice(&device);
  UseConsoleTestHooks(&device);
  system.redirected = true;
  system.plain.clear();

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (FILE* file = std::fopen("WORDS.DAT", "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  } else {
    std::abort();
  }

  try {
    LoadWordBank();
  } catch (const ProgramExit& exit) {
    // Loading may refuse a bank in one way: exit status 255, and for 32768 bytes or more, one past
    // what a 16-bit signed size can hold.
    if (exit.status != 255 || size < 32768) std::abort();
    return 0;
  }
  if (WordBank.BankText != bytes) std::abort();
  // A partial word at the end gets an index of its own: 12 bytes give (12 - 1) / 5 = 2. An empty
  // bank gives 0, since -1 / 5 truncates toward zero.
  if (WordBank.LastIndex != static_cast<int16_t>((static_cast<int32_t>(size) - 1) / 5)) std::abort();

  uint32_t steps = 0;
  // The last byte becomes the highest of the three. Twenty-four bits fit a float exactly, so the
  // fraction stays below 1.
  for (size_t k = 0; k < 3 && k < size; ++k) steps = (steps << 8) | data[size - 1 - k];
  device.fractions = {static_cast<float>(steps & 0xFFFFFF) / 16777216.0f};
  try {
    const Text secret = PickSecret();
    if (secret.size() != 5) std::abort();
  } catch (const ProgramExit& exit) {
    // The draw may fail for a bank of under five bytes; from five on it must yield five
    // characters, even with a partial word at the end.
    if (exit.status != 255 || size >= 5) std::abort();
  }

  const std::string_view guess(bytes.data(), size < 5 ? size : 5);
  if (IsWord(guess)) {
    int probes = 0;
    const int16_t found = FindWord(guess, &probes);
    // Fuzzed banks need not be sorted, so a miss proves nothing. The number of probes stays
    // bounded all the same, and a hit must point at the very bytes of the guess.
    if (probes > 14) std::abort();
    if (found >= 0 && std::string_view(bytes).substr(static_cast<size_t>(found) * 5, 5) != guess)
      std::abort();
  }
  return 0;
}
