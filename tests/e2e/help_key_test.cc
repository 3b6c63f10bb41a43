// When F1 is a help request: while the give-up prompt waits between its
// reads, and when more keys arrive with it in one write.
#include "e2e/play.h"

namespace e2e {
namespace {

const std::string kOneWord = "CRANE";

struct PromptCase {
  const char* name;
  std::string_view f1;
  std::string_view answer;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class HelpAtTheGiveUpPrompt : public ::testing::TestWithParam<PromptCase> {};

// Every F1 pressed while the prompt waits shows the help; after it the
// prompt waits on without its text and answers as before.
TEST_P(HelpAtTheGiveUpPrompt, ShowsEachTimeThenThePromptAnswers) {
  const PromptCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kOneWord));
  s.Send("cr");
  ASSERT_TRUE(WaitForEntry(s, 1, "CR"));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen(kGiveUp)) << s.ScreenText();
  for (int time = 1; time <= 3; ++time) {
    s.Send(c.f1);
    ASSERT_TRUE(WaitForHelp(s)) << "time " << time;
    s.Send("q");
    ASSERT_TRUE(WaitForBoard(s)) << "time " << time;
    s.WaitQuiet(Duration{300});
    ASSERT_TRUE(ScreenIs(s, BoardRows({"CR"}, 1))) << "time " << time;
  }

  s.Send(c.answer);
  if (c.answer == "y") {
    ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
    EXPECT_TRUE(ScreenIs(s, EndRows({"CR"}, 1, "  The word was CRANE")));
    return;
  }
  // An Esc read together with the next letter would make one Alt key.
  s.Pump(Duration{100});
  ASSERT_TRUE(Guess(s, 1, "ane", "CRANE"));
  EXPECT_TRUE(ScreenIs(s, EndRows({"CRANE"}, 1, "  Genius! The word was CRANE")));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpAtTheGiveUpPrompt,
    ::testing::Values(PromptCase{"f1_then_y", keys::kF1, "y"},
                      PromptCase{"f1_then_n", keys::kF1, "n"},
                      PromptCase{"f1_then_esc", keys::kF1, keys::kEsc},
                      PromptCase{"shift_f1_then_y", keys::kShiftF1, "y"},
                      PromptCase{"ctrl_f1_then_n", keys::kCtrlF1, "n"},
                      PromptCase{"alt_f1_then_esc", keys::kAltF1, keys::kEsc}),
    [](const auto& p) { return std::string(p.param.name); });

struct BurstCase {
  const char* name;
  std::string burst;  // one write, with AB typed
  std::string row;    // once k has closed the help
  bool prompt;        // the give-up prompt shows then
};

void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class Burst : public ::testing::TestWithParam<BurstCase> {};

// The request is served before any key that came after its F1 is read: the
// help stays up until k, a key pressed after it began, and then drops the
// oldest key waiting. Keys that came before the F1 are read first.
TEST_P(Burst, HelpComesBeforeTheKeysAfterF1) {
  const BurstCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kOneWord));
  s.Send("ab");
  ASSERT_TRUE(WaitForEntry(s, 1, "AB"));
  s.Send(c.burst);
  ASSERT_TRUE(WaitForHelp(s));
  s.WaitQuiet(Duration{300});
  ASSERT_TRUE(HelpIsUp(s)) << "closed by a key of the burst";

  s.Send("k");
  ASSERT_TRUE(WaitForBoard(s));
  // Behind the prompt the row is as the board drew it, not repainted.
  if (c.prompt)
    ASSERT_TRUE(s.WaitForScreen(kGiveUp)) << s.ScreenText();
  else
    ASSERT_TRUE(WaitForEntry(s, 1, c.row));
  s.WaitQuiet(Duration{300});
  std::vector<std::string> want = BoardRows({c.row}, 1);
  if (c.prompt) want[22] = Padded("  " + std::string(kGiveUp), 40);
  EXPECT_TRUE(ScreenIs(s, want)) << "no second help, nothing else typed";
}

const std::string kF1(keys::kF1);
// ESC and a blank: Esc, then a blank that nothing answers.
const std::string kEscThenBlank = std::string(keys::kEsc) + " ";

INSTANTIATE_TEST_SUITE_P(
    Bursts, Burst,
    ::testing::Values(BurstCase{"f1_c_d", kF1 + "cd", "ABDK", false},
                      BurstCase{"x_typed_ahead_of_f1", "x" + kF1 + "c", "ABXK", false},
                      BurstCase{"two_f1s", kF1 + "c" + kF1 + "d", "ABDK", false},
                      BurstCase{"f1_then_esc", kF1 + kEscThenBlank, "ABK", false},
                      BurstCase{"f1_c_then_esc", kF1 + "c" + kEscThenBlank, "AB", true},
                      BurstCase{"esc_ahead_of_f1", kEscThenBlank + kF1, "AB", true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
