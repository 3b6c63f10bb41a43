// Conditions a player cannot see coming: a terminal that stops reading, a
// system that refuses descriptors, memory or file size, absurd window sizes,
// and a signal ignored from the start. Whatever comes, the game answers or
// ends cleanly, by the signal that ended it, and never spins. Every signal
// that ends a process is in signals_test.cc, Ctrl+Z in job_control_test.cc,
// terminal replies among the keys in input_test.cc.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <regex>

#include "e2e/checks.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kBank = "CRANE";

// The game's terminal opened anew from here, as any program on the same
// terminal could: to stop its output, or to set a size that the harness's
// own screen does not take on.
class GameTerminal {
 public:
  explicit GameTerminal(pid_t pid)
      : fd_(open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDWR | O_NOCTTY)) {}
  ~GameTerminal() { Close(); }
  GameTerminal(const GameTerminal&) = delete;
  GameTerminal& operator=(const GameTerminal&) = delete;

  bool Opened() const { return fd_ >= 0; }
  // As a stalled emulator or link: the game's writes are not taken.
  void StopOutput() { tcflow(fd_, TCOOFF); }
  void SetSize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(fd_, TIOCSWINSZ, &ws);
  }
  // Output flows again; the terminal ends once the game is gone.
  void Close() {
    if (fd_ < 0) return;
    tcflow(fd_, TCOON);
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// O_NONBLOCK on the very description the game's standard output uses, as
// an earlier program can leave it.
bool SetSharedNonBlocking(pid_t pid) {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_getfd)
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return false;
  const int fd = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, STDOUT_FILENO, 0));
  close(pidfd);
  if (fd < 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  const bool set = flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  close(fd);
  return set;
#else
  (void)pid;
  return false;
#endif
}

struct StallCase {
  int sig;
  bool nonblocking;  // O_NONBLOCK left on the terminal by an earlier program
};

void PrintTo(const StallCase& c, std::ostream* os) {
  *os << sigabbrev_np(c.sig) << (c.nonblocking ? " nonblocking" : "");
}

class StalledTerminal : public NoCoreFiles, public ::testing::WithParamInterface<StallCase> {};

// The terminal takes nothing more while the game draws: the game waits
// without spinning, and an ending signal still ends it within a second, by
// that signal, with the modes given back.
TEST_P(StalledTerminal, EndsWithinASecondByTheSignal) {
  const StallCase& c = GetParam();
  const bool crash = c.sig == SIGSEGV;
  // Its report written to the stalled terminal, the sanitizer waits for it.
  if (crash && kSanitized) GTEST_SKIP() << "the sanitizer's own report blocks";
  Session s(GameOptions());
  ASSERT_TRUE(AtEntry(s, kBank));
  {
    GameTerminal terminal(s.Pid());
    ASSERT_TRUE(terminal.Opened());
    if (c.nonblocking && !SetSharedNonBlocking(s.Pid()))
      GTEST_SKIP() << "cannot reach the game's descriptor here";
    terminal.StopOutput();
    s.Send("cde");
    EXPECT_TRUE(StaysIdle(s));
    s.Signal(c.sig);
    EXPECT_TRUE(EndsWithin(s, Duration{1000}));
  }
  ASSERT_TRUE(s.WaitForExit()) << "state " << ProcessState(s.Pid());
  EXPECT_EQ(s.TermSignal(), c.sig);
  EXPECT_TRUE(SameTermios(s.TermiosAtStart(), s.TermiosNow()));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal,
                         ::testing::Values(StallCase{SIGTERM, false}, StallCase{SIGHUP, false},
                                           StallCase{SIGINT, false}, StallCase{SIGQUIT, false},
                                           StallCase{SIGUSR1, false}, StallCase{SIGSEGV, false},
                                           StallCase{SIGTERM, true}, StallCase{SIGHUP, true}),
                         [](const auto& p) {
                           return std::string(sigabbrev_np(p.param.sig)) +
                                  (p.param.nonblocking ? "_nonblocking" : "");
                         });

