// The record in the page's local storage, under kRecordStorageKey: the
// same lines a file holds, in one string. An append reads the key and writes
// it back, so pages of the site open at once take turns under a lock of the
// browser's (Web Locks). Each tab keeps a copy of the storage that the
// browser brings up to date a moment after another tab's write, so a tab
// that took the lock next may still append to a copy without the other's
// line, and drop it. So each page also keeps its own lines under a key of
// its own (the key, a dot and the page's name), which no other page writes,
// and the record is read with any line of those that it lacks at its end,
// joined to it as an append would join them: a game
// ended in two tabs at one moment keeps both lines. A browser without Web
// Locks appends at once, and relies on those keys alone.
// Storage that is refused or full (a private window, storage turned off)
// leaves the game as it is, and the figures say why no game is kept. The
// page is told of each line kept, so that it shows the figures again.
#include <emscripten.h>

#include <algorithm>

#include "record/record.h"
#include "system/browser/browser_system.h"

namespace {

const Text kWhere = Text("the page's local storage (") + kRecordStorageKey + ")";

// clang-format off
// Whether the record ends in a line end, as RecordAppendBytes wants its last
// byte (10, or 0 for anything else); -1 where there is none, -2 where the
// storage is refused.
EM_JS(int, StorageLastByte, (const char* key), {
  try {
    const old = localStorage.getItem(UTF8ToString(key)) || "";
    return old.length === 0 ? -1 : old.endsWith("\n") ? 10 : 0;
  } catch (error) {
    return -2;
  }
});
// `bytes` go to the record, `line` to the page's own key.
EM_ASYNC_JS(int, StorageAppend, (const char* record_key, const char* bytes, int bytes_length,
                                 const char* line, int line_length), {
  const key = UTF8ToString(record_key);
  const text = UTF8ToString(bytes, bytes_length);
  const own_line = UTF8ToString(line, line_length);
  const journal = globalThis.zenkapurJournal ||
      (globalThis.zenkapurJournal = key + "." + Date.now().toString(36) + Math.random().toString(36).slice(2, 8));
  // The page's own key first: another page that sees the record change has
  // the line already.
  const append = () => {
    const own = localStorage.getItem(journal) || "";
    try {
      localStorage.setItem(journal, own + own_line);
    } catch (error) {}  // in the record all the same
    try {
      localStorage.setItem(key, (localStorage.getItem(key) || "") + text);
      return 1;
    } catch (error) {
      try {
        localStorage.setItem(journal, own);
      } catch (ignored) {}
      return 0;
    }
  };
  // Locks refused (an opaque origin): as without them.
  return navigator.locks ? navigator.locks.request(key, append).catch(append) : append();
});
// Why a game could not be kept now, or "" where one can: a line's worth
// written beside the record and taken away again.
EM_JS(int, StorageRefusal, (), {
  try {
    localStorage.setItem("zenkapur.probe", "x".repeat(256));
    localStorage.removeItem("zenkapur.probe");
    return 0;
  } catch (error) {
    return error && error.name === "QuotaExceededError" ? 1 : 2;  // else SecurityError
  }
});
// The record's length in UTF-8 bytes (0 where only pages' own lines are
// kept); -1 where there is none, -2 where the storage is refused. Its bytes,
// and the lines of the pages' own keys that it lacks, wait for StorageCopy
// and StorageLacking, so that the record is read and encoded once.
EM_JS(double, StorageLength, (const char* record_key), {
  try {
    const key = UTF8ToString(record_key);
    const text = localStorage.getItem(key);
    let dropped = "";
    const journals = [];
    for (let i = 0; i < localStorage.length; ++i)
      if (localStorage.key(i).startsWith(key + ".")) journals.push(localStorage.key(i));
    if (journals.length > 0) {
      // Two pages' games can make the same line: each page's are its own.
      const Count = (lines, counts) => {
        for (const line of lines.split("\n")) if (line) counts.set(line, (counts.get(line) || 0) + 1);
        return counts;
      };
      const inRecord = Count(text || "", new Map());
      const inPages = new Map();
      for (const journal of journals.sort())
        Count(localStorage.getItem(journal) || "", inPages);
      inPages.forEach((count, line) => {
        for (let n = inRecord.get(line) || 0; n < count; ++n) dropped += line + "\n";
      });
    }
    Module.zenkapurRecordBytes = new TextEncoder().encode(text || "");
    Module.zenkapurLackingBytes = new TextEncoder().encode(dropped);
    return text === null && !dropped ? -1 : Module.zenkapurRecordBytes.length;
  } catch (error) {
    return -2;
  }
});
// The record's last byte as StorageLength read it, -1 for none; its bytes
// from `from` into `out`, and then none are kept.
EM_JS(int, StorageRecordLastByte, (), {
  const bytes = Module.zenkapurRecordBytes;
  return bytes && bytes.length > 0 ? bytes[bytes.length - 1] : -1;
});
EM_JS(void, StorageCopy, (char* out, double from), {
  const bytes = Module.zenkapurRecordBytes || new Uint8Array(0);
  Module.zenkapurRecordBytes = null;
  HEAPU8.set(bytes.subarray(from), out);
});
// The pages' own lines that the record lacks, as StorageLength found them:
// their length, then their bytes into `out`.
EM_JS(int, StorageLackingLength, (), {
  return Module.zenkapurLackingBytes ? Module.zenkapurLackingBytes.length : 0;
});
EM_JS(void, StorageLacking, (char* out), {
  HEAPU8.set(Module.zenkapurLackingBytes || new Uint8Array(0), out);
  Module.zenkapurLackingBytes = null;
});
// The page is told of a line kept (recorded() of the page protocol,
// display/console/browser/browser_page.h).
EM_JS(void, JsRecorded, (), { Module.zenkapurPage.recorded(); });
// clang-format on

}  // namespace

