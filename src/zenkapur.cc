#include "control/control.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <cstdint>
#include <ctime>

#include "control/state/state.h"
#include "daily/daily.h"
#include "display/console/browser/browser_console.h"
#include "display/console/browser/browser_page.h"
#include "display/display.h"
#include "record/record.h"
#include "system/browser/browser_system.h"
#elif defined(_WIN32)
#include "display/console/windows/windows_console.h"
#include "system/windows/windows_system.h"
using PlatformSystem = WindowsSystem;
using PlatformConsole = WindowsConsoleDevice;
#else
#include "display/console/terminal/terminal.h"
#include "system/posix/posix_system.h"
using PlatformSystem = PosixSystem;
using PlatformConsole = TerminalDevice;
#endif

#if defined(__EMSCRIPTEN__)
namespace {

// The system of the run and of the page's calls between runs alike.
BrowserSystem& PageSystem() {
  static BrowserSystem system;
  UseSystem(&system);
  return system;
}

// A JSON object built field by field; its values are numbers, arrays of
// them, booleans and strings of ASCII.
class JsonObject {
 public:
  JsonObject& Field(const char* name, const Text& value) {
    Text quoted = "\"";
    for (const char c : value) {
      if (static_cast<unsigned char>(c) < 0x20) {
        quoted += "\\u";
        AppendDigits(quoted, static_cast<unsigned char>(c), 4, 16);
        continue;
      }
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return Raw(name, quoted + "\"");
  }
  JsonObject& Field(const char* name, int64_t value) { return Raw(name, std::to_string(value)); }
  JsonObject& Field(const char* name, bool value) { return Raw(name, value ? "true" : "false"); }
  JsonObject& Raw(const char* name, const Text& json) {
    text_ += (text_.size() > 1 ? ",\"" : "\"") + Text(name) + "\":" + json;
    return *this;
  }
  const char* Done() {
    text_ += '}';
    return text_.c_str();
  }

 private:
  Text text_ = "{";
};

Text JsonPlace(CellPlace place) {
  return "[" + std::to_string(place.row) + "," + std::to_string(place.col) + "]";
}

template <typename Each>
Text JsonArray(int count, Each each) {
  Text out = "[";
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + each(i);
  return out + "]";
}

}  // namespace

// The page's way in (display/console/browser/browser_page.h). The page runs the
// program once for each start, in a fresh instance, with the query string
// as the command tail.
extern "C" EMSCRIPTEN_KEEPALIVE int zenkapur_run(const char* tail) {
  PageSystem();
  BrowserDevice console;
  UseConsoleDevice(&console);
  const char* const argv[] = {"zenkapur", tail};
  return RunProgram(CommandTail(2, argv));
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* zenkapur_layout() {
  static JsonObject layout;
  static const char* const json =
      layout.Field("cols", int64_t{kScreenCols})
          .Field("rows", int64_t{kScreenRows})
          .Raw("board", JsonArray(6, [](int r) {
                 return JsonArray(5, [r](int c) { return JsonPlace(BoardLetterCell(r + 1, c + 1)); });
               }))
          .Raw("panel", JsonArray(26, [](int n) { return JsonPlace(PanelLetterCell(n)); }))
          .Raw("counter", JsonPlace(kCounterLine))
          .Done();
  return json;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* zenkapur_palette() {
  static JsonObject palette;
  palette = JsonObject();
  return palette.Field("correct", int64_t{Palette.ColorCorrect})
      .Field("present", int64_t{Palette.ColorPresent})
      .Field("absent", int64_t{Palette.ColorAbsent})
      .Field("untried", int64_t{Palette.ColorBlank})
      .Done();
}

namespace {

int64_t Today() {
  const LocalDate date = LocalDateAt(PageSystem().UnixTime());
  return DayNumber(date.year, date.month, date.day);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* zenkapur_record_figures() {
  static JsonObject figures;
  figures = JsonObject();
  const RecordContents record = PageSystem().ReadRecord();
  const RecordFigures f = RecordFiguresOf(record.text, record.cut);
  return figures.Field("played", f.played)
      .Field("won", f.won)
      .Raw("wonAt", JsonArray(6, [&f](int t) { return std::to_string(f.won_at[t]); }))
      .Field("lost", f.lost)
      .Field("gaveUp", f.gave_up)
      .Field("run", f.current_run)
      .Field("best", f.best_run)
      .Field("notUnderstood", f.not_understood)
      .Field("kept", record.place.refused.empty())
      .Field("why", record.place.refused)
      .Field("text", PanelText(f, Today()))
      .Done();
}

// The last game of the record to share, as /share prints it, lines joined
// by LF; empty when no game is kept.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zenkapur_record_summary() {
  static Text summary;
  summary.clear();
  const RecordContents record = PageSystem().ReadRecord();
  FinishedGame last;
  if (!LastRecordedGame(record.text, record.cut, last)) return summary.c_str();
  for (const Text& line : ShareText(last, true)) summary += (summary.empty() ? "" : "\n") + line;
  return summary.c_str();
}
#else
int main(int argc, char** argv) {
  PlatformSystem system;
  UseSystem(&system);
  PlatformConsole console;
  UseConsoleDevice(&console);
  return RunProgram(CommandTail(argc, argv));
}
#endif
