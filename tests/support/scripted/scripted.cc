/*
 * Plays a script of key presses against the console state, where waiting in ReadKeys moves the
 * clock without real delay. Keys wait in three queues: due at once, due at a moment, and due when
 * a row shows a text; each delivery takes them in that order.
 */
#include "support/scripted/scripted.h"

#include <algorithm>

#include "display/console/console_state.h"

const ScreenGrid& Screen() { return gConsole.grid; }

void ResetConsole() { gConsole = ConsoleState{}; }

Text ScreenRowText(int row) {
  Text text;
  for (const ScreenCell& cell : Screen().cells[row - 1]) text += static_cast<char>(cell.ch);
  return text;
}

void ScriptedDevice::Type(std::string_view keys) {
  for (const char ch : keys) now_.emplace_back(1, ch);
}

void ScriptedDevice::Press(const Text& key) { now_.push_back(key); }

void ScriptedDevice::PressAfter(double delay, const Text& key) {
  // Delays add up from the previous timed key, delivered or not: 2 then 3 from clock 10 fall due
  // at 12 and 15.
  const double base = last_timed_ < 0 ? clock_ : last_timed_;
  last_timed_ = base + delay;
  timed_.push_back(Event{last_timed_, 0, {}, key});
}

void ScriptedDevice::PressWhen(int row, const Text& shows, const Text& key) {
  when_.push_back(Event{0, row, shows, key});
}

bool ScriptedDevice::Open() {
  ++opens;
  return open_result;
}

void ScriptedDevice::Close() { ++closes; }

void ScriptedDevice::Present(const ScreenGrid& grid) {
  ++presents;
  if (on_present) on_present(grid);
}

void ScriptedDevice::DeliverDue(std::vector<Text>& presses) {
  while (!now_.empty()) {
    presses.push_back(now_.front());
    now_.pop_front();
  }
  while (!timed_.empty() && timed_.front().at <= clock_) {
    presses.push_back(timed_.front().key);
    timed_.pop_front();
  }
  // At most one of these is delivered per call, so the next waits for a later look at the screen.
  if (!when_.empty() && ScreenRowText(when_.front().row).find(when_.front().shows) != Text::npos) {
    presses.push_back(when_.front().key);
    when_.pop_front();
  }
}

bool ScriptedDevice::FixedFraction(float& r) {
  if (fractions.empty()) return false;
  r = fractions.front();
  fractions.pop_front();
  return true;
}

void ScriptedDevice::AtCheckPoint(std::vector<Text>& presses) {
  // Without a key waiting for a text, typed keys stay queued until a read.
  if (!when_.empty()) DeliverDue(presses);
}

void ScriptedDevice::ReadKeys(int timeout_ms, std::vector<Text>& presses) {
  DeliverDue(presses);
  if (!presses.empty() || timeout_ms == 0) {
    if (!presses.empty()) idle_ = 0;
    return;
  }
  if (timeout_ms < 0) {
    // Nothing drawn while blocked, so only a timed key can end the wait.
    if (timed_.empty()) throw ScriptDone{};
    clock_ = std::max(clock_, timed_.front().at);
    DeliverDue(presses);
    idle_ = 0;
    return;
  }
  const double wait = timeout_ms / 1000.0;
  if (!timed_.empty() && timed_.front().at <= clock_ + wait) {
    clock_ = timed_.front().at;
    DeliverDue(presses);
    idle_ = 0;
    return;
  }
  clock_ += wait;
  // A key still waiting for its text does not stop the idle count, so a text that never appears
  // ends the script.
  if (timed_.empty() && now_.empty()) {
    idle_ += wait;
    if (idle_ > idle_limit) throw ScriptDone{};
  }
}
