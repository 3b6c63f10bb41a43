// A console device for tests: keys fed in order, at set moments or when the
// screen shows a text, moving the scripted system's clock only when the
// program waits. With it, the console's entry points for tests: the grid,
// and a reset to program start.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "display/console/console_state.h"
#include "display/console/device.h"
#include "support/scripted/scripted_system.h"

// How far the clock moves between two readings of a loop that waits by it,
// in seconds: the most such a wait may run past its time.
inline constexpr double kClockStep = kClockStepMs / 1000.0;

// Thrown when the program waits with nothing left in the script.
struct ScriptDone {};

class ScriptedDevice : public ConsoleDevice, public ConsoleTestHooks {
 public:
  explicit ScriptedDevice(ScriptedSystem& system) : clock_(system.clock) {}
  // Each byte of `keys` is one key press, arriving at the next read.
  void Type(std::string_view keys);
  // One key press (one or two characters) arriving at the next read.
  void Press(const Text& key);
  // A key press arriving `delay` seconds after the previous timed one.
  void PressAfter(double delay, const Text& key);
  // A key press arriving at the first check point or read at which screen
  // row `row` contains `shows` (code page 437 bytes).
  void PressWhen(int row, const Text& shows, const Text& key);

  void SetClock(double seconds) { clock_ = seconds; }
  double Clock() const { return clock_; }

  bool open_result = true;
  int opens = 0;
  int closes = 0;
  int presents = 0;
  Text caption;
  double idle_limit = 60.0;  // seconds of waiting with nothing scheduled
  std::deque<float> fractions;  // given out by RandomFraction, in order
  std::function<void(const ScreenGrid&)> on_present;  // sees each presented screen

  bool Open() override;
  void Close() override;
  void Present(const ScreenGrid& grid) override;
  void ReadKeys(int timeout_ms, std::vector<Text>& presses) override;
  void Caption(std::string_view text) override { caption = text; }
  void AtCheckPoint(std::vector<Text>& presses) override;
  bool FixedFraction(float& r) override;

 private:
  struct Event {
    double at = 0;  // moment, for timed events
    int row = 0;    // screen row, for events that wait for a text
    Text shows;
    Text key;
  };
  void DeliverDue(std::vector<Text>& presses);

  std::deque<Text> now_;
  std::deque<Event> timed_;
  std::deque<Event> when_;
  double& clock_;  // the scripted system's
  double last_timed_ = -1;
  double idle_ = 0;
};

// The text of screen row `row` as code page 437 bytes, 40 of them.
Text ScreenRowText(int row);

// The grid the console operations act on.
const ScreenGrid& Screen();

// Back to program start: blank grid, empty queue, trap disarmed and
// uninstalled, not in text mode. The device and the random source stay.
void ResetConsole();
