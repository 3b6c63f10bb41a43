// The console's state between operations, one record, so that the test
// support can put it back to program start for the next test. Included by
// the console's own files and the test support only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "display/console/console.h"
#include "display/console/device.h"

// Keys waiting, oldest first. A deque would allocate as soon as it is made,
// before main; this takes from a head that moves along a vector instead,
// the part behind it dropped once it is the larger.
class KeyQueue {
 public:
  bool empty() const { return head_ == keys_.size(); }
  size_t size() const { return keys_.size() - head_; }
  void push_back(Text key) { keys_.push_back(std::move(key)); }
  Text pop_front() {
    Text key = std::move(keys_[head_++]);
    if (head_ * 2 >= keys_.size()) {
      keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return key;
  }
  void clear() {
    keys_.clear();
    head_ = 0;
  }

 private:
  std::vector<Text> keys_;
  size_t head_ = 0;
};

struct ConsoleState {
  ScreenGrid grid;
  bool text_mode = false;
  KeyQueue queue;
  uint64_t presses = 0;  // every key press classified, queued or not
  bool help_key_armed = false;
  bool help_key_pending = false;
  HelpKeyRoutine help_key_handler = nullptr;
  bool clock_streak = false;          // the last console operation read the clock
  uint64_t presented = ~uint64_t{0};  // the grid version the device shows
  uint64_t polled = ~uint64_t{0};     // the grid as the last PollKey saw it
  bool polled_in_vain = false;        // and it returned no key
  bool clock_since_poll = false;      // the clock was read since the last PollKey
  // Keys that a PollKey with the trap disarmed took off the device, not yet
  // classified: pressed while the caller waited between two reads, they are
  // classified at the next check point (or console read).
  std::vector<Text> between_reads;
  // While a request waits, only the keys that came before its F1 are handed
  // out: the first this many of the queue.
  size_t before_request = 0;
  Text failure_reason;                // said after the failure report
  Text closing_note;                  // said at the end
  std::vector<Text> closing_lines;    // written at the end, UTF-8
  int output_error = 0;               // the first refusal of ordinary output
  bool failures_held = false;         // a FailureHold lives
};

extern ConsoleState gConsole;

ConsoleDevice* CurrentConsoleDevice();

// What a test may do to the console beside its device.
class ConsoleTestHooks {
 public:
  virtual ~ConsoleTestHooks() = default;
  // At every help key check point: appends key presses that arrive there,
  // which are classified at once as if read.
  virtual void AtCheckPoint(std::vector<Text>& /*presses*/) {}
  // A fraction chosen by a test instead of the generator's next one.
  virtual bool FixedFraction(float& /*r*/) { return false; }
};
// Kept when the console is reset; none for the game.
void UseConsoleTestHooks(ConsoleTestHooks* hooks);
bool InTextMode();
// Takes every key already typed off the queue and drops it.
void FlushKeyQueue();
