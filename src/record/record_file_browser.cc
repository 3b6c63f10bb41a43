// The record in the page's local storage, under the key zenkapur.record: the
// same lines a file holds, in one string. The page has one thread, so an
// append (a read and a write of the key) is never split by another of the
// page's; storage that is refused or full (a private window, storage turned
// off) leaves the game as it is. The page is told of each line kept, so
// that it shows the figures again.
#include <emscripten.h>

#include "record/record_file.h"

namespace {

constexpr char kWhere[] = "the page's local storage (zenkapur.record)";

// clang-format off
// Whether the record ends in a line end, as RecordAppendBytes wants its last
// byte (10, or 0 for anything else); -1 where there is none, -2 where the
// storage is refused.
EM_JS(int, StorageLastByte, (), {
  try {
    const old = localStorage.getItem("zenkapur.record") || "";
    return old.length === 0 ? -1 : old.endsWith("\n") ? 10 : 0;
  } catch (error) {
    return -2;
  }
});
EM_JS(int, StorageAppend, (const char* line, int length), {
  try {
    const key = "zenkapur.record";
    localStorage.setItem(key, (localStorage.getItem(key) || "") + UTF8ToString(line, length));
  } catch (error) {
    return 0;
  }
  if (Module.zenkapurPage && Module.zenkapurPage.recorded) Module.zenkapurPage.recorded();
  return 1;
});
// The record's length in UTF-8 bytes; -1 where there is none, -2 where the
// storage is refused. Its bytes wait for StorageCopy, so that the record is
// read and encoded once.
EM_JS(double, StorageLength, (), {
  try {
    const text = localStorage.getItem("zenkapur.record");
    Module.zenkapurRecordBytes = text === null ? null : new TextEncoder().encode(text);
    return text === null ? -1 : Module.zenkapurRecordBytes.length;
  } catch (error) {
    return -2;
  }
});
// The last `length` bytes of what StorageLength read into `out`.
EM_JS(void, StorageCopy, (char* out, int length), {
  const bytes = Module.zenkapurRecordBytes || new Uint8Array(0);
  Module.zenkapurRecordBytes = null;
  HEAPU8.set(bytes.subarray(Math.max(0, bytes.length - length)), out);
});
EM_JS(void, LocalTime, (int* fields), {
  const now = new Date();
  HEAP32.set([now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(),
              now.getMinutes(), now.getSeconds(), Math.round(-now.getTimezoneOffset() * 60)], fields >> 2);
});
// clang-format on

}  // namespace

Text LocalTimeStamp() {
  int f[7];
  LocalTime(f);
  return TimeStamp(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
}

bool AppendToRecord(std::string_view line, RecordPlace* refused) {
  const int last = StorageLastByte();
  // The page's storage holds text: its last character stands for the byte,
  // and is a line end or not just as one.
  const Text bytes = RecordAppendBytes(line, last == -1 ? 0 : 1, last);
  if (last != -2 && StorageAppend(bytes.data(), static_cast<int>(bytes.size())) != 0) return true;
  if (refused != nullptr) *refused = {kWhere, "the page may keep nothing", ""};
  return false;
}

void SettleRecord() {}

RecordContents ReadRecord() {
  RecordContents contents;
  contents.place.where = kWhere;
  const double length = StorageLength();
  if (length < 0) {
    contents.place.note = length == -1 ? kNoGameKept : "not read: the page may keep nothing";
    return contents;
  }
  const int64_t start = RecordReadStart(static_cast<int64_t>(length));
  contents.cut = start > 0;
  if (contents.cut) contents.place.note = CutRecordNote();
  contents.text.resize(static_cast<size_t>(static_cast<int64_t>(length) - start));
  StorageCopy(contents.text.data(), static_cast<int>(contents.text.size()));
  return contents;
}
