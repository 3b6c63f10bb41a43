/*
 * Connects the game's console to the web page that shows it. Going out, Present packs the cells
 * that changed and hands them to the page. Coming in, the exported C functions find the current
 * device through gPage, which queues presses until ReadKeys takes them. A press is queued before
 * PageWake is called, so a wait that ends finds it there.
 */
#include "display/console/browser/browser_console.h"

#include <emscripten.h>

#include <cstring>

#include "display/console/browser/browser_page.h"
#include "display/console/cp437.h"

namespace {

BrowserDevice* gPage = nullptr;

}  // namespace

BrowserDevice::BrowserDevice(Reading reading) : reading_(reading) { gPage = this; }
BrowserDevice::~BrowserDevice() {
  // A newer device may have taken gPage over, and it must stay reachable when an older one goes.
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
      // Four bytes a cell: the index low byte first, the character, then the colour's low four
      // bits. Index 300 goes out as 44 and 1.
      uint8_t* change = changes + 4 * count++;
      change[0] = static_cast<uint8_t>(index & 0xFF);
      change[1] = static_cast<uint8_t>(index >> 8);
      change[2] = run.cells[i].ch;
      change[3] = static_cast<uint8_t>(run.cells[i].color & 15);
    }
  // A clear is sent even with no cells to paint, and the reading is made only when something is
  // sent.
  if (count > 0 || update.clear) PagePaint(changes, count, update.clear, reading_ ? reading_(grid) : Text());
}

void BrowserDevice::ReadKeys(int timeout_ms, std::vector<Text>& presses) {
  // Waits only when nothing is queued and the timeout is not 0. The wait may bring no press, and
  // the caller's list then stays as it was.
  if (presses_.empty() && timeout_ms != 0) PageWait(timeout_ms);
  for (Text& key : presses_) presses.push_back(std::move(key));
  presses_.clear();
}

// A tap is queued as an empty text, which is how a reader tells it from a key.
void BrowserDevice::Tap() {
  presses_.emplace_back();
  PageWake();
}

void BrowserDevice::Caption(std::string_view text) {
  const std::string utf8 = Cp437ToUtf8(text);
  PageCaption(utf8);
}

bool BrowserDevice::HardModeChosen() { return PageHardMode(); }

bool BrowserDevice::Deliver(const BrowserKeyEvent& event) {
  BrowserKey key = TranslateBrowserKey(event);
  if (key.press) {
    presses_.push_back(std::move(key.key));
    PageWake();
  }
  return key.claimed;
}

// The page's way in (browser_page.h). The key value goes through a buffer
// of the program's own, so that nothing is put on the stack of a program
// that is waiting.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* zenkapur_key_buffer() {
  static char buffer[kPageKeyBytes];
  return buffer;
}

// The key's bytes must be in zenkapur_key_buffer first. The length is passed along, so no end mark
// is needed and the buffer may be full. A result of 0 means the key was not claimed, or there is
// no device.
EMSCRIPTEN_KEEPALIVE int zenkapur_key(int length, int shift, int ctrl, int alt, int meta) {
  if (!gPage || length < 0 || length > kPageKeyBytes) return 0;
  const BrowserKeyEvent event{std::string_view(zenkapur_key_buffer(), static_cast<size_t>(length)),
                              shift != 0, ctrl != 0, alt != 0, meta != 0};
  return gPage->Deliver(event) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void zenkapur_tap() {
  if (!gPage) return;
  gPage->Tap();
}

EMSCRIPTEN_KEEPALIVE const char* zenkapur_glyphs() {
  static const Text glyphs = [] {
    Text bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
    return Cp437ToUtf8(bytes);
  }();
  return glyphs.c_str();
}

}  // extern "C"
