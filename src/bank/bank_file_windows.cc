// The file is opened for reading with sharing for other readers only, so a
// program that holds it open for writing makes the open fail with a sharing
// violation instead of the game reading a half-written bank. A missing file
// is created empty with an exclusive create.
#include <windows.h>

#include "bank/bank_file.h"

namespace {

const char* FailureText(DWORD err) {
  switch (err) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return kPathNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kPermissionDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kTooManyFiles;
    default:  // ERROR_ACCESS_DENIED among them, which a directory gives
      return kAccessError;
  }
}

[[noreturn]] void Fail(HANDLE file, std::string_view text, FailPlace place) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  FailureReport(text, place);
}

[[noreturn]] void FailWith(HANDLE file, DWORD err, FailPlace place) {
  const char* text = FailureText(err);
  Fail(file, text, text == kPathNotFound ? FailPlace::kBankPath : place);
}

HANDLE OpenBank() {
  HANDLE file = CreateFileA(kBankName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  DWORD err = GetLastError();
  if (err != ERROR_FILE_NOT_FOUND) FailWith(INVALID_HANDLE_VALUE, err, FailPlace::kBankOpen);

  file = CreateFileA(kBankName, GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  err = GetLastError();
  // The name exists yet opens nothing: a link that leads nowhere.
  if (err == ERROR_FILE_EXISTS) Fail(INVALID_HANDLE_VALUE, kAccessError, FailPlace::kBankCreate);
  FailWith(INVALID_HANDLE_VALUE, err, FailPlace::kBankCreate);
}

}  // namespace

Text ReadBankFile() {
  HANDLE file = OpenBank();
  if (GetFileType(file) != FILE_TYPE_DISK) Fail(file, kAccessError, FailPlace::kBankStat);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) FailWith(file, GetLastError(), FailPlace::kBankStat);
  // Decided from the size alone, so a huge file costs nothing.
  if (size.QuadPart > kLongestBank) Fail(file, kIllegalCall, FailPlace::kBankSize);

  Text text(static_cast<size_t>(size.QuadPart), '\0');
  if (!text.empty()) {
    DWORD got = 0;
    if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
      FailWith(file, GetLastError(), FailPlace::kBankRead);
  }
  CloseHandle(file);
  return text;
}
