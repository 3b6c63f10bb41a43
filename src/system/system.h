// What differs from one system to the next and is neither a screen nor a
// keyboard: ordinary output and whether it is redirected, the locale's
// character set, the clock, and where the bank and the record are kept. The
// game runs on one System, chosen by the program (posix/, windows/,
// browser/ below this folder) or by a test (the scripted system of the test
// support). The console and the game ask it from one thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

class System {
 public:
  virtual ~System() = default;

  // ---- Ordinary output, outside the full screen.

  // Standard input or output is not a terminal (or console).
  virtual bool Redirected() = 0;
  // Standard output is a terminal (or console, or the page), which shows
  // the blocks of code page 437 where its character set has them.
  virtual bool OutputIsTerminal() = 0;
  // `text` as code page 437 bytes, a line end after it as the output wants
  // one. False, errno set, where the output refused some of it.
  virtual bool WritePlain(std::string_view text, bool line_end) = 0;
  // The same for a UTF-8 text of the system's own (a path): on a terminal
  // each character its character set shows as itself, and only the others
  // escaped; elsewhere the bytes as they are.
  virtual bool WriteLocal(std::string_view text, bool line_end) = 0;
  // Ordinary output shows UTF-8 text: a UTF-8 locale, or the page.
  virtual bool PlainIsUtf8() = 0;

  // ---- The clock.

  // Local time, seconds since midnight: the clock the game's waits read.
  virtual double Now() = 0;
  // Seconds since 1970-01-01 00:00 UTC: the one instant of the calendar,
  // whose local date is today's and whose local time stamps the record.
  virtual int64_t UnixTime() = 0;
};

// The system under the game from now on; the caller keeps it alive.
void UseSystem(System* system);
System& CurrentSystem();

// A local date and time, as the C library's local time makes it of an
// instant (TZ where it is set), and its offset from UTC in seconds.
struct LocalTime {
  int64_t year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int offset = 0;
};
LocalTime LocalTimeAt(int64_t unix_time);

// The local calendar date of an instant, and the seconds from it to the end
// of that date at the next local midnight.
struct LocalDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int64_t seconds_left = 0;
};
LocalDate LocalDateAt(int64_t unix_time);
// The same for the system's instant now.
LocalDate LocalDateNow();

// While one lives, a write past the file size limit fails (EFBIG) instead
// of the signal's ending the program, where the system has that signal.
class FileSizeLimitGuard {
 public:
  FileSizeLimitGuard();
  ~FileSizeLimitGuard();
  FileSizeLimitGuard(const FileSizeLimitGuard&) = delete;
  FileSizeLimitGuard& operator=(const FileSizeLimitGuard&) = delete;

 private:
  alignas(16) unsigned char old_[256];  // the signal's disposition before
};
