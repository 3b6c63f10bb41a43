// The file is opened for reading only, without blocking, and only a regular
// file is loaded: a FIFO, a device or a directory of that name can neither
// hang the game nor be touched by it. A missing file is created empty, never
// through a symbolic link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "bank/bank_file.h"

namespace {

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

[[noreturn]] void Fail(int fd, std::string_view text, FailPlace place) {
  if (fd >= 0) close(fd);
  FailureReport(text, place);
}

[[noreturn]] void FailWith(int fd, int err, FailPlace place) {
  const char* text = FailureText(err);
  Fail(fd, text, text == kPathNotFound ? FailPlace::kBankPath : place);
}

int OpenBank() {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (;;) {
    int fd = open(kBankName, kFlags);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (errno != ENOENT) FailWith(-1, errno, FailPlace::kBankOpen);

    fd = open(kBankName, kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    // The name exists yet opens nothing: a link that leads nowhere.
    if (errno == EEXIST) Fail(-1, kAccessError, FailPlace::kBankCreate);
    FailWith(-1, errno, FailPlace::kBankCreate);
  }
}

}  // namespace

Text ReadBankFile() {
  const int fd = OpenBank();
  struct stat info;
  if (fstat(fd, &info) != 0) FailWith(fd, errno, FailPlace::kBankStat);
  if (!S_ISREG(info.st_mode)) Fail(fd, kAccessError, FailPlace::kBankStat);
  // Decided from the size alone, so a huge or sparse file costs nothing.
  if (info.st_size > kLongestBank) Fail(fd, kIllegalCall, FailPlace::kBankSize);

  Text text(static_cast<size_t>(info.st_size), '\0');
  if (!text.empty()) {
    ssize_t got;
    do {
      got = read(fd, text.data(), text.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) FailWith(fd, errno, FailPlace::kBankRead);
  }
  close(fd);
  return text;
}