bool BrowserSystem::AppendToRecord(std::string_view line, RecordPlace* refused) {
  const int last = StorageLastByte(kRecordStorageKey);
  // The page's storage holds text: its last character stands for the byte,
  // and is a line end or not just as one.
  const Text bytes = RecordAppendBytes(line, last == -1 ? 0 : 1, last);
  if (last != -2 && StorageAppend(kRecordStorageKey, bytes.data(), static_cast<int>(bytes.size()),
                                  line.data(), static_cast<int>(line.size())) != 0) {
    JsRecorded();
    return true;
  }
  if (refused != nullptr) *refused = {kWhere, "the page may keep nothing", ""};
  return false;
}

void BrowserSystem::SettleRecord() {}

RecordContents BrowserSystem::ReadRecord() {
  RecordContents contents;
  contents.place.where = kWhere;
  const int refusal = StorageRefusal();
  if (refusal != 0)
    contents.place.refused = refusal == 1 ? "the browser's local storage for this site is full"
                                          : "the browser refuses this site local storage";
  const double length = StorageLength(kRecordStorageKey);
  if (length < 0) {
    contents.place.note = length == -1 ? kNoGameKept : NotReadNote("the page may keep nothing");
    return contents;
  }
  const auto size = static_cast<int64_t>(length);
  Text lacking(static_cast<size_t>(StorageLackingLength()), '\0');
  StorageLacking(lacking.data());
  const Text joined = lacking.empty() ? Text() : RecordAppendBytes(lacking, size, StorageRecordLastByte());
  const int64_t start = RecordReadStart(size + static_cast<int64_t>(joined.size()));
  contents.cut = start > 0;
  if (contents.cut) contents.place.note = CutRecordNote();
  const int64_t from = std::min(start, size);
  contents.text.resize(static_cast<size_t>(size - from));
  StorageCopy(contents.text.data(), static_cast<double>(from));
  contents.text += joined.substr(static_cast<size_t>(start - from));
  return contents;
}
