// The program in the browser: the page's way in (browser_page.h). The page
// runs the program once for each start, in a fresh instance, with the query
// string as the command tail, and asks it for what the page shows beside
// the screen; with each paint it is told what the screen shows in words.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "control/control.h"
#include "control/state/state.h"
#include "daily/daily.h"
#include "display/console/browser/browser_console.h"
#include "display/console/browser/browser_page.h"
#include "display/display.h"
#include "display/shown.h"
#include "json/json.h"
#include "record/record.h"
#include "system/browser/browser_system.h"

namespace {

// The view points at the parameter and gives its length as 1, so no terminating zero is needed,
// but it must not outlive this call.
Text JsonLetter(char letter) { return JsonString(std::string_view(&letter, 1)); }

// `none` is the caller's word for a tile without a meaning: "" in the help examples, "typed" on
// the board, "untried" in the letter panel.
const char* MeaningName(TileMeaning meaning, const char* none) {
  switch (meaning) {
    case TileMeaning::kCorrect: return "correct";
    case TileMeaning::kPresent: return "present";
    case TileMeaning::kAbsent: return "absent";
    case TileMeaning::kNone: break;
  }
  return none;
}

// Raw takes text that is already JSON, such as a finished array, while Field takes a plain value.
// Passing a finished array to Field would turn it into a quoted string.
Text JsonHelp() {
  const std::vector<Text> lines = HelpWords();
  const std::vector<HelpExampleWord> examples = HelpExampleWords();
  return JsonObject()
      .Raw("lines", JsonArray(static_cast<int>(lines.size()), [&](int i) { return JsonString(lines[i]); }))
      .Raw("examples", JsonArray(static_cast<int>(examples.size()), [&](int i) {
             const HelpExampleWord& example = examples[i];
             return JsonObject()
                 .Field("word", example.word)
                 .Field("tile", example.tile)
                 .Field("state", MeaningName(example.meaning, ""))
                 .Done();
           }))
      .Done();
}

// What the screen shows in words, for the page (browser_page.h, paint).
Text ShownJson(const ScreenGrid& grid) {
  const ShownScreen shown = ReadShown(grid, Palette);
  const Text board = JsonArray(6, [&](int r) {
    return JsonArray(5, [&](int c) -> Text {
      const ShownTile& tile = shown.board[r][c];
      // A cell without a letter becomes null, so the page can tell it from a letter typed but not
      // yet judged, whose state is "typed".
      if (tile.letter == 0) return "null";
      return JsonObject().Raw("letter", JsonLetter(tile.letter)).Field("state", MeaningName(tile.meaning, "typed")).Done();
    });
  });
  const Text panel = !shown.panel ? Text("null") : JsonArray(26, [&](int n) {
    const ShownTile& letter = shown.letters[n];
    // The tile's place follows from n alone and is not read from the grid. It is sent as top,
    // left, bottom, right.
    const CellBox tile = TileAround(PanelLetterCell(n));
    return JsonObject()
        .Raw("letter", JsonLetter(letter.letter))
        .Field("state", MeaningName(letter.meaning, "untried"))
        .Field("color", letter.color)
        .Raw("tile", "[" + std::to_string(tile.top) + "," + std::to_string(tile.left) + "," +
                         std::to_string(tile.bottom) + "," + std::to_string(tile.right) + "]")
        .Done();
  });
  // The box's words are constants: made once.
  static const Text help = JsonHelp();
  return JsonObject()
      .Raw("help", shown.help ? help : Text("null"))
      .Field("counter", shown.counter)
      .Raw("board", board)
      .Raw("panel", panel)
      .Field("prompt", shown.prompt == ShownPrompt::kGiveUp      ? "give up"
                       : shown.prompt == ShownPrompt::kPlayAgain ? "play again"
                                                                 : "")
      .Field("message", shown.message)
      .Done();
}

// A page's own lines of the record, as the page hands them over
// (zenkapur_lines_buffer).
Text& PageLines() {
  // zenkapur_lines_buffer sizes this text and the page fills it in place; zenkapur_record_summary
  // then reads it.
  static Text lines;
  return lines;
}

// The system of the runs and of the page's calls between them alike.
BrowserSystem& PageSystem() {
  static BrowserSystem system;
  // Set again at each call, so whichever of the page's calls comes first, the system is in use
  // before anything asks for it.
  UseSystem(&system);
  return system;
}

int64_t Today() {
  const LocalDate date = LocalDateAt(PageSystem().UnixTime());
  return DayNumber(date.year, date.month, date.day);
}

}  // namespace

extern "C" {

// A negative size counts as 0, since a plain cast of -1 would ask for the largest size_t.
EMSCRIPTEN_KEEPALIVE char* zenkapur_bank_buffer(int size) {
  return PageSystem().BankBuffer(static_cast<size_t>(size < 0 ? 0 : size));
}

// PageSystem is called here only to put the system in use. The console is a local, so it lasts
// exactly as long as RunProgram runs, and argv imitates a command line of two entries so that
// CommandTail works as it does for main.
EMSCRIPTEN_KEEPALIVE int zenkapur_run(const char* tail) {
  PageSystem();
  BrowserDevice console(&ShownJson);
  UseConsoleDevice(&console);
  const char* const argv[] = {"zenkapur", tail};
  return RunProgram(CommandTail(2, argv));
}

EMSCRIPTEN_KEEPALIVE const char* zenkapur_layout() {
  static const Text json = JsonObject()
                               .Field("cols", kScreenCols)
                               .Field("rows", kScreenRows)
                               .Field("keyBytes", kPageKeyBytes)
                               .Field("recordKey", kRecordStorageKey)
                               .Done();
  return json.c_str();
}

// The result stays in a static text that the next call overwrites, so the page has to copy it
// before asking again.
EMSCRIPTEN_KEEPALIVE const char* zenkapur_record_figures() {
  static Text json;
  const RecordContents record = PageSystem().ReadRecord();
  const RecordFigures f = RecordFiguresOf(record.text, record.cut);
  json = JsonObject()
             .Field("played", f.played)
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
  return json.c_str();
}

// Any earlier lines are dropped and the text becomes `size` zero bytes. The pointer holds until
// the next call, which may move the bytes.
EMSCRIPTEN_KEEPALIVE char* zenkapur_lines_buffer(int size) {
  PageLines().assign(static_cast<size_t>(size < 0 ? 0 : size), '\0');
  return PageLines().data();
}

// A length of 0 or more takes the last game from the page's own lines, a negative one from the
// saved record. With no game found the answer is the empty string. Like the figures, it lies in a
// static that the next call changes.
EMSCRIPTEN_KEEPALIVE const char* zenkapur_record_summary(int length) {
  static Text summary;
  summary.clear();
  FinishedGame last;
  bool found = false;
  if (length >= 0) {
    // The length is held to what the buffer has: 250 after a buffer of 100 reads 100 bytes.
    const size_t size = std::min(static_cast<size_t>(length), PageLines().size());
    found = LastRecordedGame(std::string_view(PageLines()).substr(0, size), false, last);
  } else {
    const RecordContents record = PageSystem().ReadRecord();
    found = LastRecordedGame(record.text, record.cut, last);
  }
  if (!found) return summary.c_str();
  // The line break goes before every line but the first, so the text does not end with one.
  for (const Text& line : ShareText(last, true)) summary += (summary.empty() ? "" : "\n") + line;
  return summary.c_str();
}

}  // extern "C"