// Far more drawn meanwhile than the terminal holds (a repaint at each of
// many sizes): once it reads again, it gets to the screen as it is now.
TEST(StalledTerminal, CatchesUpOnceItReadsAgain) {
  Session s(GameOptions());
  ASSERT_TRUE(AtEntry(s, kBank));
  GameTerminal terminal(s.Pid());
  ASSERT_TRUE(terminal.Opened());
  terminal.StopOutput();
  for (int i = 0; i < 60; ++i) {
    terminal.SetSize(i % 2 ? 25 : 30, i % 2 ? 80 : 100);
    s.Pump(Duration{20});
  }
  terminal.SetSize(25, 80);
  s.Send("cde");
  EXPECT_TRUE(StaysIdle(s));
  terminal.Close();
  ASSERT_TRUE(WaitForEntry(s, 1, "ABCDE"));
  s.WaitQuiet();
  EXPECT_TRUE(ScreenIs(s, BoardRows({"ABCDE"}, 1)));
  EXPECT_TRUE(EndsByCtrlC(s));
}

// What a limit set before the game starts gives.
enum class Outcome { kLoaderRefuses, kReport, kPlays };

const char* OutcomeName(Outcome outcome) {
  static const char* const names[] = {"the loader's refusal", "the failure report", "the game"};
  return names[static_cast<int>(outcome)];
}

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// An address space limit in whole steps of this many kB, as the search and
// the sweep below take them.
constexpr long kStepKb = 16;

// The game under an address space limit of `kb` kB (ulimit -v), as far as
// it gets before it waits for a key: the loader's refusal (status 127 and
// its message), the failure report for "Out of memory", or the first
// screen; nullopt for anything else, said in `seen`.
std::optional<Outcome> StartUnder(Session& s, long kb, std::string& seen) {
  s.WriteFile("WORDS.DAT", kBank);
  if (!s.Start()) {
    seen = "not started: " + s.Error();
    return std::nullopt;
  }
  s.WaitUntil([&] { return s.Exited() || s.Find(kHitAnyKey) || s.Find(kHelpLastLine); });
  if (s.Find(kHelpLastLine) && !s.Exited()) return Outcome::kPlays;
  if (s.Find(kHitAnyKey) && !s.Exited()) {
    s.WaitQuiet();
    if (std::regex_search(s.ScreenText(), std::regex(std::string("Out of memory") + kReportTail)))
      return Outcome::kReport;
  } else if (s.WaitForExit() && s.ExitCode() == 127 &&
             s.Output().find("error while loading shared libraries") != std::string::npos &&
             !s.AltScreenEverOn()) {
    return Outcome::kLoaderRefuses;
  }
  seen = "ulimit -v " + std::to_string(kb) + ": exit status " +
         std::to_string(s.ExitCode().value_or(-1)) + ", signal " +
         std::to_string(s.TermSignal().value_or(0)) + ", the screen:\n" + s.ScreenText();
  return std::nullopt;
}

// How a start that got that far ends: the report at a key (which it takes
// only after a pause) with status 255; the game, waiting, by a signal.
::testing::AssertionResult Finish(Session& s, Outcome outcome) {
  if (outcome == Outcome::kPlays) {
    s.Signal(SIGKILL);
    s.WaitForExit();
    return ::testing::AssertionSuccess();
  }
  if (outcome == Outcome::kReport) {
    if (s.Exited()) return ::testing::AssertionFailure() << "the report ended without a key";
    if (!s.PressUntilExit("x", Duration{250}))
      return ::testing::AssertionFailure() << "keys did not end the report";
    if (s.ExitCode() != 255)
      return ::testing::AssertionFailure() << "the report ended with status "
                                           << s.ExitCode().value_or(-1) << ", signal "
                                           << s.TermSignal().value_or(0);
  }
  return ::testing::AssertionSuccess();
}

// As far as StartUnder sees; the game ended there.
std::optional<Outcome> OutcomeAt(long kb, std::string& seen) {
  Options options = GameOptions();
  options.After("ulimit -v " + std::to_string(kb));
  Session s(options);
  const auto outcome = StartUnder(s, kb, seen);
  s.Signal(SIGKILL);
  s.WaitForExit();
  return outcome;
}

// The limits of this machine, its C library and this build, in kB: the
// smallest at which the loader maps the game, and the smallest at which the
// game reaches its first screen. What the loader maps moves with every
// update of a library, so they are searched for each time: by bisection,
// whatever the game needs growing with the limit.
struct AddressSpaceLimits {
  long loader_kb = 0;
  long first_screen_kb = 0;
  long peak_kb = 0;  // the game's peak with no limit, once its help shows
};

