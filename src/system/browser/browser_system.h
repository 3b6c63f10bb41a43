// The system in a web browser, under the page: ordinary output handed to the
// page as UTF-8, the page's clock, the bank as the page hands it over and
// the record in the page's local storage. Its calls into the page are the page
// protocol's too (display/console/browser/browser_page.h names them all).
#pragma once

#include "system/system.h"

// The record's key in the page's local storage; each page's own lines are
// under this key, a dot and the page's name. The page is told it
// (zenkapur_layout), to follow the record kept in another tab.
inline constexpr char kRecordStorageKey[] = "zenkapur.record";

class BrowserSystem : public System {
 public:
  bool Redirected() override { return false; }
  // The page shows the blocks of the bars.
  bool OutputIsTerminal() override { return true; }
  bool WritePlain(std::string_view text, LineEnd end) override;
  bool WriteLocal(std::string_view text, LineEnd end) override;
  bool PlainIsUtf8() override { return true; }
  double Now() override;
  BankFile ReadBankFile(size_t most) override;
  // Room for the bank's `size` bytes, which the page puts there before the
  // run; a run handed none reads an empty bank, as a folder without
  // WORDS.DAT gives one.
  char* BankBuffer(size_t size);
  bool AppendToRecord(std::string_view line, RecordPlace* refused) override;
  void SettleRecord() override;
  RecordContents ReadRecord() override;

 private:
  Text bank_;
};
