// The system on Windows: ordinary output as wide characters to the console
// and as bytes elsewhere; the clock; the bank in the current folder and the
// record under %LOCALAPPDATA%. The console device asks the same question of
// its handles, here.
#pragma once

#include <windows.h>

#include <string>

#include "system/system.h"

bool IsConsole(HANDLE handle);

class WindowsSystem : public System {
 public:
  WindowsSystem();
  bool Redirected() override;
  bool OutputIsTerminal() override;
  bool WritePlain(std::string_view text, LineEnd end) override;
  bool WriteLocal(std::string_view text, LineEnd end) override;
  bool PlainIsUtf8() override;
  double Now() override;
  BankFile ReadBankFile(size_t most) override;
  bool AppendToRecord(std::string_view line, RecordPlace* refused) override;
  void SettleRecord() override;
  RecordContents ReadRecord() override;

 private:
  bool WriteOut(std::wstring wide, std::string bytes, bool line_end);

  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
};
