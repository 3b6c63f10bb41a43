/*
 * Holds the one pointer to the system in use and answers calendar questions about an instant
 * through the C library's local time. UseSystem must run before CurrentSystem or LocalDateNow,
 * since the pointer starts null and is dereferenced unchecked. The guard at the end swaps one
 * signal's disposition for its own lifetime.
 */
#include "system/system.h"

#include <signal.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "text/civil_days.h"

namespace {

System* gSystem = nullptr;

}  // namespace

BankFile BankTooLarge(uint64_t size) {
  BankFile refused;
  refused.failed = BankStep::kSize;
  refused.text = kIllegalCall;
  refused.reason = Text(kBankName) + ": File too large: " + std::to_string(size) + " bytes";
  return refused;
}

void UseSystem(System* system) { gSystem = system; }
System& CurrentSystem() { return *gSystem; }

LocalTime LocalTimeAt(int64_t unix_time) {
  const auto at = static_cast<std::time_t>(unix_time);
  const std::tm* found = std::localtime(&at);
  if (found == nullptr) return {};
  const std::tm local = *found;
  LocalTime t{int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour,                 local.tm_min,     local.tm_sec, 0};
  // The offset that local time applied, whatever the system calls it.
  const int64_t as_utc = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 +
                         t.minute * 60 + t.second;
  // Reading the local fields as if they were UTC leaves just the offset: instant 0 shown as 01:00
  // gives 3600 - 0 = 3600.
  t.offset = static_cast<int>(as_utc - unix_time);
  return t;
}

LocalDate LocalDateAt(int64_t unix_time) {
  const auto now = static_cast<std::time_t>(unix_time);
  const std::tm* found = std::localtime(&now);
  if (found == nullptr) return {};
  // Copied because mktime below may overwrite the library's shared result.
  const std::tm local = *found;
  std::tm next = local;
  LocalDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0};
  // The day may run past the month's end; mktime turns January 32 into February 1.
  ++next.tm_mday;
  next.tm_hour = next.tm_min = next.tm_sec = 0;
  next.tm_isdst = -1;  // midnight may have another offset from UTC
  const std::time_t midnight = std::mktime(&next);
  // Without a midnight from mktime, a 24-hour day is assumed: 23:59:00 leaves 86400 - 86340 = 60.
  date.seconds_left = midnight == static_cast<std::time_t>(-1)
                          ? 86400 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)
                          : static_cast<int64_t>(midnight - now);
  return date;
}

int64_t System::UnixTime() { return static_cast<int64_t>(std::time(nullptr)); }

LocalDate LocalDateNow() { return LocalDateAt(CurrentSystem().UnixTime()); }

#ifdef SIGXFSZ
static_assert(sizeof(struct sigaction) <= 256);

FileSizeLimitGuard::FileSizeLimitGuard() {
  const int err = errno;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, reinterpret_cast<struct sigaction*>(old_));
  errno = err;
}
FileSizeLimitGuard::~FileSizeLimitGuard() {
  // Restoring errno lets the caller still see why a guarded write failed.
  const int err = errno;
  sigaction(SIGXFSZ, reinterpret_cast<struct sigaction*>(old_), nullptr);
  errno = err;
}
#else
FileSizeLimitGuard::FileSizeLimitGuard() = default;
FileSizeLimitGuard::~FileSizeLimitGuard() = default;
#endif
