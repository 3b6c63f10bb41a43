#include "display/console/windows/windows_console.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <string>

#include "display/console/cp437.h"
#include "display/console/windows/windows_keys.h"
#include "system/windows/windows_system.h"

static_assert(winkey::kRightAlt == RIGHT_ALT_PRESSED && winkey::kLeftAlt == LEFT_ALT_PRESSED &&
              winkey::kRightCtrl == RIGHT_CTRL_PRESSED && winkey::kLeftCtrl == LEFT_CTRL_PRESSED &&
              winkey::kShift == SHIFT_PRESSED && winkey::kEnhanced == ENHANCED_KEY);
static_assert(winkey::kBack == VK_BACK && winkey::kTab == VK_TAB && winkey::kReturn == VK_RETURN &&
              winkey::kShiftKey == VK_SHIFT && winkey::kControlKey == VK_CONTROL &&
              winkey::kMenuKey == VK_MENU && winkey::kCapital == VK_CAPITAL &&
              winkey::kEscape == VK_ESCAPE && winkey::kSpace == VK_SPACE &&
              winkey::kPrior == VK_PRIOR && winkey::kNext == VK_NEXT && winkey::kEnd == VK_END &&
              winkey::kHome == VK_HOME && winkey::kLeft == VK_LEFT && winkey::kUp == VK_UP &&
              winkey::kRight == VK_RIGHT && winkey::kDown == VK_DOWN &&
              winkey::kInsert == VK_INSERT && winkey::kDelete == VK_DELETE &&
              winkey::kLeftWin == VK_LWIN && winkey::kRightWin == VK_RWIN && winkey::kF1 == VK_F1 &&
              winkey::kF12 == VK_F12 && winkey::kNumLock == VK_NUMLOCK &&
              winkey::kScroll == VK_SCROLL && winkey::kLeftShift == VK_LSHIFT &&
              winkey::kRightMenu == VK_RMENU);

namespace {

// Light grey on black: the screen outside the 40 x 25 area.
constexpr WORD kBlankAttribute = 7;
constexpr int kRecordsPerRead = 64;

std::atomic<WindowsConsoleDevice*> gDevice{nullptr};

BOOL WINAPI OnControl(DWORD event) {
  WindowsConsoleDevice* const device = gDevice.load();
  if (!device) return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return device->ControlKey(event == CTRL_C_EVENT) ? TRUE : FALSE;
    default:
      // Closed, logged off or shut down: the process ends after this.
      device->Close();
      return FALSE;
  }
}

int Width(const SMALL_RECT& r) { return r.Right - r.Left + 1; }
int Height(const SMALL_RECT& r) { return r.Bottom - r.Top + 1; }

}  // namespace

