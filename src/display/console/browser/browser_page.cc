// The program's calls into the page, on the object the page handed the
// module as zenkapurPage (browser_page.h).
#include "display/console/browser/browser_page.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, JsOpen, (), { Module.zenkapurPage.open(); });
EM_JS(void, JsClose, (), { Module.zenkapurPage.close(); });
// The cells are a view of the program's memory, not a copy, so the page must take what it keeps
// before paint returns; three cells span 12 bytes. An empty text becomes null here because
// JSON.parse throws on one.
EM_JS(void, JsPaint, (const uint8_t* cells, int count, int clear, const char* shown, int length), {
  Module.zenkapurPage.paint(HEAPU8.subarray(cells, cells + 4 * count), clear != 0,
                            length > 0 ? JSON.parse(UTF8ToString(shown, length)) : null);
});
EM_JS(void, JsWake, (), { Module.zenkapurPage.wake(); });
EM_JS(void, JsCaption, (const char* utf8, int length), {
  Module.zenkapurPage.caption(UTF8ToString(utf8, length));
});
EM_JS(int, JsHard, (), { return Module.zenkapurPage.hard() ? 1 : 0; });
// Asyncify unwinds the C++ stack here and restores it once the promise settles; in between the
// browser can run the page's key handlers.
EM_ASYNC_JS(void, JsWait, (int timeout_ms), { await Module.zenkapurPage.wait(timeout_ms); });
// clang-format on

}  // namespace

void PageOpen() { JsOpen(); }
void PageClose() { JsClose(); }
void PagePaint(const uint8_t* cells, int count, bool clear, std::string_view shown_json) {
  JsPaint(cells, count, clear ? 1 : 0, shown_json.data(), static_cast<int>(shown_json.size()));
}
void PageWait(int timeout_ms) { JsWait(timeout_ms); }
void PageWake() { JsWake(); }
// The length goes along because a string_view need not end in NUL.
void PageCaption(std::string_view utf8) { JsCaption(utf8.data(), static_cast<int>(utf8.size())); }
bool PageHardMode() { return JsHard() != 0; }
