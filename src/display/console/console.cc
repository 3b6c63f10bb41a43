// The console operations on the grid, the keyboard queue and the help key
// trap. Only the device touches the real terminal.
#include <cerrno>
#include <cmath>
#include <cstring>

#include "display/console/console.h"
#include "display/console/console_state.h"
#include "display/console/device.h"
#include "system/system.h"
#include "text/splitmix64.h"

namespace {

// PC keyboards hold 15 keys; a terminal can paste far more. Past this many
// waiting keys, new ones are dropped.
constexpr size_t kQueueLimit = 4096;
// A device wait with no timeout: only a key or a signal ends it.
constexpr int kNoTimeout = -1;

constexpr FailPlace kTextModePlace{0x0004'0010};

}  // namespace

CONSTANT_INIT ConsoleState gConsole;

namespace {

// The fields of gConsole by their short names.
ScreenGrid& gGrid = gConsole.grid;
bool& gTextMode = gConsole.text_mode;
KeyQueue& gQueue = gConsole.queue;
uint64_t& gPresses = gConsole.presses;
bool& gHelpKeyArmed = gConsole.help_key_armed;
bool& gHelpKeyPending = gConsole.help_key_pending;
HelpKeyRoutine& gHelpKeyHandler = gConsole.help_key_handler;
bool& gClockStreak = gConsole.clock_streak;
uint64_t& gPresented = gConsole.presented;
uint64_t& gPolled = gConsole.polled;
bool& gPolledInVain = gConsole.polled_in_vain;
bool& gClockSincePoll = gConsole.clock_since_poll;
std::vector<Text>& gBetweenReads = gConsole.between_reads;
size_t& gBeforeRequest = gConsole.before_request;

// Kept when a test resets the console: the device is the test's, and the
// random source goes on as seeded.
CONSTANT_INIT ConsoleDevice* gDevice = nullptr;
CONSTANT_INIT ConsoleTestHooks* gHooks = nullptr;
CONSTANT_INIT std::vector<Text> gIncoming;
CONSTANT_INIT uint64_t gRandom[4] = {1, 2, 3, 4};

void DeliverKeyPress(const Text& key);

void KeepOutputError(bool written) {
  if (!written && gConsole.output_error == 0) gConsole.output_error = errno != 0 ? errno : EIO;
}

// Any console operation but a clock read ends a run of clock reads.
void EndClockStreak() { gClockStreak = false; }

void SetCell(int row, int col, uint8_t ch) {
  ScreenCell& cell = gGrid.cells[row - 1][col - 1];
  const ScreenCell next{ch, static_cast<uint8_t>(gGrid.color)};
  if (cell == next) return;
  cell = next;
  ++gGrid.version;
}

void BlankRow(int row) {
  for (int col = 1; col <= kScreenCols; ++col) {
    ScreenCell& cell = gGrid.cells[row - 1][col - 1];
    if (cell == ScreenCell{}) continue;
    cell = ScreenCell{};
    ++gGrid.version;
  }
}

// Rows 1-24 move up one; row 25 never scrolls.
void Scroll() {
  for (int row = 1; row < kScreenRows - 1; ++row) {
    if (std::memcmp(gGrid.cells[row - 1], gGrid.cells[row], sizeof gGrid.cells[row]) == 0)
      continue;
    std::memcpy(gGrid.cells[row - 1], gGrid.cells[row], sizeof gGrid.cells[row]);
    ++gGrid.version;
  }
  BlankRow(kScreenRows - 1);
}

void NewRow() {
  gGrid.col = 1;
  gGrid.wrap_pending = false;
  if (gGrid.row >= kScreenRows - 1) {
    Scroll();
    gGrid.row = kScreenRows - 1;
  } else {
    ++gGrid.row;
  }
}

void Present() {
  if (!gTextMode || gGrid.version == gPresented) return;
  gDevice->Present(gGrid);
  gPresented = gGrid.version;
}

void Classify(std::vector<Text>& presses) {
  for (const Text& key : presses) DeliverKeyPress(key);
  presses.clear();
}

void Ingest(int timeout_ms) {
  Classify(gBetweenReads);
  gIncoming.clear();
  gDevice->ReadKeys(timeout_ms, gIncoming);
  Classify(gIncoming);
}

bool KeyToHandOut() { return !gQueue.empty() && (!gHelpKeyPending || gBeforeRequest > 0); }

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**
uint64_t NextRandom() {
  const uint64_t result = Rotl(gRandom[1] * 5, 7) * 9;
  const uint64_t t = gRandom[1] << 17;
  gRandom[2] ^= gRandom[0];
  gRandom[3] ^= gRandom[1];
  gRandom[1] ^= gRandom[2];
  gRandom[0] ^= gRandom[3];
  gRandom[2] ^= t;
  gRandom[3] = Rotl(gRandom[3], 45);
  return result;
}

}  // namespace

void UseConsoleDevice(ConsoleDevice* device) { gDevice = device; }
void UseConsoleTestHooks(ConsoleTestHooks* hooks) { gHooks = hooks; }
ConsoleDevice* CurrentConsoleDevice() { return gDevice; }
bool InTextMode() { return gTextMode; }
bool OutputIsTerminal() { return CurrentSystem().OutputIsTerminal(); }

void SetTextMode() {
  EndClockStreak();
  if (gTextMode) return;
  errno = 0;
  if (!gDevice->Open()) FailureReport(RefusalText(errno, "Illegal function call"), kTextModePlace);
  gTextMode = true;
  const int color = gGrid.color;
  gGrid = ScreenGrid{};
  gGrid.color = color;
  gPresented = ~uint64_t{0};
}

void ClearScreen() {
  EndClockStreak();
  for (int row = 1; row <= kScreenRows; ++row) BlankRow(row);
  gGrid.row = gGrid.col = 1;
  gGrid.wrap_pending = false;
}

void SetColor(int color) {
  EndClockStreak();
  gGrid.color = color & 15;
}

void MoveCursor(int row, int col) {
  EndClockStreak();
  gGrid.row = row < 1 ? 1 : row > kScreenRows ? kScreenRows : row;
  gGrid.col = col < 1 ? 1 : col > kScreenCols ? kScreenCols : col;
  gGrid.wrap_pending = false;
}

void PutText(std::string_view s) {
  EndClockStreak();
  if (!gTextMode) {
    KeepOutputError(CurrentSystem().WritePlain(s, LineEnd::kNone));
    return;
  }
  if (s.empty()) return;
  const int room = gGrid.wrap_pending ? 0 : kScreenCols - gGrid.col + 1;
  if (static_cast<int>(s.size()) > room && (gGrid.col != 1 || gGrid.wrap_pending)) NewRow();
  for (const char ch : s) {
    if (gGrid.wrap_pending) NewRow();
    SetCell(gGrid.row, gGrid.col, static_cast<uint8_t>(ch));
    if (gGrid.col == kScreenCols)
      gGrid.wrap_pending = true;
    else
      ++gGrid.col;
  }
}

void PutLine(std::string_view s) {
  if (!gTextMode) {
    EndClockStreak();
    KeepOutputError(CurrentSystem().WritePlain(s, LineEnd::kCrLf));
    return;
  }
  PutText(s);
  NewRow();
}

void PutOwnLine(std::string_view s) {
  EndClockStreak();
  KeepOutputError(CurrentSystem().WritePlain(s, LineEnd::kSystem));
}

void PutLocalLine(std::string_view s) {
  EndClockStreak();
  KeepOutputError(CurrentSystem().WriteLocal(s, LineEnd::kSystem));
}

namespace {

// Classifies one key press as it is read: a help request while the trap is
// armed and the key is F1, otherwise a key for the queue.
void DeliverKeyPress(const Text& key) {
  ++gPresses;
  if (key.empty()) return;  // a modifier alone
  if (gHelpKeyArmed && IsHelpKey(key)) {
    if (!gHelpKeyPending) gBeforeRequest = gQueue.size();
    gHelpKeyPending = true;
    return;
  }
  if (gQueue.size() < kQueueLimit) gQueue.push_back(key);
}

}  // namespace

Text PollKey() {
  EndClockStreak();
  Present();
  // Another pass that found nothing, drew nothing and read no clock: the
  // caller only waits for a key, and the device may block until one comes.
  const bool pure_wait = gPolledInVain && gGrid.version == gPolled && !gClockSincePoll;
  const bool timed = gPolledInVain && gClockSincePoll;
  gPolled = gGrid.version;
  gClockSincePoll = false;
  Classify(gBetweenReads);
  int timeout = 0;
  if (!KeyToHandOut() && !gHelpKeyPending)
    timeout = pure_wait ? kNoTimeout : timed ? kClockStepMs : 0;
  // What arrives now was pressed while the caller waited, between its reads,
  // so it meets the trap as the caller keeps it then: as it is now when
  // armed; else at the next check point, where a caller that disarms it
  // only around the read has armed it again.
  if (gHelpKeyArmed)
    Ingest(timeout);
  else
    gDevice->ReadKeys(timeout, gBetweenReads);
  gPolledInVain = !KeyToHandOut();
  if (gPolledInVain) return {};
  if (gHelpKeyPending) --gBeforeRequest;
  return gQueue.pop_front();
}

void WaitKey() {
  EndClockStreak();
  Present();
  Ingest(0);  // keys already typed do not end the wait
  const uint64_t before = gPresses;
  while (gPresses == before) Ingest(kNoTimeout);
}

float ClockSeconds() {
  Present();
  Ingest(gClockStreak ? kClockStepMs : 0);
  gClockStreak = gClockSincePoll = true;
  const double now = CurrentSystem().Now();
  return static_cast<float>(std::floor(now * 100.0) / 100.0);
}

bool PlainIsUtf8() { return CurrentSystem().PlainIsUtf8(); }

void ShowCaption(std::string_view text) { gDevice->Caption(text); }

bool HardModeChosen() { return gDevice->HardModeChosen(); }

void SeedRandom(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  uint64_t seed = bits ^ 0x5A454E4B41505552u;  // "ZENKAPUR"
  for (uint64_t& word : gRandom) word = SplitMix64(seed);
}

float RandomFraction() {
  if (float fixed; gHooks && gHooks->FixedFraction(fixed)) return fixed;
  return static_cast<float>(NextRandom() >> 40) / 16777216.0f;
}

bool IsHelpKey(std::string_view key) {
  return key == kKeyF1 || key == kKeyShiftF1 || key == kKeyCtrlF1 || key == kKeyAltF1;
}

void InstallHelpKeyHandler(HelpKeyRoutine handler) { gHelpKeyHandler = handler; }
void HelpKeyEnable() { gHelpKeyArmed = true; }

void HelpKeyDisable() {
  gHelpKeyArmed = false;
  gHelpKeyPending = false;
}

void HelpKeyCheck() {
  if (!gBetweenReads.empty()) Classify(gBetweenReads);
  if (gHooks) {
    gIncoming.clear();
    gHooks->AtCheckPoint(gIncoming);
    Classify(gIncoming);
  }
  if (!gHelpKeyPending) return;
  gHelpKeyPending = false;
  if (gHelpKeyHandler) gHelpKeyHandler();
}

void ConsoleShutdown() {
  if (gTextMode) {
    gDevice->Close();
    gTextMode = false;
  }
}

void FlushKeyQueue() {
  Ingest(0);
  gQueue.clear();
  gBeforeRequest = 0;
}
