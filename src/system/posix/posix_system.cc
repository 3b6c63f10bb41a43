#include "system/posix/posix_system.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <string>

#include "display/console/cp437.h"

namespace {

// Everything waiting on a descriptor that may have O_NONBLOCK set by some
// other program: standard output outside full screen. False, errno set,
// where it refused some; past a file size limit too, which ends nothing.
bool WriteAll(int fd, std::string_view text) {
  const FileSizeLimitGuard guard;
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd out = {fd, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (n == 0 || errno != EINTR) {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

// Ordinary output: on a terminal `text` as `shown` makes it in the locale
// and LF; elsewhere its bytes and the line end asked for.
template <typename Shown>
bool WriteOrdinary(std::string_view text, LineEnd end, Shown shown) {
  std::string out;
  if (IsTerminal(STDOUT_FILENO)) {
    EnsureLocale();
    out = shown(text);
    if (end != LineEnd::kNone) out += '\n';
  } else {
    out = text;
    if (end == LineEnd::kCrLf) out += "\r\n";
    if (end == LineEnd::kSystem) out += '\n';
  }
  std::fflush(stdout);
  return WriteAll(STDOUT_FILENO, out);
}

// `text` as the locale shows it: each character it has and can print as
// itself, every other byte as \xNN.
std::string AsLocaleShows(std::string_view text) {
  std::string out;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t wide;
    const size_t n = std::mbrtowc(&wide, text.data(), text.size(), &state);
    if (n == 0 || n > text.size() || !std::iswprint(static_cast<wint_t>(wide))) {
      out += "\\x";
      AppendDigits(out, static_cast<unsigned char>(text[0]), 2, 16, true);
      text.remove_prefix(1);
      state = std::mbstate_t{};
      continue;
    }
    out.append(text.data(), n);
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool IsKeyboard(int fd) {
  if (!IsTerminal(fd)) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags < 0 || (flags & O_ACCMODE) != O_WRONLY;
}

void EnsureLocale() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  if (now != nullptr && std::strcmp(now, "C") != 0) return;
  // Only the character set matters here: the rest stays as the program
  // writes it, and is not loaded.
  std::setlocale(LC_CTYPE, "");
}

bool LocaleIsUtf8() {
  const char* set = nl_langinfo(CODESET);
  return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

bool PosixSystem::Redirected() { return !IsKeyboard(STDIN_FILENO) || !IsTerminal(STDOUT_FILENO); }

bool PosixSystem::OutputIsTerminal() { return IsTerminal(STDOUT_FILENO); }

bool PosixSystem::WritePlain(std::string_view text, LineEnd end) {
  return WriteOrdinary(text, end, [](std::string_view cp437) {
    if (LocaleIsUtf8()) return Cp437ToUtf8(cp437);
    std::string out;
    for (const char ch : cp437) out += StandIn(static_cast<uint8_t>(ch));
    return out;
  });
}

bool PosixSystem::WriteLocal(std::string_view text, LineEnd end) {
  return WriteOrdinary(text, end, AsLocaleShows);
}

Text PosixSystem::ErrorNote(std::string_view text) {
  if (!IsTerminal(STDERR_FILENO)) return Text(text);
  EnsureLocale();
  return AsLocaleShows(text);
}

bool PosixSystem::PlainIsUtf8() {
  EnsureLocale();
  return LocaleIsUtf8();
}

double PosixSystem::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

