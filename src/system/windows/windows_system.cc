/*
 * Writes ordinary output as UTF-16 to a console and as bytes to anything else, and reads the
 * clock. The constructor fetches the standard handles once, and each write asks again what the
 * output handle is. WritePlain and WriteLocal differ only in how they widen the text; both then
 * hand WriteOut the two forms, of which it sends one.
 */
#include "system/windows/windows_system.h"

#include <cerrno>
#include <ctime>

#include "display/console/cp437.h"

namespace {

std::wstring Wide(std::string_view cp437) {
  std::wstring out;
  out.reserve(cp437.size());
  // Through uint8_t, so that a byte from 0x80 up does not become a negative index where char is
  // signed.
  for (const char ch : cp437) out += static_cast<wchar_t>(Cp437Glyph(static_cast<uint8_t>(ch)));
  return out;
}

}  // namespace

bool IsConsole(HANDLE handle) {
  DWORD mode;
  // GetConsoleMode fails for files and pipes, which is the test itself; the mode is not used.
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

WindowsSystem::WindowsSystem()
    : in_(GetStdHandle(STD_INPUT_HANDLE)), out_(GetStdHandle(STD_OUTPUT_HANDLE)) {}

bool WindowsSystem::Redirected() { return !IsConsole(in_) || !IsConsole(out_); }

bool WindowsSystem::OutputIsTerminal() { return IsConsole(out_); }

// Wide characters to the console, bytes elsewhere; false, errno set, where
// some of it was refused.
bool WindowsSystem::WriteOut(std::wstring wide, std::string bytes, bool line_end) {
  DWORD done = 0;
  bool written;
  if (IsConsole(out_)) {
    if (line_end) wide += L"\r\n";
    // The count is in UTF-16 units here and in bytes below, so each is compared with its own
    // buffer.
    written = WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr) &&
              done == wide.size();
  } else {
    if (line_end) bytes += "\r\n";
    written = WriteFile(out_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
              done == bytes.size();
  }
  if (!written) {
    const DWORD err = GetLastError();
    errno = err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? ENOSPC
            : err == ERROR_INVALID_HANDLE                          ? EBADF
            : err == ERROR_NO_DATA || err == ERROR_BROKEN_PIPE     ? EPIPE
                                                                   : EIO;
  }
  return written;
}

// Every line ends with CR LF, as the system's own lines do.
bool WindowsSystem::WritePlain(std::string_view text, LineEnd end) {
  return WriteOut(IsConsole(out_) ? Wide(text) : std::wstring(), std::string(text),
                  end != LineEnd::kNone);
}

bool WindowsSystem::WriteLocal(std::string_view text, LineEnd end) {
  std::wstring wide;
  if (IsConsole(out_) && !text.empty()) {
    // One unit per byte is always enough: a four-byte character needs only two. The surplus is
    // trimmed after converting.
    wide.resize(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  return WriteOut(wide, std::string(text), end != LineEnd::kNone);
}

bool WindowsSystem::PlainIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

double WindowsSystem::Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  // 01:02:03.500 gives 3723.5; the value drops back to 0 at midnight.
  return t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
}

