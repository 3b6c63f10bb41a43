#include <cmath>
#include <set>

#include "display/console/console.h"
#include "support/screen_text.h"

namespace {

const Text kKeyF2{"\0<", 2};

int handled = 0;
void CountingHandler() { ++handled; }

class KeyboardTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    SetTextMode();
    handled = 0;
    InstallHelpKeyHandler(CountingHandler);
  }
};

TEST_F(KeyboardTest, KeysComeOldestFirstAndEmptyWhenNone) {
  HelpKeyEnable();
  device.Type("ab");
  device.Press(kKeyF2);
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "b");
  EXPECT_EQ(PollKey(), kKeyF2);
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, ArmedTrapTakesEveryF1FormAsOneRequest) {
  HelpKeyEnable();
  for (const Text& key : {kKeyF1, kKeyShiftF1, kKeyCtrlF1, kKeyAltF1}) device.Press(key);
  device.Type("q");
  EXPECT_EQ(PollKey(), "") << "q came after the request and waits until it is served";
  HelpKeyCheck();
  HelpKeyCheck();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(PollKey(), "q");
  EXPECT_EQ(PollKey(), "");
}

// One read brings keys from before and after an F1: those before it are
// handed out as usual, those after it only once the request is served.
TEST_F(KeyboardTest, KeysAfterARequestWaitUntilItIsServed) {
  HelpKeyEnable();
  device.Type("x");
  device.Press(kKeyF1);
  device.Type("c");
  device.Press(kKeyF1);
  device.Type("d");
  EXPECT_EQ(PollKey(), "x");
  EXPECT_EQ(PollKey(), "");
  HelpKeyCheck();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(PollKey(), "c");
  EXPECT_EQ(PollKey(), "d");
}

struct ArrivalCase {
  const char* name;
  void (*arrive)(ScriptedDevice&);  // how the F1 comes
  bool rearm;                       // the trap armed again after each read
  int helps;
  bool read_as_key;
};

void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }

class F1AtAPrompt : public KeyboardTest, public ::testing::WithParamInterface<ArrivalCase> {};

// A prompt disarms the trap around each read. Only an F1 already in the
// queue when the read takes it is an ordinary key; one that comes while the
// prompt waits, up to the read itself, meets the trap armed between reads.
TEST_P(F1AtAPrompt, IsAKeyOnlyWhenQueuedBeforeTheRead) {
  const ArrivalCase& c = GetParam();
  HelpKeyEnable();
  c.arrive(device);
  bool read_f1 = false;
  try {
    for (int pass = 0; pass < 100; ++pass) {
      HelpKeyCheck();
      HelpKeyDisable();
      read_f1 |= PollKey() == kKeyF1;
      if (c.rearm) HelpKeyEnable();
    }
    FAIL() << "the prompt never waited";
  } catch (const ScriptDone&) {
  }
  EXPECT_EQ(handled, c.helps);
  EXPECT_EQ(read_f1, c.read_as_key);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, F1AtAPrompt,
    ::testing::Values(
        // Pressed with the key that closes a help: both read while disarmed.
        ArrivalCase{"QueuedBeforeTheRead",
                    [](ScriptedDevice& d) {
                      HelpKeyDisable();
                      d.PressAfter(1.0, "q");
                      d.PressAfter(0.0, kKeyF1);
                      WaitKey();
                      PollKey();
                      HelpKeyEnable();
                    },
                    true, 0, true},
        ArrivalCase{"ArrivingAtTheRead", [](ScriptedDevice& d) { d.Press(kKeyF1); }, true, 1, false},
        ArrivalCase{"PressedWhileThePromptWaits",
                    [](ScriptedDevice& d) { d.PressAfter(2.0, kKeyF1); }, true, 1, false},
        ArrivalCase{"PressedWhileADisarmedPromptWaits",
                    [](ScriptedDevice& d) { d.PressAfter(2.0, kKeyF1); }, false, 0, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A loop of polls alone blocks until the key comes; one that reads the
// clock between its polls keeps its own time and ends by it.
TEST_F(KeyboardTest, OnlyAPureWaitBlocksUntilAKey) {
  HelpKeyEnable();
  device.PressAfter(1.0, "a");
  const double start = device.Clock();
  Text key;
  for (int pass = 0; pass < 10 && key.empty(); ++pass) key = PollKey();
  EXPECT_EQ(key, "a");
  EXPECT_DOUBLE_EQ(device.Clock() - start, 1.0);

  device.PressAfter(1.0, "b");
  const float begun = ClockSeconds();
  key.clear();
  while (key.empty() && ClockSeconds() - begun < 0.5f) key = PollKey();
  EXPECT_EQ(key, "") << "the poll waited past the loop's own time";
  EXPECT_GE(device.Clock() - start, 1.5);
  EXPECT_LE(device.Clock() - start, 1.5 + kClockStep);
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

// Shift, Ctrl or Alt alone, where a device reports them, ends the wait and
// leaves nothing to read.
TEST_F(KeyboardTest, AModifierAloneEndsWaitKeyWithoutAKey) {
  device.Type("a");
  device.PressAfter(2.0, Text{});
  device.PressAfter(1.0, "b");
  const double start = device.Clock();
  WaitKey();
  EXPECT_NEAR(device.Clock() - start, 2.0, 1e-9);
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, ClockCountsHundredthsSinceMidnight) {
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
