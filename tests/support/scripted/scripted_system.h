// A system for tests: ordinary output kept in a text, and one instant of
// the calendar, fixed, that the day and the record's stamps are read from;
// a clock that moves only when the scripted device waits. The bank and the
// record are real files, as the POSIX system keeps them: the tests' own, in
// a folder of their own.
#pragma once

#include <cstdint>
#include <string>

#include "system/posix/posix_system.h"
#include "system/system.h"

class ScriptedSystem : public System {
 public:
  bool redirected = false;
  bool output_is_terminal = false;
  std::string plain;  // ordinary output, line ends as "\n"
  bool utf8 = true;   // ordinary output shows UTF-8
  // The instant of the calendar, fixed; its local date as TZ says. By
  // default 2027-01-05 12:00 UTC, day 5 from far west to far east.
  int64_t unix_time = 1799150400;
  // The clock of the waits, in seconds; the scripted device moves it.
  double clock = 12 * 3600.0;

  bool Redirected() override { return redirected; }
  bool OutputIsTerminal() override { return output_is_terminal; }
  bool WritePlain(std::string_view text, LineEnd end) override;
  // The UTF-8 of a local text as it is.
  bool WriteLocal(std::string_view text, LineEnd end) override { return WritePlain(text, end); }
  bool PlainIsUtf8() override { return utf8; }
  double Now() override;
  int64_t UnixTime() override { return unix_time; }
  BankFile ReadBankFile(size_t most) override { return files_.ReadBankFile(most); }
  bool AppendToRecord(std::string_view line, RecordPlace* refused) override {
    return files_.AppendToRecord(line, refused);
  }
  void SettleRecord() override { files_.SettleRecord(); }
  RecordContents ReadRecord() override { return files_.ReadRecord(); }

 private:
  PosixSystem files_;
};
