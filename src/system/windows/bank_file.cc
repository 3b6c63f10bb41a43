// The file is opened for reading with sharing for other readers only, so a
// program that holds it open for writing makes the open fail with a sharing
// violation instead of the game reading a half-written bank. A missing file
// is created empty with an exclusive create.
#include <windows.h>

#include <string>

#include "system/windows/windows_system.h"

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

BankFile Fail(HANDLE file, const char* text, BankStep step, const Text& reason) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  BankFile refused;
  refused.failed = step;
  refused.text = text;
  refused.reason = reason;
  return refused;
}

BankFile FailWith(HANDLE file, DWORD err, BankStep step) {
  const char* text = FailureText(err);
  Text reason = Text(kBankName) + ": " + SystemMessage(err);
  // A directory of that name is refused as access denied; say which it is.
  const DWORD attributes = GetFileAttributesA(kBankName);
  if (err == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    reason = Text(kBankName) + ": Is a directory";
  if (step == BankStep::kCreate) reason = "cannot create " + reason;
  return Fail(file, text, text == kPathNotFound ? BankStep::kPath : step, reason);
}

// The bank's handle, or INVALID_HANDLE_VALUE with what was refused.
HANDLE OpenBank(BankFile& refused) {
  HANDLE file = CreateFileA(kBankName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  DWORD err = GetLastError();
  if (err != ERROR_FILE_NOT_FOUND) {
    refused = FailWith(INVALID_HANDLE_VALUE, err, BankStep::kOpen);
    return INVALID_HANDLE_VALUE;
  }

  file = CreateFileA(kBankName, GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  err = GetLastError();
  // The name exists yet opens nothing: a link that leads nowhere.
  refused = err == ERROR_FILE_EXISTS
                ? Fail(INVALID_HANDLE_VALUE, kAccessError, BankStep::kCreate,
                       Text(kBankName) + ": a link to a file that does not exist")
                : FailWith(INVALID_HANDLE_VALUE, err, BankStep::kCreate);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

BankFile WindowsSystem::ReadBankFile(size_t most) {
  BankFile bank;
  HANDLE file = OpenBank(bank);
  if (file == INVALID_HANDLE_VALUE) return bank;
  if (GetFileType(file) != FILE_TYPE_DISK)
    return Fail(file, kAccessError, BankStep::kStat, Text(kBankName) + ": Not a file on a disk");
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return FailWith(file, GetLastError(), BankStep::kStat);
  // Decided from the size alone, so a huge file costs nothing.
  if (size.QuadPart > static_cast<LONGLONG>(most)) {
    CloseHandle(file);
    return BankTooLarge(static_cast<uint64_t>(size.QuadPart));
  }

  bank.bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  if (!bank.bytes.empty()) {
    DWORD got = 0;
    if (!ReadFile(file, bank.bytes.data(), static_cast<DWORD>(bank.bytes.size()), &got, nullptr))
      return FailWith(file, GetLastError(), BankStep::kRead);
  }
  CloseHandle(file);
  return bank;
}
