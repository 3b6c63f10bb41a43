// The record as a file, %LOCALAPPDATA%\ZenKAPur\record.txt; the folder made
// there takes the player's own access rights from the profile. The file is
// opened with append access alone for writing, so the system puts each
// write whole at the end, whoever else appends; a reparse point (a link or
// a junction) in the folder's or the file's place is opened as itself and
// refused, and only a file on a disk with no other name (a hard link) is
// read or written. The folder is looked at before the file is opened by its
// path: a junction put in its place in between is not caught, as Windows
// has no way to open a file relative to a folder handle.
#include <windows.h>

#include <string>

#include "record/record.h"
#include "system/windows/windows_system.h"

namespace {

constexpr wchar_t kFolderName[] = L"ZenKAPur";
constexpr wchar_t kFileName[] = L"record.txt";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE gPending = INVALID_HANDLE_VALUE;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

// The record's folder; empty, with `why`, when there is none.
std::wstring RecordFolder(std::string* why = nullptr) {
  std::wstring base(GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0), L'\0');
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(),
                                               static_cast<DWORD>(base.size()));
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
  if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
    return true;
  if (GetLastError() != ERROR_PATH_NOT_FOUND) return false;
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash < 3 || !MakeFolders(path.substr(0, slash)))
    return false;
  return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::string ErrorText(DWORD err) {
  switch (err) {
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "the disk is full";
    case ERROR_WRITE_PROTECT:
      return "the disk is write-protected";
    default:
      return "error " + std::to_string(err);
  }
}

// Why the open file is not the player's record; empty when it is.
std::string NotTheRecord(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info))
    return "record.txt is not a file on a disk";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "record.txt is a link";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "record.txt is a folder";
  if (info.nNumberOfLinks > 1)
    return "record.txt has " + std::to_string(info.nNumberOfLinks) +
           " hard links, so it is not the player's own";
  return "";
}

// Why the folder is not the record's; empty when it is, or is missing.
std::string NotTheFolder(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "";
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "ZenKAPur is a link";
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "ZenKAPur is not a folder";
  return "";
}

void Close(HANDLE& file) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

bool WindowsSystem::AppendToRecord(std::string_view line, RecordPlace* refused) {
  WindowsSystem::SettleRecord();
  RecordPlace why;
  const std::wstring folder = RecordFolder(&why.note);
  const auto refuse = [&](std::string note) {
    why.note = std::move(note);
    if (refused != nullptr) *refused = why;
    return false;
  };
  if (folder.empty()) return refuse(why.note);
  const std::wstring path = folder + L"\\" + kFileName;
  why.where = Utf8(path);
  if (!MakeFolders(folder)) return refuse(ErrorText(GetLastError()));
  if (std::string not_folder = NotTheFolder(folder); !not_folder.empty()) return refuse(not_folder);

  // Append access without write access: every write goes to the end. Read
  // access only to look at the last byte.
  HANDLE file = Open(path, FILE_APPEND_DATA | FILE_READ_DATA, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    file = Open(path, FILE_APPEND_DATA, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return refuse(ErrorText(GetLastError()));
  LARGE_INTEGER size;
  std::string reason = NotTheRecord(file);
  if (reason.empty() && !GetFileSizeEx(file, &size)) reason = ErrorText(GetLastError());
  if (!reason.empty()) {
    Close(file);
    return refuse(reason);
  }

  char last = '\n';
  DWORD got = 0;
  OVERLAPPED before_end = At(size.QuadPart - 1);
  const bool known = size.QuadPart == 0 ||
                     (ReadFile(file, &last, 1, &got, &before_end) && got == 1);
  const std::string bytes = RecordAppendBytes(line, size.QuadPart, known ? last : -1);
  DWORD written = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    const DWORD err = GetLastError();
    Close(file);
    return refuse(ErrorText(written < bytes.size() && err == 0 ? ERROR_DISK_FULL : err));
  }
  gPending = file;
  return true;
}

void WindowsSystem::SettleRecord() {
  if (gPending != INVALID_HANDLE_VALUE) FlushFileBuffers(gPending);
  Close(gPending);
}

RecordContents WindowsSystem::ReadRecord() {
  RecordContents contents;
  const std::wstring folder = RecordFolder(&contents.place.note);
  if (folder.empty()) return contents;
  const std::wstring path = folder + L"\\" + kFileName;
  contents.place.where = Utf8(path);

  if (std::string not_folder = NotTheFolder(folder); !not_folder.empty()) {
    contents.place.note = NotReadOrWrittenNote(not_folder);
    return contents;
  }
  HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    contents.place.note = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
                              ? kNoGameKept
                              : NotReadNote(ErrorText(err));
    return contents;
  }
  LARGE_INTEGER size;
  std::string reason = NotTheRecord(file);
  if (reason.empty() && !GetFileSizeEx(file, &size)) reason = ErrorText(GetLastError());
  if (!reason.empty()) {
    contents.place.note = NotReadOrWrittenNote(reason);
  } else {
    const int64_t start = RecordReadStart(size.QuadPart);
    contents.text.resize(static_cast<size_t>(size.QuadPart - start));
    size_t done = 0;
    while (done < contents.text.size()) {
      OVERLAPPED at = At(start + static_cast<int64_t>(done));
      DWORD got = 0;
      if (!ReadFile(file, contents.text.data() + done,
                    static_cast<DWORD>(contents.text.size() - done), &got, &at) ||
          got == 0)
        break;
      done += got;
    }
    contents.text.resize(done);
    if (start > 0) {
      contents.cut = true;
      contents.place.note = CutRecordNote();
    }
    HANDLE probe = Open(path, FILE_APPEND_DATA, OPEN_EXISTING);
    if (probe == INVALID_HANDLE_VALUE) contents.place.refused = ErrorText(GetLastError());
    Close(probe);
  }
  Close(file);
  return contents;
}