// The smallest limit in (low, high], a whole number of steps, at which
// `reached` holds, where it does not at `low` and does at `high`.
long SmallestLimit(long low, long high, const std::function<bool(long)>& reached) {
  while (high - low > kStepKb) {
    const long mid = (low + high) / 2 / kStepKb * kStepKb;
    (reached(mid) ? high : low) = mid;
  }
  return high;
}

struct AddressSpace {
  long rest_kb = 0;
  long peak_kb = 0;
};

// The game's address space with no limit, once its help shows: its size at
// rest and its peak on the way.
std::optional<AddressSpace> MeasureAddressSpace() {
  Session s(GameOptions());
  s.WriteFile("WORDS.DAT", kBank);
  if (!s.Start() || !s.WaitForScreen(kHelpLastLine)) return std::nullopt;
  const auto rest = ProcStatusField(s.Pid(), "VmSize");
  const auto peak = ProcStatusField(s.Pid(), "VmPeak");
  if (!CloseHelp(s) || !EndsByCtrlC(s) || !rest || !peak) return std::nullopt;
  return AddressSpace{*rest, *peak};
}

::testing::AssertionResult FindLimits(AddressSpaceLimits& limits, AddressSpace& space) {
  const auto measured = MeasureAddressSpace();
  if (!measured) return ::testing::AssertionFailure() << "the address space could not be measured";
  space = *measured;
  const long high = space.peak_kb * 3 / kStepKb * kStepKb;
  std::string seen;
  if (OutcomeAt(high, seen) != Outcome::kPlays)
    return ::testing::AssertionFailure() << "no game at three times its peak: " << seen;
  // Down from half its size at rest to a limit the loader refuses; far
  // below that, the kernel refuses to start it at all.
  long low = space.rest_kb / 2 / kStepKb * kStepKb;
  while (OutcomeAt(low, seen) != Outcome::kLoaderRefuses) {
    if (low < 512) return ::testing::AssertionFailure() << "no refusal of the loader found";
    low = low / 2 / kStepKb * kStepKb;
  }
  limits.peak_kb = space.peak_kb;
  limits.loader_kb = SmallestLimit(low, high, [&](long kb) {
    return OutcomeAt(kb, seen) != Outcome::kLoaderRefuses;
  });
  limits.first_screen_kb = SmallestLimit(limits.loader_kb - kStepKb, high, [&](long kb) {
    return OutcomeAt(kb, seen) == Outcome::kPlays;
  });
  return ::testing::AssertionSuccess();
}

// An address space limit measured against the game's own or found by the
// search: what the loader maps differs by runtime, compiler and C library,
// so a figure in kB would hold for one build and one machine only.
enum class Memory {
  kNone,
  kBelowTheLoaders,       // a step below the smallest the loader maps the game at
  kTheLoaders,            // that smallest
  kBelowTheFirstScreens,  // a step below the smallest the game reaches its first screen at
  kTheFirstScreens,       // that smallest
  kBetween,               // what stays mapped at rest, not the peak of starting
  kThreeTimesPeak,        // ample
};

struct LimitCase {
  const char* name;
  std::string ulimit;  // the options of the shell's ulimit
  Outcome outcome;
  std::string text = {};  // the report's failure text
  std::string line = {};  // the line on the ordinary screen after it, if it matters
  Memory memory = Memory::kNone;  // in place of ulimit's options
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << "ulimit " << c.ulimit; }

std::string MemoryLimit(Memory memory, const AddressSpace& space,
                        const AddressSpaceLimits& limits) {
  long kb = 0;
  switch (memory) {
    case Memory::kNone:
      return {};
    case Memory::kBelowTheLoaders:
      kb = limits.loader_kb - kStepKb;
      break;
    case Memory::kTheLoaders:
      kb = limits.loader_kb;
      break;
    case Memory::kBelowTheFirstScreens:
      kb = limits.first_screen_kb - kStepKb;
      break;
    case Memory::kTheFirstScreens:
      kb = limits.first_screen_kb;
      break;
    case Memory::kBetween:
      kb = (space.rest_kb + space.peak_kb) / 2;
      break;
    case Memory::kThreeTimesPeak:
      kb = space.peak_kb * 3;
      break;
  }
  return "-v " + std::to_string(kb);
}

