// The file is opened for reading only, without blocking, and only a regular
// file is loaded: a FIFO, a device or a directory of that name can neither
// hang the game nor be touched by it. A missing file is created empty, never
// through a symbolic link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "bank/bank.h"
#include "bank/bank_file.h"

namespace {

// What a refusal of the system reads as in the failure report.
const char* FailureText(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:  // a lease or lock held by another program
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
    case ENOSPC:
    case EDQUOT:
      return kTooManyFiles;
    case EFBIG:
    case EOVERFLOW:
      return kIllegalCall;
    default:
      return kAccessError;
  }
}

[[noreturn]] void Fail(int fd, std::string_view text, FailPlace place, const Text& reason) {
  if (fd >= 0) close(fd);
  LeaveFailureReason(reason);
  FailureReport(text, place);
}

// Removed while we are in it; a folder that only takes no new names (/proc)
// is still there.
bool FolderGone() {
  struct stat here;
  return stat(".", &here) != 0 || here.st_nlink == 0;
}

[[noreturn]] void FailWith(int fd, int err, FailPlace place) {
  const char* text = FailureText(err);
  Text reason = Text(kBankName) + ": " + std::strerror(err);
  if (place == BankFailPlace::kCreate) {
    reason = err == ENOENT && FolderGone() ? Text("cannot create ") + kBankName + ": the current folder no longer exists"
                                           : "cannot create " + reason;
  }
  Fail(fd, text, text == kPathNotFound ? BankFailPlace::kPath : place, reason);
}

// Why a name that opens is still no bank.
Text NotAFile(mode_t mode) {
  const Text name = Text(kBankName) + ": ";
  if (S_ISDIR(mode)) return name + std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return name + "Is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return name + "Is a device, not a regular file";
  return name + "Not a regular file";
}

Text WhereTheLinkLeads() {
  char target[256];
  const ssize_t length = readlink(kBankName, target, sizeof target - 1);
  if (length < 0) return Text(kBankName) + ": " + std::strerror(ENOENT);
  return Text(kBankName) + ": symbolic link to " + Text(target, static_cast<size_t>(length)) +
         ", which does not exist";
}

int OpenBank() {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (;;) {
    int fd = open(kBankName, kFlags);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (errno != ENOENT) FailWith(-1, errno, BankFailPlace::kOpen);

    fd = open(kBankName, kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    // The name exists yet opens nothing: a link that leads nowhere.
    if (errno == EEXIST) Fail(-1, kAccessError, BankFailPlace::kCreate, WhereTheLinkLeads());
    FailWith(-1, errno, BankFailPlace::kCreate);
  }
}

}  // namespace

Text ReadBankFile() {
  const int fd = OpenBank();
  struct stat info;
  if (fstat(fd, &info) != 0) FailWith(fd, errno, BankFailPlace::kStat);
  if (!S_ISREG(info.st_mode)) Fail(fd, kAccessError, BankFailPlace::kStat, NotAFile(info.st_mode));
  // Decided from the size alone, so a huge or sparse file costs nothing.
  if (info.st_size > static_cast<off_t>(kLongestBankText))
    Fail(fd, kIllegalCall, BankFailPlace::kSize,
         Text(kBankName) + ": " + std::strerror(EFBIG) + ": " + std::to_string(info.st_size) +
             " bytes; a bank holds at most " + std::to_string(kLongestBank));

  Text text(static_cast<size_t>(info.st_size), '\0');
  if (!text.empty()) {
    ssize_t got;
    do {
      got = read(fd, text.data(), text.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) FailWith(fd, errno, BankFailPlace::kRead);
  }
  close(fd);
  return text;
}
