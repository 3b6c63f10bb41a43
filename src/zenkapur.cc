#include "control/control.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <cstdint>
#include <ctime>

#include "control/state/state.h"
#include "daily/daily.h"
#include "display/console/browser/browser_console.h"
#include "record/record.h"
#include "record/record_file.h"
#elif defined(_WIN32)
#include "display/console/windows/windows_console.h"
using PlatformConsole = WindowsConsoleDevice;
#else
#include "display/console/terminal/terminal.h"
using PlatformConsole = TerminalDevice;
#endif

#if defined(__EMSCRIPTEN__)
// The page runs the program once for each start, in a fresh instance, with
// the query string as the command tail; the promise of the call settles
// with the exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int zenkapur_run(const char* tail) {
  BrowserDevice console;
  UseConsoleDevice(&console);
  const char* const argv[] = {"zenkapur", tail};
  return RunProgram(CommandTail(2, argv));
}

// The colours of a letter in the right spot, elsewhere and not in the word,
// a byte each from the low end, for the page's words on each guess.
extern "C" EMSCRIPTEN_KEEPALIVE int zenkapur_score_colors() {
  return Palette.ColorCorrect | Palette.ColorPresent << 8 | Palette.ColorAbsent << 16;
}

// The player's figures for the page, read from the record as /stats reads
// them: played, won, the wins at tries 1-6, lost, given up, the current and
// the best run, the lines not understood.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* zenkapur_record_figures() {
  static int32_t out[13];
  const RecordContents record = ReadRecord();
  const RecordFigures f = RecordFiguresOf(record.text, record.cut);
  const int64_t all[13] = {f.played,    f.won,       f.won_at[0], f.won_at[1], f.won_at[2],
                           f.won_at[3], f.won_at[4], f.won_at[5], f.lost,      f.gave_up,
                           f.current_run, f.best_run, f.not_understood};
  for (int i = 0; i < 13; ++i) out[i] = static_cast<int32_t>(all[i]);
  return out;
}

namespace {

int64_t Today() {
  const LocalDate date = LocalDateAt(static_cast<int64_t>(std::time(nullptr)));
  return DayNumber(date.year, date.month, date.day);
}

}  // namespace

// The figures as the panel says them, from the record as /stats reads it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zenkapur_record_text() {
  static Text text;
  const RecordContents record = ReadRecord();
  text = PanelText(RecordFiguresOf(record.text, record.cut), Today());
  return text.c_str();
}

// The last game of the record to share, as /share prints it, lines joined
// by LF; empty when no game is kept.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zenkapur_record_summary() {
  static Text summary;
  summary.clear();
  const RecordContents record = ReadRecord();
  FinishedGame last;
  if (!LastRecordedGame(record.text, record.cut, last)) return summary.c_str();
  for (const Text& line : ShareText(last, true)) summary += (summary.empty() ? "" : "\n") + line;
  return summary.c_str();
}
#else
int main(int argc, char** argv) {
  PlatformConsole console;
  UseConsoleDevice(&console);
  return RunProgram(CommandTail(argc, argv));
}
#endif
