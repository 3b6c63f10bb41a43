// The file is opened for reading with sharing for other readers only, so a
// program that holds it open for writing makes the open fail with a sharing
// violation instead of the game reading a half-written bank. A missing file
// is created empty with an exclusive create.
#include <windows.h>

#include <string>

#include "bank/bank.h"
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

// The system's own words for an error, for the line on the ordinary screen.
Text SystemMessage(DWORD err) {
  char* message = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  Text text = length > 0 ? Text(message, length) : "error " + std::to_string(err);
  LocalFree(message);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

[[noreturn]] void Fail(HANDLE file, std::string_view text, FailPlace place, const Text& reason) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  LeaveFailureReason(reason);
  FailureReport(text, place);
}

[[noreturn]] void FailWith(HANDLE file, DWORD err, FailPlace place) {
  const char* text = FailureText(err);
  Text reason = Text(kBankName) + ": " + SystemMessage(err);
  // A directory of that name is refused as access denied; say which it is.
  const DWORD attributes = GetFileAttributesA(kBankName);
  if (err == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    reason = Text(kBankName) + ": Is a directory";
  if (place == BankFailPlace::kCreate) reason = "cannot create " + reason;
  Fail(file, text, text == kPathNotFound ? BankFailPlace::kPath : place, reason);
}

HANDLE OpenBank() {
  HANDLE file = CreateFileA(kBankName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  DWORD err = GetLastError();
  if (err != ERROR_FILE_NOT_FOUND) FailWith(INVALID_HANDLE_VALUE, err, BankFailPlace::kOpen);

  file = CreateFileA(kBankName, GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  err = GetLastError();
  // The name exists yet opens nothing: a link that leads nowhere.
  if (err == ERROR_FILE_EXISTS)
    Fail(INVALID_HANDLE_VALUE, kAccessError, BankFailPlace::kCreate,
         Text(kBankName) + ": a link to a file that does not exist");
  FailWith(INVALID_HANDLE_VALUE, err, BankFailPlace::kCreate);
}

}  // namespace

Text ReadBankFile() {
  HANDLE file = OpenBank();
  if (GetFileType(file) != FILE_TYPE_DISK)
    Fail(file, kAccessError, BankFailPlace::kStat, Text(kBankName) + ": Not a file on a disk");
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) FailWith(file, GetLastError(), BankFailPlace::kStat);
  // Decided from the size alone, so a huge file costs nothing.
  if (size.QuadPart > static_cast<LONGLONG>(kLongestBankText))
    Fail(file, kIllegalCall, BankFailPlace::kSize,
         Text(kBankName) + ": File too large: " + std::to_string(size.QuadPart) +
             " bytes; a bank holds at most " + std::to_string(kLongestBank));

  Text text(static_cast<size_t>(size.QuadPart), '\0');
  if (!text.empty()) {
    DWORD got = 0;
    if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
      FailWith(file, GetLastError(), BankFailPlace::kRead);
  }
  CloseHandle(file);
  return text;
}
