// Console services: a 40 x 25 text screen of code page 437 cells, the keyboard
// queue with the help key trap, the clock and the random source.
//
// The screen is a grid in memory and is the truth; a device under it
// (device.h: the terminal, the Windows console, or a scripted one for tests)
// shows it and supplies keys. Ordinary output and the clock are the
// system's (system/system.h).
// Positions are (row, column), both from 1. Texts are code page 437 bytes.
// What is written reaches the terminal when the program next waits or reads
// (PollKey, WaitKey, ClockSeconds), not at each write.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text.h"

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 40;

void SetTextMode();
void ClearScreen();
void SetColor(int color);
void MoveCursor(int row, int col);
void PutText(std::string_view s);
void PutLine(std::string_view s);
// Before SetTextMode only, lines of this program's own output (the
// record's figures, a summary), which end as the system ends lines where
// the output is not the terminal: PutLine's ends are the original's.
void PutOwnLine(std::string_view s);
// The same for a line of the system's own text, UTF-8 (a path), which goes
// out as the output can show it rather than as code page 437.
void PutLocalLine(std::string_view s);
// Standard output is a terminal (the console on Windows, the page in the
// browser), so that ordinary output may use code page 437's blocks.
bool OutputIsTerminal();

// Empty when no key waits; one character for a key with a code; code 0 and a
// scan code for a key without one. Returns at once, but for a pure wait:
// called again after finding no key, with nothing drawn and no clock read
// since, it blocks until a key comes or a signal has been served, which to
// the loop is one more empty poll without the processor spent.
Text PollKey();
// Returns at the next key press after the call; takes no key off the queue.
void WaitKey();

// Ordinary output (outside the text mode) shows UTF-8 text as itself
// (PutLocalLine).
bool PlainIsUtf8();

// A line shown beside the screen where the device has a place for one,
// never inside the screen; empty for none.
void ShowCaption(std::string_view text);
// The screen's surroundings have hard mode switched on (the page's switch);
// false where the device has none.
bool HardModeChosen();

// Read again with no other console operation between, the clock sleeps
// kClockStepMs first, so a tight loop on it yields the processor; a loop
// that waits by the clock ends within that step of its time.
float ClockSeconds();
inline constexpr int kClockStepMs = 4;
void SeedRandom(double x);
float RandomFraction();

// The help key trap. While armed, F1 in any of its four forms becomes a
// request served by HelpKeyCheck instead of a key. Requests are classified
// when keys are read (PollKey, WaitKey, ClockSeconds) and served only at the
// check points, where the game calls HelpKeyCheck. A PollKey with the trap
// disarmed takes keys off the queue only: what it reads from the terminal is
// classified at the next check point, with the trap as the caller keeps it
// between its reads. Keys read after a request's F1 are handed out only once
// it has been served.
using HelpKeyRoutine = void (*)();
void InstallHelpKeyHandler(HelpKeyRoutine handler);
void HelpKeyEnable();
void HelpKeyDisable();
void HelpKeyCheck();

// Key texts of the keys the game names.
inline CONSTANT_INIT const Text kKeyF1{"\0\x3B", 2};
inline CONSTANT_INIT const Text kKeyShiftF1{"\0\x54", 2};
inline CONSTANT_INIT const Text kKeyCtrlF1{"\0\x5E", 2};
inline CONSTANT_INIT const Text kKeyAltF1{"\0\x68", 2};
bool IsHelpKey(std::string_view key);

// Thrown to end the program with a status; caught at the very top.
struct ProgramExit {
  int status;
};

// Gives the terminal back as it was found. Safe to call more than once.
void ConsoleShutdown();

// A line for standard error once the terminal is given back, "zenkapur: "
// and `note`; it replaces one left before, and an empty one is none.
void LeaveClosingNote(std::string_view note);
// Lines of UTF-8 for standard output once the terminal is given back, as
// PutLocalLine writes them, before the closing words of a program that ends
// with status 0; they replace any left before.
void LeaveClosingLines(std::vector<Text> lines);
// After ConsoleShutdown: writes the closing lines, then says on standard
// error what is left to say (a failure's reason, the closing note, and why
// ordinary output, the about text, /stats or these lines, could not be
// written) and gives the exit status: `status`,
// or 1 where ordinary output or these lines could not be written; a
// failure report's 255 stays. A file size limit ends nothing here.
int ClosingWords(int status);

// A place that can fail, with its own address in the failure report: the
// high half is the segment, the low half the offset. Each subsystem names
// its own places.
enum class FailPlace : uint32_t {};

// The failure text for a refusal of the system: "Too many files" when no
// descriptor was left (EMFILE, ENFILE), "Out of memory" for ENOMEM, else
// `otherwise`.
const char* RefusalText(int err, const char* otherwise);

// What a failure report would say, kept to be given later: while a
// FailureHold lives, FailureReport throws it instead of reporting.
struct HeldFailure {
  Text text;
  FailPlace place;
};
class FailureHold {
 public:
  FailureHold();
  ~FailureHold();
  FailureHold(const FailureHold&) = delete;
  FailureHold& operator=(const FailureHold&) = delete;
};

// The failure report: the text and the place, a wait for a key unless input
// or output is redirected, the terminal given back, exit status 255.
// After it, a reason left by the failing place goes to standard error as
// one line, "zenkapur: " and the reason.
[[noreturn]] void FailureReport(std::string_view text, FailPlace place);

// What went wrong, said the Unix way for the ordinary screen, such as
// "WORDS.DAT: Is a directory". Left just before FailureReport; the report
// on the game's screen is the same with or without it.
void LeaveFailureReason(std::string_view reason);
const Text& FailureReason();
