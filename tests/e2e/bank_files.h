// WORDS.DAT files for the bank suites: banks of any size, and what the
// working directory holds, to show that nothing in it was written.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "e2e/checks.h"

namespace e2e {

// Sorted words AAAAA, AAAAB, ... filling `size` bytes; a short last entry
// when size is not a multiple of 5.
inline std::string CountingBank(size_t size) {
  std::string bank;
  for (int n = 0; bank.size() < size; ++n) {
    std::string word(5, 'A');
    for (int i = 4, v = n; i >= 0; --i, v /= 26) word[i] = static_cast<char>('A' + v % 26);
    bank += word;
  }
  bank.resize(size);
  return bank;
}

// Past this, a file is told by its size and time alone.
inline constexpr std::uintmax_t kSnapshotBytes = 1 << 20;

// What the working directory holds: name, type, permissions and, for
// readable regular files, the bytes.
inline std::string Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::filesystem::file_status st = std::filesystem::symlink_status(entry.path());
    std::string line = std::to_string(static_cast<int>(st.type())) + " " +
                       std::to_string(static_cast<int>(st.permissions()));
    if (st.type() == std::filesystem::file_type::symlink)
      line += " -> " + std::filesystem::read_symlink(entry.path()).string();
    const bool regular = st.type() == std::filesystem::file_type::regular;
    if (regular && entry.file_size() > kSnapshotBytes) {
      line += " " + std::to_string(entry.file_size()) + " bytes, written at " +
              std::to_string(std::filesystem::last_write_time(entry.path()).time_since_epoch().count());
    } else if (regular && access(entry.path().c_str(), R_OK) == 0) {
      std::ifstream file(entry.path(), std::ios::binary);
      line += " " +
              std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    entries[entry.path().filename().string()] = line;
  }
  std::string text;
  for (const auto& [name, line] : entries) text += name + ": " + line + "\n";
  return text;
}

// However large the file, the game holds no more than it would for a
// bank of 32767 bytes: a few megabytes, a dozen in a sanitizer build.
inline constexpr long kPeakRssKb = 64 * 1024;

inline ::testing::AssertionResult MemoryBounded(const Session& s) {
  const std::optional<long> peak = PeakRssKb(s.Pid());
  if (!peak) return ::testing::AssertionFailure() << "no VmHWM for the game";
  if (*peak < kPeakRssKb) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "peak resident set " << *peak << " kB";
}

}  // namespace e2e
