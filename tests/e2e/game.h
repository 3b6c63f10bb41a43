// What the game suites share: starting the game on a bank, and the texts and
// places of the opening screen.
#pragma once

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

inline constexpr std::string_view kHelpText = "Guess the ZenKAPur in six tries.";
inline constexpr std::string_view kHelpLastLine = "'A' is not anywhere in the word";
// The help box's bottom edge, the last row it paints, in box glyphs and in
// the terminal's line drawing (outside UTF-8): Wine's console can pause
// longer than a settling time between the rows of one screen.
inline constexpr std::string_view kHelpBottom =
    "╘════════════════════════════════════╛";
inline constexpr std::string_view kHelpBottomLines =
    "└────────────────────────────────────┘";
inline constexpr std::string_view kTitle = "ZEN-KAP-UR";
// The report line after the failure's own text.
inline constexpr const char* kReportTail = " in module ZENKAPUR at address [0-9A-F]{4}:[0-9A-F]{4}";

inline Options GameOptions(std::vector<std::string> args = {}, int rows = 25, int cols = 80) {
  Options options;
  options.args = std::move(args);
  options.rows = rows;
  options.cols = cols;
  return options;
}

// The help drawn down to its bottom edge, and the update that drew it read.
inline bool WaitForHelpBottom(Session& s) {
  return s.WaitUntil([&] { return s.Find(kHelpBottom) || s.Find(kHelpBottomLines); }) &&
         s.WaitQuiet();
}

// Starts the game on `bank` (the fixture bank unless given) and waits for the
// opening help.
inline ::testing::AssertionResult StartToHelp(Session& s, const std::string& bank = SmallBank()) {
  s.WriteFile("WORDS.DAT", bank);
  if (auto started = s.Start(); !started) return started;
  if (!s.WaitForText(kHelpText) || !s.WaitForText(kHelpLastLine) || !WaitForHelpBottom(s))
    return ::testing::AssertionFailure() << "no opening help; the screen:\n" << s.ScreenText();
  return ::testing::AssertionSuccess();
}

// Waits for the help to go and the board to be back.
inline ::testing::AssertionResult WaitForBoard(Session& s) {
  if (!s.WaitForGone(kHelpText))
    return ::testing::AssertionFailure() << "the help stayed up; the screen:\n" << s.ScreenText();
  if (!s.WaitForScreen(kTitle))
    return ::testing::AssertionFailure() << "no board after the help:\n" << s.ScreenText();
  return ::testing::AssertionSuccess();
}

// Closes the opening help with `key` and waits for the first game's board.
inline ::testing::AssertionResult CloseHelp(Session& s, std::string_view key = " ") {
  s.Send(key);
  return WaitForBoard(s);
}

}  // namespace e2e