WindowsConsoleDevice::WindowsConsoleDevice() {
  InitializeCriticalSection(&lock_);
  in_ = GetStdHandle(STD_INPUT_HANDLE);
  out_ = GetStdHandle(STD_OUTPUT_HANDLE);
  gDevice = this;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

WindowsConsoleDevice::~WindowsConsoleDevice() {
  Close();
  SetConsoleCtrlHandler(OnControl, FALSE);
  gDevice = nullptr;
  DeleteCriticalSection(&lock_);
}

// A console sends Ctrl+C as an event only with processed input on, which
// the game turns off while it reads keys. Wine in a Unix terminal sends it
// as an event all the same (the terminal's interrupt character raises a
// signal), so it is put back into the input as the key it was.
bool WindowsConsoleDevice::ControlKey(bool ctrl_c) {
  if (!raw_keys_) return false;
  if (ctrl_c) {
    INPUT_RECORD press[2] = {};
    for (int i = 0; i < 2; ++i) {
      press[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& key = press[i].Event.KeyEvent;
      key.bKeyDown = i == 0 ? TRUE : FALSE;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = 'C';
      key.wVirtualScanCode = 0x2E;
      key.uChar.UnicodeChar = 0x03;
      key.dwControlKeyState = LEFT_CTRL_PRESSED;
    }
    DWORD written;
    WriteConsoleInputW(in_, press, 2, &written);
  }
  return true;
}

bool WindowsConsoleDevice::Open() {
  if (open_) return true;
  if (!IsConsole(in_) || !IsConsole(out_)) {
    LeaveFailureReason(IsConsole(in_) ? "standard output is not a console"
                                      : "standard input is not a console");
    return false;
  }
  LeaveFailureReason("the console could not be set up");
  if (!GetConsoleMode(in_, &found_input_mode_) || !GetConsoleCursorInfo(out_, &found_cursor_))
    return false;
  buffer_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer_ == INVALID_HANDLE_VALUE) return false;

  EnterCriticalSection(&lock_);
  CONSOLE_CURSOR_INFO hidden = found_cursor_;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(buffer_, &hidden);
  SetConsoleTextAttribute(buffer_, kBlankAttribute);
  if (!SetConsoleActiveScreenBuffer(buffer_)) {
    LeaveCriticalSection(&lock_);
    CloseHandle(buffer_);
    buffer_ = INVALID_HANDLE_VALUE;
    return false;
  }
  // No line editing, no echo, no Ctrl+C signal, no mouse selection; resizes
  // reported.
  SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  open_ = true;
  raw_keys_ = true;
  LeaveFailureReason("");
  FitWindow();
  Repaint();
  LeaveCriticalSection(&lock_);
  return true;
}

// Also run by the control handler, on its own thread.
void WindowsConsoleDevice::Close() {
  EnterCriticalSection(&lock_);
  if (open_) {
    open_ = false;
    raw_keys_ = false;
    SetConsoleActiveScreenBuffer(out_);
    SetConsoleMode(in_, found_input_mode_);
    SetConsoleCursorInfo(out_, &found_cursor_);
    CloseHandle(buffer_);
    buffer_ = INVALID_HANDLE_VALUE;
  }
  LeaveCriticalSection(&lock_);
}

// 40 x 25 where the console has a window of its own, which the program can
// size; a pseudo console (Windows Terminal, Wine in a Unix terminal) is as
// large as the terminal that shows it. Either way the buffer is made as large
// as the window, so that nothing scrolls.
void WindowsConsoleDevice::FitWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer_, &info)) return;
  const HWND window = GetConsoleWindow();
  if (window != nullptr && IsWindowVisible(window)) {
    // The window must lie inside the buffer at every step.
    const COORD room{std::max<SHORT>(info.dwSize.X, kScreenCols),
                     std::max<SHORT>(info.dwSize.Y, kScreenRows)};
    const SMALL_RECT small{0, 0, kScreenCols - 1, kScreenRows - 1};
    if (SetConsoleScreenBufferSize(buffer_, room) && SetConsoleWindowInfo(buffer_, TRUE, &small) &&
        SetConsoleScreenBufferSize(buffer_, COORD{kScreenCols, kScreenRows}))
      return;
    if (!GetConsoleScreenBufferInfo(buffer_, &info)) return;
  }
  const SHORT width = static_cast<SHORT>(Width(info.srWindow));
  const SHORT height = static_cast<SHORT>(Height(info.srWindow));
  if (SetConsoleScreenBufferSize(buffer_, COORD{width, height})) {
    const SMALL_RECT whole{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    SetConsoleWindowInfo(buffer_, TRUE, &whole);
  }
}

void WindowsConsoleDevice::Blank() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer_, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done;
  FillConsoleOutputCharacterW(buffer_, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(buffer_, kBlankAttribute, cells, COORD{0, 0}, &done);
}

