// Waiting for a key costs nothing: no wake-ups while the game waits at any
// of its waiting places, and signals are still acted on at once.
#include <signal.h>

#include "e2e/checks.h"

namespace e2e {
namespace {

const std::string kOneWord = "CRANE";

struct PlaceCase {
  const char* name;
  // Brings the game to the place and returns the text that shows there.
  std::string_view (*reach)(Session&);
  int end_signal;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

std::string_view GuessEntry(Session& s) {
  EXPECT_TRUE(StartGame(s, kOneWord));
  return kTitle;
}

std::string_view OpeningHelp(Session& s) {
  EXPECT_TRUE(StartToHelp(s, kOneWord));
  return kHelpText;
}

std::string_view HelpInPlay(Session& s) {
  EXPECT_TRUE(StartGame(s, kOneWord));
  s.Send(keys::kF1);
  EXPECT_TRUE(WaitForHelp(s));
  return kHelpText;
}

std::string_view GiveUpPrompt(Session& s) {
  EXPECT_TRUE(StartGame(s, kOneWord));
  s.Send(keys::kEsc);
  EXPECT_TRUE(s.WaitForScreen(kGiveUp)) << s.ScreenText();
  return kGiveUp;
}

std::string_view PlayAgainPrompt(Session& s) {
  EXPECT_TRUE(GiveUpPrompt(s) == kGiveUp);
  s.Send("y");
  EXPECT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
  return kPlayAgain;
}

// An empty bank fails at the first secret: the report waits for a key.
std::string_view FailureReport(Session& s) {
  EXPECT_TRUE(StartToHelp(s, ""));
  s.Send(" ");
  EXPECT_TRUE(s.WaitForScreen("Hit any key to return to system")) << s.ScreenText();
  return "Hit any key to return to system";
}

class WaitingPlace : public ::testing::TestWithParam<PlaceCase> {};

// Over 5 s of waiting the game is never woken (one allowed for the start of
// the window); a resize is repainted and an ending signal ends it at once.
TEST_P(WaitingPlace, WakesForNothingButKeysAndSignals) {
  const PlaceCase& c = GetParam();
  Session s(GameOptions());
  const std::string_view shown = c.reach(s);
  if (::testing::Test::HasFailure()) return;
  // Past the failure report's short pause and any first redraw.
  s.WaitQuiet(Duration{700});

  const std::optional<long> before = ContextSwitches(s.Pid());
  ASSERT_TRUE(before);
  s.Pump(Duration{5000});
  const std::optional<long> after = ContextSwitches(s.Pid());
  ASSERT_TRUE(after);
  EXPECT_LE(*after - *before, 1) << "wake-ups in 5 s of waiting";
  EXPECT_FALSE(s.Exited());

  const std::optional<TermPos> at = s.Find(shown);
  ASSERT_TRUE(at) << s.ScreenText();
  s.Resize(s.Rows(), s.Cols() + 20);
  EXPECT_TRUE(s.WaitUntil(
      [&] {
        const std::optional<TermPos> now = s.Find(shown);
        return now && now->row == at->row && now->col == at->col + 10;
      },
      Duration{1000}))
      << "not repainted, centred again, within 1 s of the resize:\n"
      << s.ScreenText();

  s.Signal(c.end_signal);
  ASSERT_TRUE(s.WaitForExit(Duration{1000})) << "still running 1 s after the signal";
  EXPECT_EQ(s.TermSignal(), c.end_signal);
  EXPECT_TRUE(TerminalGivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(
    Places, WaitingPlace,
    ::testing::Values(PlaceCase{"guess_entry", GuessEntry, SIGTERM},
                      PlaceCase{"opening_help", OpeningHelp, SIGHUP},
                      PlaceCase{"help_in_play", HelpInPlay, SIGTERM},
                      PlaceCase{"give_up_prompt", GiveUpPrompt, SIGHUP},
                      PlaceCase{"play_again_prompt", PlayAgainPrompt, SIGTERM},
                      PlaceCase{"failure_report", FailureReport, SIGHUP}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
