// What every case of the robustness suites ends with: the terminal as it
// was found, the word bank untouched, and no process left using the
// processor. And what the kernel says of the child meanwhile.
#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>

#include "e2e/play.h"
#include "support/sanitizer.h"

namespace e2e {

// The peak resident set (VmHWM) in kB; nullopt once the process is gone.
inline std::optional<long> PeakRssKb(pid_t pid) { return ProcStatusField(pid, "VmHWM"); }

// Waiting costs next to nothing: a spinning loop would burn the whole
// window, an idle one a few wake-ups. Never a matter of the machine's speed.
inline ::testing::AssertionResult StaysIdle(Session& s, Duration window = Duration{1000}) {
  const double before = s.CpuSeconds();
  s.Pump(window);
  const double used = s.CpuSeconds() - before;
  if (used < 0.3 * std::chrono::duration<double>(window).count())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "used " << used << " s of processor time in "
                                       << window.count() << " ms of waiting";
}

// Ends within `limit`, judged by the kernel, not by what reaches the screen.
inline ::testing::AssertionResult EndsWithin(Session& s, Duration limit) {
  const auto start = PtyClock::now();
  if (s.WaitUntil([&] { return s.Exited(); }, limit)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "still running after "
         << std::chrono::duration_cast<Duration>(PtyClock::now() - start).count()
         << " ms, state " << ProcessState(s.Pid());
}

// Given back while the game still exists (stopped): the main screen, the
// cursor, the modes found.
inline ::testing::AssertionResult TerminalGivenBackMeanwhile(const Session& s) {
  if (s.AltScreen()) return ::testing::AssertionFailure() << "still in the alternate screen";
  if (!s.CursorVisible()) return ::testing::AssertionFailure() << "cursor hidden";
  return SameTermios(s.TermiosAtStart(), s.TermiosNow());
}

// Ctrl+C at guess entry: exit status 0, the terminal as found.
inline ::testing::AssertionResult EndsByCtrlC(Session& s) {
  s.Send(keys::kCtrlC);
  if (!s.WaitForExit())
    return ::testing::AssertionFailure() << "Ctrl+C did not end the game:\n" << s.ScreenText();
  if (s.ExitCode() != 0)
    return ::testing::AssertionFailure() << "exit status " << s.ExitCode().value_or(-1)
                                         << ", signal " << s.TermSignal().value_or(0);
  return TerminalGivenBack(s);
}

inline ::testing::AssertionResult BankUnchanged(const Session& s, const std::string& bank) {
  const std::optional<std::string> now = s.ReadFile("WORDS.DAT");
  if (now == bank) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "WORDS.DAT changed: " << ::testing::PrintToString(now);
}

// The first try on `bank` with "AB" typed.
inline ::testing::AssertionResult AtEntry(Session& s, const std::string& bank) {
  if (auto game = StartGame(s, bank); !game) return game;
  s.Send("ab");
  return WaitForEntry(s, 1, "AB");
}

// SIGQUIT and the signals that dump core would leave a core file beside the
// game.
class NoCoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
};

}  // namespace e2e
