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

#include "system/posix/posix_system.h"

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

BankFile Fail(int fd, const char* text, BankStep step, const Text& reason) {
  if (fd >= 0) close(fd);
  BankFile refused;
  refused.failed = step;
  refused.text = text;
  refused.reason = reason;
  return refused;
}

// Removed while we are in it; a folder that only takes no new names (/proc)
// is still there.
bool FolderGone() {
  struct stat here;
  return stat(".", &here) != 0 || here.st_nlink == 0;
}

BankFile FailWith(int fd, int err, BankStep step) {
  const char* text = FailureText(err);
  Text reason = Text(kBankName) + ": " + std::strerror(err);
  if (step == BankStep::kCreate) {
    reason = err == ENOENT && FolderGone() ? Text("cannot create ") + kBankName + ": the current folder no longer exists"
                                           : "cannot create " + reason;
  }
  return Fail(fd, text, text == kPathNotFound ? BankStep::kPath : step, reason);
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

// The bank's descriptor, or -1 with what was refused.
int OpenBank(BankFile& refused) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (;;) {
    int fd = open(kBankName, kFlags);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (errno != ENOENT) {
      refused = FailWith(-1, errno, BankStep::kOpen);
      return -1;
    }

    fd = open(kBankName, kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    // The name exists yet opens nothing: a link that leads nowhere.
    refused = errno == EEXIST ? Fail(-1, kAccessError, BankStep::kCreate, WhereTheLinkLeads())
                              : FailWith(-1, errno, BankStep::kCreate);
    return -1;
  }
}

}  // namespace

BankFile ReadPosixBankFile(size_t most) {
  BankFile file;
  const int fd = OpenBank(file);
  if (fd < 0) return file;
  struct stat info;
  if (fstat(fd, &info) != 0) return FailWith(fd, errno, BankStep::kStat);
  if (!S_ISREG(info.st_mode)) return Fail(fd, kAccessError, BankStep::kStat, NotAFile(info.st_mode));
  // Decided from the size alone, so a huge or sparse file costs nothing.
  if (info.st_size > static_cast<off_t>(most)) {
    close(fd);
    return BankTooLarge(static_cast<uint64_t>(info.st_size));
  }

  file.bytes.assign(static_cast<size_t>(info.st_size), '\0');
  if (!file.bytes.empty()) {
    ssize_t got;
    do {
      got = read(fd, file.bytes.data(), file.bytes.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return FailWith(fd, errno, BankStep::kRead);
  }
  close(fd);
  return file;
}

BankFile PosixSystem::ReadBankFile(size_t most) { return ReadPosixBankFile(most); }
