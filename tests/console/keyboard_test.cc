/*
 * Checks the console's key queue, help key trap, clock and random numbers against a scripted
 * device, with no real keyboard or time. Keys put into the device reach the program through
 * PollKey, which, while the trap is armed, takes out the F1 forms and notes a request.
 * HelpKeyCheck then runs the installed handler, which here only counts.
 */
#include <cmath>
#include <set>

#include "display/console/console.h"
#include "support/screen_text.h"

namespace {

int handled = 0;
void CountingHandler() { ++handled; }

class KeyboardTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    SetTextMode();
    // The counter is shared by all tests of this file, so each starts it from zero.
    handled = 0;
    InstallHelpKeyHandler(CountingHandler);
  }
};

TEST_F(KeyboardTest, KeysComeOldestFirstAndEmptyWhenNone) {
  device.Type("ab");
  device.Press(kKeyF1);
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "b");
  EXPECT_EQ(PollKey(), kKeyF1) << "disarmed, F1 is an ordinary two-character key";
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, ArmedTrapTakesEveryF1FormAsOneRequest) {
  HelpKeyEnable();
  for (const Text& key : {kKeyF1, kKeyShiftF1, kKeyCtrlF1, kKeyAltF1}) device.Press(key);
  device.Type("q");
  EXPECT_EQ(PollKey(), "q");
  EXPECT_EQ(PollKey(), "");
  // Four presses leave a single request, and the first check uses it up; the second finds nothing.
  HelpKeyCheck();
  HelpKeyCheck();
  EXPECT_EQ(handled, 1);
}

TEST_F(KeyboardTest, DisarmingDropsAPendingRequest) {
  HelpKeyEnable();
  device.Press(kKeyF1);
  PollKey();
  HelpKeyDisable();
  HelpKeyCheck();
  EXPECT_EQ(handled, 0);
}

TEST_F(KeyboardTest, TheTrapDecidesWhenTheKeyIsRead) {
  device.Press(kKeyF1);  // arrives at the next read, while armed
  HelpKeyEnable();
  PollKey();
  HelpKeyCheck();
  EXPECT_EQ(handled, 1);
}

TEST_F(KeyboardTest, WaitKeyEndsAtTheNextPressAndTakesNoKey) {
  device.Type("ab");  // already typed when the wait begins
  device.PressAfter(3.0, "c");
  const double start = device.Clock();
  WaitKey();
  EXPECT_NEAR(device.Clock() - start, 3.0, 1e-9);
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "b");
  EXPECT_EQ(PollKey(), "c");
}

TEST_F(KeyboardTest, ClockCountsHundredthsSinceMidnight) {
  // Hundredths are cut, not rounded: 3612.3456 gives 3612.34. Past midnight the count starts
  // again, so 86401.5 gives 1.5.
  device.SetClock(3600.0 + 12.3456);
  EXPECT_FLOAT_EQ(ClockSeconds(), 3612.34f);
  device.SetClock(86400.0 + 1.5);
  EXPECT_FLOAT_EQ(ClockSeconds(), 1.5f);
}

TEST_F(KeyboardTest, RandomFractionsAreWholeSteps) {
  SeedRandom(43200.25);
  std::vector<float> first;
  for (int i = 0; i < 1000; ++i) {
    const float r = RandomFraction();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // Multiplying by 2^24 only shifts the exponent, so it is exact and a whole result proves a
    // whole step.
    const float steps = r * 16777216.0f;
    ASSERT_EQ(steps, std::floor(steps));
    first.push_back(r);
  }
  SeedRandom(43200.25);
  EXPECT_EQ(RandomFraction(), first[0]) << "the same start time, the same sequence";
  SeedRandom(43200.26);
  std::set<float> other;
  for (int i = 0; i < 10; ++i) other.insert(RandomFraction());
  EXPECT_EQ(other.count(first[0]) + other.count(first[1]), 0u) << "another start time, another sequence";
}

}  // namespace
