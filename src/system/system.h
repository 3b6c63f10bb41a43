// What differs from one system to the next and is neither a screen nor a
// keyboard: ordinary output and whether it is redirected, the locale's
// character set, the clock, and where the bank and the record are kept
// (the record's lines and rules are record.h's; only where they are kept is
// here). The
// game runs on one System, chosen by the program (posix/, windows/,
// browser/ below this folder) or by a test (the scripted system of the test
// support). The console and the game ask it from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text.h"

// ---- The bank's storage: WORDS.DAT as the system gives it.

inline constexpr char kBankName[] = "WORDS.DAT";

// The failure report's texts for what the system refuses.
inline constexpr char kPathNotFound[] = "Path not found";
inline constexpr char kAccessError[] = "Path/File access error";
inline constexpr char kPermissionDenied[] = "Permission denied";
inline constexpr char kTooManyFiles[] = "Too many files";
inline constexpr char kIllegalCall[] = "Illegal function call";

// Where reading the bank failed: each a place of the failure report.
enum class BankStep { kNone, kPath, kOpen, kCreate, kStat, kSize, kRead };

// The file's bytes, opened in the current directory for reading, shared
// with other readers, created empty when missing, and read whole with one
// read; a short read leaves zero bytes at the end. Or what the system
// refused: the step, the failure report's text, and the reason said on the
// ordinary screen ("WORDS.DAT: Is a directory"). A file of more bytes than
// are asked for is refused from its size alone (kSize), with its size in
// the reason.
struct BankFile {
  Text bytes;
  BankStep failed = BankStep::kNone;
  const char* text = "";
  Text reason;
};
// A file of `size` bytes, more than were asked for, as every system refuses it.
BankFile BankTooLarge(uint64_t size);

// ---- The record's storage.

// Where the record is kept, and how that stands.
struct RecordPlace {
  Text where;  // the file's path as the system names it; empty: none
  Text note;   // why it was not read, or not all of it; empty when all was
  Text refused;  // why no game can be kept there; empty when one can
};

// The record as far as it can be read: from RecordReadStart, never through
// a link, nothing but the player's own file; and whether a game could be
// kept there (place.refused). `cut`: the text starts inside the record.
struct RecordContents {
  Text text;
  bool cut = false;
  RecordPlace place;
};

// How a line of ordinary output ends where standard output is not the
// terminal (a terminal ends each with LF, which it shows as a new line).
enum class LineEnd {
  kNone,
  kCrLf,    // the original's output: the about text, the failure report
  kSystem,  // this system's own (the record's figures, a summary): LF, CR LF on Windows
};

class System {
 public:
  virtual ~System() = default;

  // ---- Ordinary output, outside the full screen.

  // Standard input or output is not a terminal (or console).
  virtual bool Redirected() = 0;
  // Standard output is a terminal (or console, or the page), which shows
  // the blocks of code page 437 where its character set has them.
  virtual bool OutputIsTerminal() = 0;
  // `text` as code page 437 bytes, and `end`. False, errno set, where the
  // output refused some of it.
  virtual bool WritePlain(std::string_view text, LineEnd end) = 0;
  // The same for a UTF-8 text of the system's own (a path): on a terminal
  // each character its character set shows as itself, and only the others
  // escaped; elsewhere the bytes as they are.
  virtual bool WriteLocal(std::string_view text, LineEnd end) = 0;
  // Ordinary output shows UTF-8 text: a UTF-8 locale, or the page.
  virtual bool PlainIsUtf8() = 0;
  // A note for standard error (which may name a path) as WriteLocal shows
  // a text where standard error goes.
  virtual Text ErrorNote(std::string_view text) { return Text(text); }

  // ---- The clock.

  // Local time, seconds since midnight: the clock the game's waits read.
  virtual double Now() = 0;
  // Seconds since 1970-01-01 00:00 UTC: the one instant of the calendar,
  // whose local date is today's and whose local time stamps the record.
  virtual int64_t UnixTime();

  // ---- Storage. The game never needs its record: whatever the system
  // refuses leaves the game as it is, and is said once the game is over and
  // by /stats. Nothing is followed or written through a link. Only whole
  // lines are ever added, each with one append, so two games that end at
  // once never mix their lines; and nothing is ever rewritten or removed.

  virtual BankFile ReadBankFile(size_t most) = 0;
  // Adds `line` (LF included) to the end of the record, as RecordAppendBytes
  // has it. The folders are made for the player only. False when anything
  // was refused; `refused` then names the record and, as its note, why.
  // Whether a game can be kept is decided first as ReadRecord decides it,
  // so that the game and /stats give the same reason.
  virtual bool AppendToRecord(std::string_view line, RecordPlace* refused) = 0;
  // What was appended is made durable; before the next game starts. Costs
  // nothing when nothing is pending.
  virtual void SettleRecord() = 0;
  virtual RecordContents ReadRecord() = 0;
};

// The system under the game from now on; the caller keeps it alive.
void UseSystem(System* system);
System& CurrentSystem();

// The current system's storage, by the names the game calls it.
inline bool AppendToRecord(std::string_view line, RecordPlace* refused = nullptr) {
  return CurrentSystem().AppendToRecord(line, refused);
}
inline void SettleRecord() { CurrentSystem().SettleRecord(); }
inline RecordContents ReadRecord() { return CurrentSystem().ReadRecord(); }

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
