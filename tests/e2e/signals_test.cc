// Signals and the terminal going away: whatever ends or stops the game, the
// terminal is given back first, and nothing is left running. The bank holds
// CRANE alone, so ABCDE is never a word of it.
#include <signal.h>

#include "e2e/checks.h"

namespace e2e {
namespace {

const std::string kBank = "CRANE";

// Where the game is when the signal comes.
enum class Moment { kHelp, kEntry, kFlash };

const char* Name(Moment m) {
  switch (m) {
    case Moment::kHelp: return "help";
    case Moment::kEntry: return "entry";
    case Moment::kFlash: return "flash";
  }
  return "?";
}

// The opening help up; or "AB" typed at the first try; or ABCDE entered and
// "Not in word bank!" flashing, with more than half of its 0.75 s to go.
::testing::AssertionResult BringTo(Session& s, Moment m) {
  if (m == Moment::kHelp) return StartToHelp(s, kBank);
  if (m == Moment::kEntry) return AtEntry(s, kBank);
  if (auto game = StartGame(s, kBank); !game) return game;
  s.Send("abcde");
  if (auto typed = WaitForEntry(s, 1, "ABCDE"); !typed) return typed;
  s.Send(keys::kEnter);
  if (!s.WaitForText(kNotInBank))
    return ::testing::AssertionFailure() << "no flash; the screen:\n" << s.ScreenText();
  return ::testing::AssertionSuccess();
}

// The screen once the game is back at `m`, the flash over.
::testing::AssertionResult ScreenAt(const Session& s, Moment m) {
  if (m == Moment::kHelp) return HelpIsUp(s);
  if (m == Moment::kEntry) return ScreenIs(s, BoardRows({"AB"}, 1));
  std::vector<std::string> want = BoardRows({"ABCDE"}, 1);
  want[22] = Padded("  " + std::string(kNotInBank), 40);
  return ScreenIs(s, want);
}

// Typing goes on from `m`.
::testing::AssertionResult TypeOn(Session& s, Moment m) {
  if (m == Moment::kHelp) {
    if (auto board = CloseHelp(s); !board) return board;
    s.Send("a");
    return WaitForEntry(s, 1, "A");
  }
  if (m == Moment::kEntry) {
    s.Send("c");
    return WaitForEntry(s, 1, "ABC");
  }
  s.Send("\x7fx");
  return WaitForEntry(s, 1, "ABCDX");
}

struct EndCase {
  int sig;
  Moment moment;
};

// The realtime signals have no abbreviation.
std::string SignalName(int sig) {
  const char* name = sigabbrev_np(sig);
  return name ? std::string(name) : "RT" + std::to_string(sig);
}

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << SignalName(c.sig) << " at " << Name(c.moment);
}

class EndSignal : public NoCoreFiles, public ::testing::WithParamInterface<EndCase> {};

// The terminal is given back, then the signal's own default action ends the
// process, so that the parent sees the death by that signal.
TEST_P(EndSignal, GivesTheTerminalBackThenDiesByIt) {
  const EndCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(BringTo(s, c.moment));
  s.Signal(c.sig);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.TermSignal(), c.sig);
  EXPECT_EQ(s.ExitCode(), std::nullopt);
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

std::vector<EndCase> EndCases() {
  std::vector<EndCase> cases;
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
    for (const Moment m : {Moment::kEntry, Moment::kFlash}) cases.push_back({sig, m});
  cases.push_back({SIGTERM, Moment::kHelp});
  // The other signals whose default action ends a process.
  for (const int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                        SIGSYS, SIGTRAP, SIGPWR, SIGSTKFLT, SIGIO, SIGRTMIN, SIGRTMAX})
    cases.push_back({sig, Moment::kEntry});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, ::testing::ValuesIn(EndCases()),
                         [](const auto& p) {
                           return SignalName(p.param.sig) + "_at_" + Name(p.param.moment);
                         });

class CrashSignal : public NoCoreFiles, public ::testing::WithParamInterface<int> {};

