/*
 * Carries text, the time of day and the bank between the program and the page. Both kinds of
 * output end in JsWrite, and the page must fill BankBuffer's memory before ReadBankFile hands the
 * bytes on.
 */
#include "system/browser/browser_system.h"

#include <emscripten.h>

#include "display/console/cp437.h"

namespace {

// clang-format off
EM_JS(void, JsWrite, (const char* utf8, int length, int line_end), {
  Module.zenkapurPage.write(UTF8ToString(utf8, length), line_end != 0);
});
// Seconds since local midnight, so 01:01:01.5 gives 3661.5 and the value drops back to 0 at
// midnight.
EM_JS(double, JsNow, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});
// clang-format on

}  // namespace

bool BrowserSystem::WritePlain(std::string_view text, LineEnd end) {
  return WriteLocal(Cp437ToUtf8(text), end);
}

bool BrowserSystem::WriteLocal(std::string_view text, LineEnd end) {
  JsWrite(text.data(), static_cast<int>(text.size()), end != LineEnd::kNone ? 1 : 0);
  return true;
}

double BrowserSystem::Now() { return JsNow(); }

BankFile BrowserSystem::ReadBankFile(size_t most) {
  if (bank_.size() > most) return BankTooLarge(bank_.size());
  BankFile file;
  file.bytes = bank_;
  return file;
}

char* BrowserSystem::BankBuffer(size_t size) {
  // A further call may move the bytes, so an earlier pointer must not be used after it.
  bank_.assign(size, '\0');
  return bank_.data();
}