class Limited : public NoCoreFiles, public ::testing::WithParamInterface<LimitCase> {};

// Too few descriptors or too little memory: the loader's own refusal, or the
// failure report saying which, its key wait idle and reading keys, and exit
// 255 soon after a key; with enough, the game. A file size limit, even of
// nothing, leaves the game to play, as it does any terminal program. Never
// the limit's signal, nor an abort before the game's own code can report.
TEST_P(Limited, RefusesWithTheReasonOrPlays) {
  const LimitCase& c = GetParam();
  // The sanitizers reserve terabytes of address space, and need descriptors
  // of their own to check memory.
  if (kSanitized && c.memory != Memory::kNone) GTEST_SKIP() << "no address space limit here";
  if (kSanitized && c.ulimit.starts_with("-n") && c.outcome == Outcome::kReport)
    GTEST_SKIP() << "no descriptor left for them";
  std::string ulimit = c.ulimit;
  if (c.memory != Memory::kNone) {
    AddressSpace space;
    AddressSpaceLimits limits;
    // Only the cases at the loader's and the first screen's limits need the search.
    if (c.memory == Memory::kBetween || c.memory == Memory::kThreeTimesPeak) {
      const auto measured = MeasureAddressSpace();
      ASSERT_TRUE(measured) << "the address space could not be measured";
      space = *measured;
    } else {
      ASSERT_TRUE(FindLimits(limits, space));
    }
    ASSERT_LT(space.rest_kb, space.peak_kb);
    ulimit = MemoryLimit(c.memory, space, limits);
    RecordProperty("ulimit", ulimit);
  }
  Options options = GameOptions();
  options.After("ulimit " + ulimit);
  Session s(options);
  s.WriteFile("WORDS.DAT", kBank);
  ASSERT_TRUE(s.Start());
  switch (c.outcome) {
    case Outcome::kLoaderRefuses:
      ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
      EXPECT_EQ(s.ExitCode(), 127);
      EXPECT_NE(s.Output().find("error while loading shared libraries"), std::string::npos)
          << s.Output();
      EXPECT_FALSE(s.AltScreenEverOn());
      break;
    case Outcome::kReport: {
      ASSERT_TRUE(s.WaitForScreen(kHitAnyKey))
          << ulimit << ": exit status " << s.ExitCode().value_or(-1) << ", signal "
          << s.TermSignal().value_or(0) << "\n" << s.ScreenText();
      const std::string screen = s.ScreenText();
      EXPECT_TRUE(std::regex_search(screen, std::regex(c.text + kReportTail))) << screen;
      EXPECT_TRUE(StaysIdle(s));
      EXPECT_FALSE(s.Exited()) << "ended without a key";
      s.Send("x");
      EXPECT_TRUE(EndsWithin(s, Duration{2000}));
      ASSERT_TRUE(s.WaitForExit());
      EXPECT_EQ(s.ExitCode(), 255);
      EXPECT_LT(s.CpuSeconds(), 0.5);
      EXPECT_TRUE(TerminalGivenBack(s));
      if (!c.line.empty()) {
        EXPECT_TRUE(s.Find(c.line)) << s.ScreenText();
      }
      break;
    }
    case Outcome::kPlays:
      ASSERT_TRUE(s.WaitForScreen(kHelpLastLine)) << s.ScreenText();
      ASSERT_TRUE(CloseHelp(s));
      s.Send("c");
      EXPECT_TRUE(WaitForEntry(s, 1, "C"));
      EXPECT_TRUE(EndsByCtrlC(s));
      break;
  }
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(
    Ulimit, Limited,
    ::testing::Values(LimitCase{"files_0", "-n 0", Outcome::kLoaderRefuses},
                      LimitCase{"files_1", "-n 1", Outcome::kLoaderRefuses},
                      LimitCase{"files_2", "-n 2", Outcome::kLoaderRefuses},
                      LimitCase{"files_3", "-n 3", Outcome::kLoaderRefuses},
                      LimitCase{"files_4", "-n 4", Outcome::kReport, "Too many files"},
                      LimitCase{"files_5", "-n 5", Outcome::kReport, "Too many files"},
                      LimitCase{"files_6", "-n 6", Outcome::kPlays},
                      LimitCase{"files_7", "-n 7", Outcome::kPlays},
                      LimitCase{"files_8", "-n 8", Outcome::kPlays},
                      LimitCase{"memory_below_the_loaders", "-v (a step below the loader's)",
                                Outcome::kLoaderRefuses, {}, {}, Memory::kBelowTheLoaders},
                      LimitCase{"memory_the_loaders", "-v (the smallest the loader maps at)",
                                Outcome::kReport, "Out of memory", {}, Memory::kTheLoaders},
                      LimitCase{"memory_below_the_first_screens",
                                "-v (a step below the first screen's)", Outcome::kReport,
                                "Out of memory", {}, Memory::kBelowTheFirstScreens},
                      LimitCase{"memory_the_first_screens",
                                "-v (the smallest the first screen shows at)", Outcome::kPlays, {},
                                {}, Memory::kTheFirstScreens},
                      LimitCase{"memory_between_rest_and_peak",
                                "-v (between the game's at rest and its peak)", Outcome::kReport,
                                "Out of memory", {}, Memory::kBetween},
                      LimitCase{"memory_three_times_peak", "-v (three times the game's peak)",
                                Outcome::kPlays, {}, {}, Memory::kThreeTimesPeak},
                      // In blocks of 512 bytes; writes to a terminal count
                      // for none.
                      LimitCase{"file_size_0", "-f 0", Outcome::kPlays},
                      LimitCase{"file_size_1", "-f 1", Outcome::kPlays},
                      LimitCase{"file_size_200", "-f 200", Outcome::kPlays},
                      LimitCase{"file_size_4096", "-f 4096", Outcome::kPlays}),
    [](const auto& p) { return std::string(p.param.name); });

// The sweep in parts that run side by side, each well within a test's time.
constexpr int kSweepParts = 4;

class LimitedAddressSpace : public NoCoreFiles, public ::testing::WithParamInterface<int> {};

// Every limit a step apart from a step below the loader's to the first
// screen's gives one of the three: never a signal, another status or the
// runtime's message, whatever the game was doing when memory ran out. The
// outcomes, in ranges, are the test's output.
TEST_P(LimitedAddressSpace, EveryStepRefusesReportsOrPlays) {
  if (kSanitized) GTEST_SKIP() << "no address space limit here";
  AddressSpace space;
  AddressSpaceLimits limits;
  ASSERT_TRUE(FindLimits(limits, space));
  // Part n of the steps from a step below the loader's limit to the first
  // screen's, both included.
  const long steps = (limits.first_screen_kb - limits.loader_kb) / kStepKb + 2;
  const long from = limits.loader_kb - kStepKb + steps * GetParam() / kSweepParts * kStepKb;
  const long to =
      limits.loader_kb - kStepKb + (steps * (GetParam() + 1) / kSweepParts - 1) * kStepKb;
  std::string ranges, last;
  long first_of_range = 0;
  for (long kb = from; kb <= to + kStepKb; kb += kStepKb) {
    const bool past_the_end = kb > to;
    std::string what;
    if (!past_the_end) {
      Options options = GameOptions();
      options.After("ulimit -v " + std::to_string(kb));
      Session s(options);
      std::string seen;
      const auto outcome = StartUnder(s, kb, seen);
      EXPECT_TRUE(outcome) << seen;
      const auto finished = outcome ? Finish(s, *outcome) : ::testing::AssertionFailure();
      EXPECT_TRUE(!outcome || finished) << "ulimit -v " << kb << ": " << finished.message();
      what = outcome && finished ? OutcomeName(*outcome)
                                 : "exit status " + std::to_string(s.ExitCode().value_or(-1)) +
                                       ", signal " + std::to_string(s.TermSignal().value_or(0));
    }
    if (what != last) {
      if (!last.empty())
        ranges += "  " + std::to_string(first_of_range) + "-" + std::to_string(kb - kStepKb) +
                  " kB: " + last + "\n";
      last = what;
      first_of_range = kb;
    }
  }
  std::cout << "peak with no limit " << limits.peak_kb << " kB; loader from "
            << limits.loader_kb << " kB, first screen from " << limits.first_screen_kb
            << " kB; by limit:\n"
            << ranges;
}

INSTANTIATE_TEST_SUITE_P(Sweep, LimitedAddressSpace, ::testing::Range(0, kSweepParts),
                         [](const auto& p) {
                           return "part_" + std::to_string(p.param + 1) + "_of_" +
                                  std::to_string(kSweepParts);
                         });

struct SizeCase {
  const char* name;
  int rows, cols;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.cols << "x" << c.rows; }

class AbsurdSize : public ::testing::TestWithParam<SizeCase> {};

// A window far larger than any screen, as the terminal reports it (the
// harness's own screen stays 80 x 25): the game lives through it, keys typed
// meanwhile count, and once back at 80 x 25 a key is answered within a
// second.
TEST_P(AbsurdSize, LivesThroughItAndAnswersAfter) {
  const SizeCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(AtEntry(s, kBank));
  GameTerminal terminal(s.Pid());
  ASSERT_TRUE(terminal.Opened());
  terminal.SetSize(c.rows, c.cols);
  s.Send("c");
  s.Pump(Duration{500});
  ASSERT_FALSE(s.Exited()) << "signal " << s.TermSignal().value_or(0);
  s.Resize(25, 80);
  ASSERT_TRUE(WaitForEntry(s, 1, "ABC"));
  s.WaitQuiet();
  EXPECT_TRUE(ScreenIs(s, BoardRows({"ABC"}, 1)));
  const auto start = Clock::now();
  s.Send("d");
  EXPECT_TRUE(WaitForEntry(s, 1, "ABCD"));
  EXPECT_LT(Clock::now() - start, Duration{1000});
  terminal.Close();
  EXPECT_TRUE(EndsByCtrlC(s));
}

INSTANTIATE_TEST_SUITE_P(Sizes, AbsurdSize,
                         ::testing::Values(SizeCase{"largest_short", 32767, 32767},
                                           SizeCase{"past_short", 32768, 32768},
                                           SizeCase{"one_row_wide", 1, 32768},
                                           SizeCase{"one_column_tall", 32768, 1},
                                           SizeCase{"stty_rows_40000", 40000, 80},
                                           SizeCase{"huge_square", 20000, 20000},
                                           SizeCase{"largest_there_is", 65535, 65535}),
                         [](const auto& p) { return std::string(p.param.name); });

// Sizes changing as fast as they can, huge and back: keys still count and a
// signal is still served within a second.
TEST(ResizeStorm, KeysAndSignalsStillServed) {
  Session s(GameOptions());
  ASSERT_TRUE(AtEntry(s, kBank));
  GameTerminal terminal(s.Pid());
  ASSERT_TRUE(terminal.Opened());
  const auto until = Clock::now() + Duration{2000};
  int sizes = 0;
  for (; Clock::now() < until; ++sizes) {
    terminal.SetSize(sizes % 2 ? 25 : 20000, sizes % 2 ? 80 : 20000);
    if (sizes == 100) s.Send("c");
    s.Pump(Duration{1});
  }
  ASSERT_FALSE(s.Exited()) << "signal " << s.TermSignal().value_or(0);
  terminal.SetSize(25, 80);
  const auto start = Clock::now();
  s.Send("d");
  ASSERT_TRUE(WaitForEntry(s, 1, "ABCD")) << sizes << " sizes";
  EXPECT_LT(Clock::now() - start, Duration{1000}) << sizes << " sizes";
  terminal.Close();
  s.Signal(SIGTERM);
  EXPECT_TRUE(EndsWithin(s, Duration{1000}));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.TermSignal(), SIGTERM);
  EXPECT_TRUE(TerminalGivenBack(s));
}

// Ignored when the game started, a signal stays ignored.
TEST(IgnoredSignal, StaysIgnored) {
  Options options = GameOptions();
  options.After("trap '' USR1");
  Session s(options);
  ASSERT_TRUE(AtEntry(s, kBank));
  s.Signal(SIGUSR1);
  s.Send("c");
  EXPECT_TRUE(WaitForEntry(s, 1, "ABC"));
  EXPECT_FALSE(s.Exited());
  EXPECT_TRUE(EndsByCtrlC(s));
}

}  // namespace
}  // namespace e2e
