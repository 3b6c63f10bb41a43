// Arbitrary record contents through the reading and the figures. Every line
// that reads as a game is written back byte for byte, and the figures add
// up, whatever else the text holds.
#include <cstdint>
#include <string_view>

#include "record/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RecordFigures f = RecordFiguresOf(text, size % 2 == 1);
  int64_t won_at = 0;
  for (const int64_t n : f.won_at) won_at += n;
  if (f.played != f.won + f.lost + f.gave_up || won_at != f.won || f.current_run > f.best_run ||
      f.best_run > f.won)
    __builtin_trap();

  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    FinishedGame game;
    if (ReadRecordLine(line, game) && RecordLine(game) != Text(line) + "\n") __builtin_trap();
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return 0;
}
