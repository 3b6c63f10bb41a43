#include "display/console/browser/browser_console.h"

#include <emscripten.h>

#include <cstring>

#include "display/console/cp437.h"

namespace {

BrowserDevice* gPage = nullptr;

// What the page does for the device, on the object it handed the module as
// zenkapurPage. The cells go as four bytes each: index (two bytes, low
// first, row by row from the top left), byte, colour.
// clang-format off
EM_JS(void, PageOpen, (), { Module.zenkapurPage.open(); });
EM_JS(void, PageClose, (), { Module.zenkapurPage.close(); });
// The whole canvas blank first, where `clear` says so.
EM_JS(void, PagePaint, (const uint8_t* cells, int count, int clear), {
  Module.zenkapurPage.paint(HEAPU8.subarray(cells, cells + 4 * count), clear != 0);
});
EM_JS(void, PageWrite, (const char* utf8, int length, int line_end), {
  Module.zenkapurPage.write(UTF8ToString(utf8, length), line_end != 0);
});
// Above the canvas; an empty text takes it away.
EM_JS(void, PageCaption, (const char* utf8, int length), {
  Module.zenkapurPage.caption(UTF8ToString(utf8, length));
});
EM_JS(double, PageNow, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});
EM_JS(void, PageWake, (), { Module.zenkapurPage.wake(); });
// Settles at the next key press, or after timeout_ms; a negative timeout
// sets no timer.
EM_ASYNC_JS(void, PageWait, (int timeout_ms), {
  await Module.zenkapurPage.wait(timeout_ms);
});
// clang-format on

}  // namespace

BrowserDevice::BrowserDevice() { gPage = this; }
BrowserDevice::~BrowserDevice() {
  if (gPage == this) gPage = nullptr;
}

bool BrowserDevice::Open() {
  PageOpen();
  viewport_.Forget();
  return true;
}

void BrowserDevice::Close() {
  PageClose();
  viewport_.Forget();
}

void BrowserDevice::Present(const ScreenGrid& grid) {
  static uint8_t changes[kScreenRows * kScreenCols * 4];
  viewport_.Take(grid);
  const WindowUpdate& update = viewport_.Update(WindowSize{kScreenCols, kScreenRows});
  int count = 0;
  for (const CellRun& run : update.runs)
    for (size_t i = 0; i < run.cells.size(); ++i) {
      const int index = run.y * kScreenCols + run.x + static_cast<int>(i);
      uint8_t* change = changes + 4 * count++;
      change[0] = static_cast<uint8_t>(index & 0xFF);
      change[1] = static_cast<uint8_t>(index >> 8);
      change[2] = run.cells[i].ch;
      change[3] = static_cast<uint8_t>(run.cells[i].color & 15);
    }
  if (count > 0 || update.clear) PagePaint(changes, count, update.clear);
}

void BrowserDevice::ReadKeys(int timeout_ms, std::vector<Text>& presses) {
  if (presses_.empty() && timeout_ms != 0) PageWait(timeout_ms);
  for (Text& key : presses_) presses.push_back(std::move(key));
  presses_.clear();
}

void BrowserDevice::Tap() {
  presses_.emplace_back();
  PageWake();
}

double BrowserDevice::Now() { return PageNow(); }

bool BrowserDevice::WritePlain(std::string_view text, bool line_end) {
  return WriteLocal(Cp437ToUtf8(text), line_end);
}

bool BrowserDevice::WriteLocal(std::string_view text, bool line_end) {
  PageWrite(text.data(), static_cast<int>(text.size()), line_end);
  return true;
}

void BrowserDevice::Caption(std::string_view text) {
  const std::string utf8 = Cp437ToUtf8(text);
  PageCaption(utf8.data(), static_cast<int>(utf8.size()));
}

bool BrowserDevice::Deliver(const BrowserKeyEvent& event) {
  BrowserKey key = TranslateBrowserKey(event);
  if (key.press) {
    presses_.push_back(std::move(key.key));
    PageWake();
  }
  return key.claimed;
}

// The page's way in. The key value goes through a buffer of the program's
// own, so that nothing is put on the stack of a program that is waiting.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* zenkapur_key_buffer() {
  static char buffer[64];
  return buffer;
}

EMSCRIPTEN_KEEPALIVE int zenkapur_key(int length, int shift, int ctrl, int alt, int meta) {
  if (!gPage || length < 0 || length > 64) return 0;
  const BrowserKeyEvent event{std::string_view(zenkapur_key_buffer(), static_cast<size_t>(length)),
                              shift != 0, ctrl != 0, alt != 0, meta != 0};
  return gPage->Deliver(event) ? 1 : 0;
}

// A tap that types nothing: a press, which ends a wait for any key.
EMSCRIPTEN_KEEPALIVE void zenkapur_tap() {
  if (!gPage) return;
  gPage->Tap();
}

EMSCRIPTEN_KEEPALIVE int zenkapur_glyph(int byte) {
  return static_cast<int>(Cp437Glyph(static_cast<uint8_t>(byte)));
}

}  // extern "C"