void WindowsConsoleDevice::PaintRun(const CellRun& run) {
  CHAR_INFO out[kScreenCols];
  const int n = static_cast<int>(std::min(run.cells.size(), std::size(out)));
  for (int i = 0; i < n; ++i) {
    const ScreenCell cell = run.cells[static_cast<size_t>(i)];
    out[i].Char.UnicodeChar = static_cast<WCHAR>(Cp437Glyph(cell.ch));
    out[i].Attributes = static_cast<WORD>(cell.color & 15);
  }
  const SHORT top = static_cast<SHORT>(window_.Top + run.y);
  const SHORT left = static_cast<SHORT>(window_.Left + run.x);
  SMALL_RECT region{left, top, static_cast<SHORT>(left + n - 1), top};
  WriteConsoleOutputW(buffer_, out, COORD{static_cast<SHORT>(n), 1}, COORD{0, 0}, &region);
}

void WindowsConsoleDevice::Draw() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer_, &info)) return;
  // A window moved over the buffer shows other cells; one that changed size
  // the viewport sees for itself.
  if (info.srWindow.Left != window_.Left || info.srWindow.Top != window_.Top) viewport_.Forget();
  window_ = info.srWindow;
  const WindowUpdate& update = viewport_.Update(WindowSize{Width(window_), Height(window_)});
  if (update.clear) Blank();
  for (const NoticeLine& line : update.notice) {
    DWORD done;
    WriteConsoleOutputCharacterA(buffer_, line.text.data(), static_cast<DWORD>(line.text.size()),
                                 COORD{static_cast<SHORT>(window_.Left + line.x),
                                       static_cast<SHORT>(window_.Top + line.y)},
                                 &done);
  }
  for (const CellRun& run : update.runs) PaintRun(run);
}

void WindowsConsoleDevice::Repaint() {
  viewport_.Forget();
  Draw();
}

void WindowsConsoleDevice::Present(const ScreenGrid& grid) {
  EnterCriticalSection(&lock_);
  viewport_.Take(grid);
  if (open_) Draw();
  LeaveCriticalSection(&lock_);
}

void WindowsConsoleDevice::ReadKeys(int timeout_ms, std::vector<Text>& presses) {
  if (!IsConsole(in_)) {
    // Nothing to read from: the wait alone.
    if (timeout_ms != 0) Sleep(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    return;
  }
  if (open_) {
    ReadRecords(timeout_ms, presses);
    return;
  }
  // The failure report waits for a key outside full-screen mode: keys as
  // they come, Ctrl+C among them, for the length of the read only.
  DWORD mode;
  if (!GetConsoleMode(in_, &mode)) return;
  SetConsoleMode(in_, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                                 ENABLE_ECHO_INPUT));
  raw_keys_ = true;
  ReadRecords(timeout_ms, presses);
  raw_keys_ = false;
  SetConsoleMode(in_, mode);
}

// Returns once a key came, after a resize, or when timeout_ms ran out.
void WindowsConsoleDevice::ReadRecords(int timeout_ms, std::vector<Text>& presses) {
  const size_t before = presses.size();
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &waiting)) return;
    if (waiting == 0) {
      DWORD wait = INFINITE;
      if (timeout_ms >= 0) {
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= static_cast<ULONGLONG>(timeout_ms)) return;
        wait = static_cast<DWORD>(static_cast<ULONGLONG>(timeout_ms) - spent);
      }
      if (WaitForSingleObject(in_, wait) != WAIT_OBJECT_0) return;
      continue;
    }
    INPUT_RECORD records[kRecordsPerRead];
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, records, kRecordsPerRead, &got)) return;
    bool resized = false;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
      } else if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const WindowsKeyRecord translated{key.bKeyDown != FALSE, key.wRepeatCount,
                                          key.wVirtualKeyCode, key.wVirtualScanCode,
                                          static_cast<char16_t>(key.uChar.UnicodeChar),
                                          key.dwControlKeyState};
        if (IsShiftCtrlOrAltPress(translated))
          presses.emplace_back();
        else
          TranslateWindowsKey(translated, presses);
      }
    }
    if (resized) {
      EnterCriticalSection(&lock_);
      if (open_) Repaint();
      LeaveCriticalSection(&lock_);
    }
    if (presses.size() > before || resized) return;
  }
}
