// The system on POSIX: ordinary output to standard output, in the locale's
// character set on a terminal; the clock; the bank in the current folder and
// the record under $XDG_STATE_HOME. The terminal device asks the same
// questions of the descriptors and the locale, here.
#pragma once

#include "system/system.h"

bool IsTerminal(int fd);
// A terminal that gives keys: one opened for writing alone gives none.
bool IsKeyboard(int fd);

// Takes the character set from the environment unless the program already
// chose a locale; numbers stay as the program writes them.
void EnsureLocale();
bool LocaleIsUtf8();

class PosixSystem : public System {
 public:
  bool Redirected() override;
  bool OutputIsTerminal() override;
  bool WritePlain(std::string_view text, LineEnd end) override;
  bool WriteLocal(std::string_view text, LineEnd end) override;
  bool PlainIsUtf8() override;
  Text ErrorNote(std::string_view text) override;
  double Now() override;
  BankFile ReadBankFile(size_t most) override;
  bool AppendToRecord(std::string_view line, RecordPlace* refused) override;
  void SettleRecord() override;
  RecordContents ReadRecord() override;
};

// WORDS.DAT in the current directory through POSIX calls (bank_file.cc),
// for the browser's system too, whose files are the site's.
BankFile ReadPosixBankFile(size_t most);
