// What tests read back from the files the game and its tools write.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The file's bytes; none where it cannot be opened.
inline std::optional<std::string> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// How every line of the player's record starts: its version and the local
// time of the game with its offset from UTC, then a blank.
inline const std::string kRecordLineStart = "1 \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d ";

// The lines of /stats: its first block `games` (the games and the runs of
// wins, a blank line after), what it says of the days while no word of the
// day was played, then `rest`.
inline std::vector<std::string> StatsWithoutDays(std::vector<std::string> games,
                                                 const std::vector<std::string>& rest) {
  for (const char* line : {"Days played          0", "Days won             0",
                           "Current run of days  0", "Best run of days     0",
                           "Today's word         not played yet", ""})
    games.push_back(line);
  games.insert(games.end(), rest.begin(), rest.end());
  return games;
}
