// The record as a file, %LOCALAPPDATA%\ZenKAPur\record.txt; the folder made
// there takes the player's own access rights from the profile. The file is
// opened with append access alone for writing, so the system puts each
// write whole at the end, whoever else appends; a reparse point (a link) in
// its place is opened as itself and refused, and only a file on a disk is
// read or written.
#include <windows.h>

#include <string>

#include "record/record_file.h"

namespace {

constexpr wchar_t kFolderName[] = L"ZenKAPur";
constexpr wchar_t kFileName[] = L"record.txt";
// Another game, or this one's next read, can open the file while gPending still holds it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The handle of the last append, left open until SettleRecord flushes and closes it;
// INVALID_HANDLE_VALUE when nothing waits.
HANDLE gPending = INVALID_HANDLE_VALUE;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return "";
  // The first call only measures, the second fills. The length is passed explicitly, so no
  // terminating null is counted.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// Takes a drive with a slash (C:\x) or a network path (\\host). C:x is turned down, as it depends
// on the drive's current folder.
bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

// The record's folder; empty, with `why`, when there is none.
std::wstring RecordFolder(std::string* why = nullptr) {
  // This first call counts the terminating null and gives 0 for an unset variable.
  std::wstring base(GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0), L'\0');
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(),
                                               static_cast<DWORD>(base.size()));
  // On success the second call leaves the null out: for C:\A the sizes are 5, then 4. A value that
  // grew in between reports a length not below the buffer's size, and is dropped as if unset.
  base.resize(length < base.size() ? length : 0);
  if (!IsAbsolute(base)) {
    if (why != nullptr) *why = "LOCALAPPDATA is not set to an absolute path";
    return L"";
  }
  while (base.size() > 3 && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  return base + L"\\" + kFolderName;
}

// The folder and any missing one above it.
bool MakeFolders(const std::wstring& path) {
  // The deepest folder is tried first, so the usual case costs one call; only a missing parent
  // leads to the recursion below.
  if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
    return true;
  if (GetLastError() != ERROR_PATH_NOT_FOUND) return false;
  const size_t slash = path.find_last_of(L"\\/");
  // A slash before index 3 belongs to the root (C:\a has it at 2), which ends the recursion.
  if (slash == std::wstring::npos || slash < 3 || !MakeFolders(path.substr(0, slash)))
    return false;
  // Tried again now that the parents exist; another game may have made the folder meanwhile, which
  // counts as success.
  return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A file on a disk, not a link, not a folder.
bool IsPlainFile(HANDLE file) {
  // The type is asked first, so a pipe or a device is turned down before its attributes are read.
  // Open does not follow links, so the attributes are those of the link itself.
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
}

void Close(HANDLE& file) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
}

// The offset is split into two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1. The
// handles are not opened as overlapped, so a read given this still waits for its result.
OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

Text LocalTimeStamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = GetTimeZoneInformation(&zone);
  // Windows counts the bias as UTC minus local time, in minutes, and keeps the seasonal part
  // apart: -60 and a DaylightBias of -60 make -120. A zone without seasons keeps Bias alone.
  LONG bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT)
    bias += zone.DaylightBias;
  else if (kind == TIME_ZONE_ID_STANDARD)
    bias += zone.StandardBias;
  else if (kind == TIME_ZONE_ID_INVALID)
    bias = 0;
  return TimeStamp(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                   static_cast<int>(-bias));
}

bool AppendToRecord(std::string_view line) {
  // gPending holds one handle only, so an earlier one is flushed and closed before it would be
  // overwritten.
  SettleRecord();
  const std::wstring folder = RecordFolder();
  if (folder.empty() || !MakeFolders(folder)) return false;
  const std::wstring path = folder + L"\\" + kFileName;

  // Append access without write access: every write goes to the end. Read
  // access only to look at the last byte.
  HANDLE file = Open(path, FILE_APPEND_DATA | FILE_READ_DATA, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    file = Open(path, FILE_APPEND_DATA, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Checked on the open handle and before any write, so what is checked is what gets written.
  if (!IsPlainFile(file) || !GetFileSizeEx(file, &size)) {
    Close(file);
    return false;
  }

  std::string bytes;
  // Stays a line end when the file is empty or its last byte can't be read, and then no extra one
  // is added.
  char last = '\n';
  DWORD got = 0;
  // For an empty file this offset is -1, but the size test below stops before it is used.
  OVERLAPPED before_end = At(size.QuadPart - 1);
  if (size.QuadPart > 0 && ReadFile(file, &last, 1, &got, &before_end) && got == 1 && last != '\n')
    bytes = "\n";
  bytes += line;
  DWORD written = 0;
  // The separating line end and the line go in one write, so no other append can come between
  // them.
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    Close(file);
    return false;
  }
  // The handle passes to gPending instead of being closed; SettleRecord does the slow flush later.
  gPending = file;
  return true;
}

void SettleRecord() {
  if (gPending != INVALID_HANDLE_VALUE) FlushFileBuffers(gPending);
  // Close also resets the handle, so a second call does nothing.
  Close(gPending);
}

RecordContents ReadRecord() {
  RecordContents contents;
  const std::wstring folder = RecordFolder(&contents.place.note);
  if (folder.empty()) return contents;
  const std::wstring path = folder + L"\\" + kFileName;
  contents.place.where = Utf8(path);

  HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    // Taken at once, as a later system call may replace the error.
    const DWORD err = GetLastError();
    contents.place.note = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
                              ? "no game kept yet"
                              : "not read: error " + std::to_string(err);
    return contents;
  }
  LARGE_INTEGER size;
  if (!IsPlainFile(file) || !GetFileSizeEx(file, &size)) {
    contents.place.note = "not a plain file, not read";
  } else {
    const int64_t start =
        size.QuadPart > kLongestRecordRead ? size.QuadPart - kLongestRecordRead : 0;
    contents.text.resize(static_cast<size_t>(size.QuadPart - start));
    size_t done = 0;
    // A read may give fewer bytes than asked, so each pass goes on from `done`; an error or the
    // end of the file stops it.
    while (done < contents.text.size()) {
      OVERLAPPED at = At(start + static_cast<int64_t>(done));
      DWORD got = 0;
      if (!ReadFile(file, contents.text.data() + done,
                    static_cast<DWORD>(contents.text.size() - done), &got, &at) ||
          got == 0)
        break;
      done += got;
    }
    // Drops the unfilled zero bytes, which would otherwise be read as part of a line.
    contents.text.resize(done);
    if (start > 0) {
      contents.cut = true;
      contents.place.note = "only its last " + std::to_string(kLongestRecordRead >> 20) + " MiB read";
    }
  }
  Close(file);
  return contents;
}
