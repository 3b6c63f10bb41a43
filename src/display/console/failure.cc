#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "display/console/console.h"
#include "display/console/console_state.h"
#include "system/system.h"

namespace {

// Long enough that a key held down when the failure struck does not
// dismiss the report unread.
constexpr float kReportPause = 0.5f;

void ShortPause() {
  const float start = ClockSeconds();
  while (std::fabs(ClockSeconds() - start) < kReportPause) {
  }
}

}  // namespace

const char* RefusalText(int err, const char* otherwise) {
  if (err == EMFILE || err == ENFILE) return "Too many files";
  if (err == ENOMEM) return "Out of memory";
  return otherwise;
}

void LeaveFailureReason(std::string_view reason) { gConsole.failure_reason = reason; }
const Text& FailureReason() { return gConsole.failure_reason; }

FailureHold::FailureHold() { gConsole.failures_held = true; }
FailureHold::~FailureHold() { gConsole.failures_held = false; }

void FailureReport(std::string_view text, FailPlace place) {
  if (gConsole.failures_held) throw HeldFailure{Text(text), place};
  const auto code = static_cast<uint32_t>(place);
  Text line(text);
  line += " in module ZENKAPUR at address ";
  AppendDigits(line, code >> 16, 4, 16, true);
  line += ':';
  AppendDigits(line, code & 0xFFFF, 4, 16, true);

  const bool waits = !CurrentSystem().Redirected();
  // Outside the full screen the terminal echoes keys until the first look
  // at them: that look comes before anything shows, so a key typed once the
  // report is on the screen cannot land beside it.
  if (waits && !InTextMode()) FlushKeyQueue();
  PutLine("");
  PutLine(line);
  if (waits) {
    PutLine("");
    PutText("Hit any key to return to system");
    ShortPause();
    FlushKeyQueue();
    WaitKey();
    PutLine("");
  }
  const bool was_full_screen = InTextMode();
  ConsoleShutdown();
  // The full screen is gone with the terminal given back; say why once more
  // where it stays readable.
  if (was_full_screen) {
    CurrentSystem().WritePlain("", LineEnd::kCrLf);
    CurrentSystem().WritePlain(line, LineEnd::kCrLf);
  }
  throw ProgramExit{ClosingWords(255)};
}

void LeaveClosingNote(std::string_view note) { gConsole.closing_note = note; }

void LeaveClosingLines(std::vector<Text> lines) { gConsole.closing_lines = std::move(lines); }

int ClosingWords(int status) {
  if (status == 0)
    for (const Text& line : gConsole.closing_lines) PutLocalLine(line);
  gConsole.closing_lines.clear();
  Text words;
  for (const Text& note : {gConsole.failure_reason, gConsole.closing_note})
    if (!note.empty()) words += "zenkapur: " + CurrentSystem().ErrorNote(note) + "\n";
  if (gConsole.output_error != 0)
    words += "zenkapur: standard output: " + Text(std::strerror(gConsole.output_error)) + "\n";
  bool said = true;
  if (!words.empty()) {
    const FileSizeLimitGuard guard;
    said = std::fputs(words.c_str(), stderr) >= 0 && std::fflush(stderr) == 0;
  }
  const bool failed = gConsole.output_error != 0 || !said;
  return status == 0 && failed ? 1 : status;
}