// A crash, sent from outside as a stand-in: the terminal modes and the main
// screen are put back at once, then the signal meets the action it had
// before the game (the default; in a sanitizer build, the sanitizer's report
// and its own way of ending).
TEST_P(CrashSignal, RestoresTheModesThenTakesTheDefaultAction) {
  Session s(GameOptions());
  ASSERT_TRUE(BringTo(s, Moment::kEntry));
  s.Signal(GetParam());
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  if (kSanitized) {
    // Its report done, the sanitizer aborts or exits 1, as its options say.
    EXPECT_TRUE(s.TermSignal() == GetParam() || s.TermSignal() == SIGABRT || s.ExitCode() == 1)
        << "signal " << s.TermSignal().value_or(0) << ", status " << s.ExitCode().value_or(-1);
  } else {
    EXPECT_EQ(s.TermSignal(), GetParam());
  }
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal,
                         ::testing::Values(SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

struct StopCase {
  Moment moment;
  bool job;  // run as a shell's job; else in an orphaned process group
  int sig = SIGTSTP;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << SignalName(c.sig) << " at " << Name(c.moment) << (c.job ? " as a job" : " orphaned");
}

class StopSignal : public ::testing::TestWithParam<StopCase> {};

// How xterm-256color's terminfo leaves the alternate screen.
constexpr std::string_view kMainScreen = "\x1b[?1049l";

// A stop signal from outside: the terminal given back while stopped; SIGCONT
// brings the whole screen back and the game goes on where it was. In an
// orphaned process group the kernel drops the stop, and the game simply goes
// on.
TEST_P(StopSignal, SuspendsWithTheTerminalGivenBackAndResumes) {
  const StopCase& c = GetParam();
  Options options = GameOptions();
  options.job = c.job;
  Session s(options);
  ASSERT_TRUE(BringTo(s, c.moment));

  s.Signal(c.sig);
  if (c.job) {
    ASSERT_TRUE(s.WaitUntil([&] { return ProcessState(s.Pid()) == 'T'; }))
        << "never stopped; state " << ProcessState(s.Pid());
    // All it wrote before it stopped has been read.
    s.WaitQuiet();
    EXPECT_TRUE(TerminalGivenBackMeanwhile(s));
    EXPECT_EQ(ProcessState(s.Pid()), 'T');
    s.Signal(SIGCONT);
  } else {
    // The round trip through the main screen shows in the output.
    ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find(kMainScreen) != std::string::npos; }))
        << "the terminal was never given back";
  }
  const size_t from = s.Output().rfind(kMainScreen);
  ASSERT_NE(from, std::string::npos) << "the main screen never came back";
  ASSERT_TRUE(s.WaitUntil([&] { return s.AltScreen() && ScreenAt(s, c.moment); }))
      << ScreenAt(s, c.moment);
  s.WaitQuiet(Duration{800});
  EXPECT_TRUE(ScreenAt(s, c.moment));
  EXPECT_FALSE(s.CursorVisible());
  // Cells that did not change are written again too.
  const std::string_view unchanged = c.moment == Moment::kHelp ? "in six tries." : "Guess 1/6";
  EXPECT_NE(s.Output().find(unchanged, from), std::string::npos) << "no full repaint";

  EXPECT_TRUE(TypeOn(s, c.moment));
  EXPECT_TRUE(StaysIdle(s));
  EXPECT_TRUE(EndsByCtrlC(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(Moments, StopSignal,
                         ::testing::Values(StopCase{Moment::kEntry, true},
                                           StopCase{Moment::kFlash, true},
                                           StopCase{Moment::kHelp, true},
                                           StopCase{Moment::kEntry, false},
                                           StopCase{Moment::kEntry, true, SIGTTOU},
                                           StopCase{Moment::kEntry, true, SIGTTIN}),
                         [](const auto& p) {
                           return SignalName(p.param.sig) + "_at_" + Name(p.param.moment) +
                                  (p.param.job ? "_job" : "_orphaned");
                         });

class BlockedAtStart : public ::testing::TestWithParam<int> {};

// Started by a parent that left TERM and HUP blocked: the game still ends on
// either within a second, by that signal, the terminal given back.
TEST_P(BlockedAtStart, StillEndsTheGame) {
  Options options = GameOptions();
  options.program = "/usr/bin/env";
  options.args = {"--block-signal=TERM,HUP", ZENKAPUR_BINARY};
  Session s(options);
  ASSERT_TRUE(AtEntry(s, kBank));
  s.Signal(GetParam());
  EXPECT_TRUE(EndsWithin(s, Duration{1000}));
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.TermSignal(), GetParam());
  EXPECT_TRUE(TerminalGivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedAtStart, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& p) { return SignalName(p.param); });

struct HangupCase {
  const char* name;
  std::function<::testing::AssertionResult(Session&)> bring;
  bool job = false;
  bool hup_ignored = false;  // started under a SIGHUP ignored, as nohup does
  std::string bank = kBank;
};

void PrintTo(const HangupCase& c, std::ostream* os) { *os << c.name; }

class TerminalCloses : public ::testing::TestWithParam<HangupCase> {};

// The terminal closing under the game ends it as a hangup would, whether a
// SIGHUP comes (the game leads the session) or only the read tells (a job,
// or SIGHUP ignored), and without spinning on the dead terminal.
TEST_P(TerminalCloses, EndsTheGameWithoutSpinning) {
  const HangupCase& c = GetParam();
  Options options = GameOptions();
  options.job = c.job;
  if (c.hup_ignored) options.After("trap '' HUP");
  Session s(options);
  ASSERT_TRUE(c.bring(s));
  const double cpu = s.CpuSeconds();
  s.CloseTerminal();
  ASSERT_TRUE(s.WaitForExit()) << "still running, state " << ProcessState(s.Pid());
  EXPECT_EQ(s.TermSignal(), SIGHUP);
  EXPECT_LT(s.CpuSeconds() - cpu, 0.5) << "spun before it ended";
  EXPECT_TRUE(BankUnchanged(s, c.bank));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, TerminalCloses,
    ::testing::Values(
        HangupCase{"entry", [](Session& s) { return BringTo(s, Moment::kEntry); }},
        HangupCase{"flash", [](Session& s) { return BringTo(s, Moment::kFlash); }},
        HangupCase{"help", [](Session& s) { return BringTo(s, Moment::kHelp); }},
        HangupCase{"failure_report",
                   [](Session& s) {
                     // An empty bank fails at the first secret, after the help.
                     if (auto help = StartToHelp(s, ""); !help) return help;
                     s.Send(" ");
                     if (s.WaitForScreen("Hit any key")) return ::testing::AssertionSuccess();
                     return ::testing::AssertionFailure() << "no report:\n" << s.ScreenText();
                   },
                   false, false, ""},
        HangupCase{"entry_job", [](Session& s) { return BringTo(s, Moment::kEntry); }, true},
        HangupCase{"entry_sighup_ignored", [](Session& s) { return BringTo(s, Moment::kEntry); },
                   false, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
