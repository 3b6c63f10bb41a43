// The record as a file, $XDG_STATE_HOME/zenkapur/record.txt or
// ~/.local/state/zenkapur/record.txt (an XDG_STATE_HOME that is not an
// absolute path does not count). The state folder is the player's, as named;
// from it down nothing is followed: the zenkapur folder and the file are
// opened each from the one above, refusing a symbolic link; only a folder
// and a regular file of the player's (not another user's, and with no other
// name: a hard link elsewhere is somebody else's file) are read or written. Every open is non-blocking, so a FIFO or a
// device cannot stall the game. A line is appended with one write on an
// O_APPEND descriptor: the kernel puts it whole at the end, whoever else
// appends.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "record/record.h"
#include "system/posix/posix_system.h"

namespace {

constexpr char kFolderName[] = "zenkapur";
constexpr char kFileName[] = "record.txt";
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr char kKernelsFolder[] = "the folder is on a file system of the kernel's, which keeps no files";

// Appended to, not yet made durable; and the folder, when the file is new.
int gPending = -1;
int gPendingFolder = -1;

// `base` and `name` with one slash between, whatever slashes `base` ends in.
std::string Joined(std::string base, const std::string& name) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + name;
}

// Where the record is: the state folder and the file's path; the state folder
// empty, with `why`, when there is none.
struct Where {
  std::string state;
  std::string file;
  std::string why;
};

Where Locate() {
  Where where;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state != nullptr && state[0] == '/')
    where.state = state;
  else if (home != nullptr && home[0] == '/')
    where.state = Joined(home, ".local/state");
  else
    where.why = "HOME is not set to an absolute path";
  if (!where.state.empty()) where.file = Joined(Joined(where.state, kFolderName), kFileName);
  return where;
}

void Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Each missing folder of `path` made for the player only; those there are
// left as they are.
bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
    if (slash == std::string::npos) return true;
  }
}

int OpenAt(int folder, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = openat(folder, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// What stands at `name` in `folder` that is not what it should be, as a
// note; empty when nothing or the right kind does.
std::string InTheWay(int folder, const char* name, bool want_folder) {
  struct stat info;
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return "";
  if (S_ISLNK(info.st_mode)) return std::string(name) + " is a symbolic link";
  if (want_folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
    return std::string(name) + (want_folder ? " is not a folder" : " is not a regular file");
  return "";
}

// Why a folder or file of `info` is not the player's own; empty when it is.
std::string NotThePlayers(const char* name, const struct stat& info) {
  if (info.st_uid != geteuid())
    return std::string(name) + " is owned by another user, so it is not the player's own";
  return "";
}

// The record's folder, opened from the state folder without following a
// link; with `make`, made where it is missing. -1 with `why` when refused,
// and `missing` when it is not there.
int OpenFolder(const std::string& state, bool make, std::string& why, bool& missing) {
  missing = false;
  if (make && !MakeFolders(state)) {
    why = std::strerror(errno);
    return -1;
  }
  int base = open(state.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (base < 0) {
    missing = errno == ENOENT;
    why = std::strerror(errno);
    return -1;
  }
  if (make && mkdirat(base, kFolderName, 0700) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
    Close(base);
    return -1;
  }
  int folder = OpenAt(base, kFolderName, kFolderFlags);
  if (folder < 0) {
    const int err = errno;
    missing = err == ENOENT;
    why = missing ? "" : InTheWay(base, kFolderName, true);
    if (why.empty()) why = std::strerror(err);
  }
  struct stat info;
  if (folder >= 0) why = fstat(folder, &info) != 0 ? std::strerror(errno) : NotThePlayers(kFolderName, info);
  if (!why.empty()) Close(folder);
  Close(base);
  return folder;
}

// Opens the record in `folder`; -1 with `why`, empty when it is missing.
int OpenFile(int folder, int flags, std::string& why, mode_t mode = 0) {
  const int fd = OpenAt(folder, kFileName, flags | kOpenFlags, mode);
  if (fd >= 0 || errno == ENOENT) return fd;
  const int err = errno;
  why = InTheWay(folder, kFileName, false);
  if (why.empty()) why = std::strerror(err);
  errno = err;
  return -1;
}

// Why the file of `info` is not the player's record; empty when it is.
std::string NotTheRecord(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::string(kFileName) + " is not a regular file";
  if (info.st_nlink > 1)
    return std::string(kFileName) + " has " + std::to_string(info.st_nlink) +
           " hard links, so it is not the player's own";
  return NotThePlayers(kFileName, info);
}

// The same for the open file.
std::string NotTheRecord(int fd, struct stat& info) {
  if (fstat(fd, &info) != 0) return std::strerror(errno);
  return NotTheRecord(info);
}

// Why a write that fell short did, where the system does not say.
std::string ShortWrite(int64_t size) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<int64_t>(limit.rlim_cur) <= size)
    return std::strerror(EFBIG);
  return std::strerror(ENOSPC);
}

// Reads from `at` to the end, at most `most` bytes; false on an error.
bool ReadFrom(int fd, off_t at, size_t most, Text& text) {
  text.resize(most);
  size_t got = 0;
  while (got < most) {
    const ssize_t n = pread(fd, text.data() + got, most - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  return true;
}

// A folder on one of the kernel's own file systems (/proc, /sys), where
// no file is kept whatever the modes say.
bool OnTheKernels(int folder, const std::string& at) {
#ifdef __linux__
  struct statfs fs;
  if ((folder >= 0 ? fstatfs(folder, &fs) : statfs(at.c_str(), &fs)) != 0) return false;
  switch (fs.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
#else
  (void)folder;
  (void)at;
  return false;
#endif
}

// Why no line of `adding` bytes could be added in `folder` (the zenkapur
// folder, or -1 where it is missing under `state`) to the record (`fd` -1:
// missing, else any descriptor on its file system) of `size` bytes; empty
// where it could, as far as can be told without writing.
std::string WhyNotWritable(const std::string& state, int folder, int fd, int64_t size,
                           int64_t adding) {
  struct statvfs space;
  bool known;
  if (fd >= 0) {
    const int probe = OpenAt(folder, kFileName, O_WRONLY | O_APPEND | kOpenFlags);
    if (probe < 0) return std::strerror(errno);
    close(probe);
    known = fstatvfs(fd, &space) == 0;
  } else {
    // The nearest folder there, from the zenkapur folder up, must take a
    // new name.
    std::string at = folder >= 0 ? "" : state;
    while (folder < 0 && at.size() > 1 && access(at.c_str(), F_OK) != 0) {
      if (errno != ENOENT) return std::strerror(errno);
      at.erase(at.find_last_of('/') == 0 ? 1 : at.find_last_of('/'));
    }
    if (OnTheKernels(folder, at)) return kKernelsFolder;
    const int err =
        faccessat(folder >= 0 ? folder : AT_FDCWD, folder >= 0 ? "." : at.c_str(), W_OK | X_OK,
                  AT_EACCESS) == 0
            ? 0
            : errno;
    if (err != 0) return std::strerror(err);
    known = (folder >= 0 ? fstatvfs(folder, &space) : statvfs(at.c_str(), &space)) == 0;
    // A new name takes an inode; a file system that counts none has them
    // without end.
    if (known && space.f_files > 0 && space.f_favail == 0) return std::strerror(ENOSPC);
  }
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<int64_t>(limit.rlim_cur) < size + adding)
    return std::strerror(EFBIG);
  // One that counts no blocks (a tmpfs without a size) has them without end.
  if (known && space.f_blocks > 0 && space.f_bavail == 0) return std::strerror(ENOSPC);
  return "";
}

// The record's place as it stands, nothing made: the folder and the file
// opened for reading where they can be.
struct Found {
  int folder = -1;
  int fd = -1;
  bool missing = false;     // the folder or the file is not there
  bool unreadable = false;  // the file is there, the player's, but gives no reads
  std::string why;          // what is in the way, or why the file is not read
  struct stat info {};
  Found() = default;
  Found(const Found&) = delete;
  Found& operator=(const Found&) = delete;
  ~Found() {
    Close(fd);
    Close(folder);
  }
};

void Look(const Where& where, Found& found) {
  if (where.state.empty()) return;
  found.folder = OpenFolder(where.state, false, found.why, found.missing);
  if (found.folder < 0) return;
  found.fd = OpenFile(found.folder, O_RDONLY, found.why);
  if (found.fd >= 0) {
    found.why = NotTheRecord(found.fd, found.info);
    return;
  }
  found.missing = errno == ENOENT;
  if (errno != EACCES) return;
  // Not read, but neither is it in the way where it is the player's file.
  if (fstatat(found.folder, kFileName, &found.info, AT_SYMLINK_NOFOLLOW) != 0) return;
  const std::string not_the_record = NotTheRecord(found.info);
  if (!not_the_record.empty())
    found.why = not_the_record;
  else
    found.unreadable = true;
}

// Why no line of `adding` bytes could be added to the record as found: the
// one answer that the game and /stats both give. Empty where it could.
std::string WhyNoGameCanBeKept(const Where& where, const Found& found, int64_t adding) {
  if (where.state.empty()) return where.why;
  if (found.missing) return WhyNotWritable(where.state, found.folder, -1, 0, adding);
  if (found.unreadable)
    return WhyNotWritable(where.state, found.folder, found.folder, found.info.st_size, adding);
  if (!found.why.empty()) return found.why;
  return WhyNotWritable(where.state, found.folder, found.fd, found.info.st_size, adding);
}

}  // namespace

bool PosixSystem::AppendToRecord(std::string_view line, RecordPlace* refused) {
  PosixSystem::SettleRecord();
  const Where where = Locate();
  RecordPlace why{where.file, where.why, ""};
  const auto refuse = [&](std::string note) {
    why.note = std::move(note);
    if (refused != nullptr) *refused = why;
    return false;
  };
  {
    Found found;
    Look(where, found);
    std::string cannot = WhyNoGameCanBeKept(where, found, static_cast<int64_t>(line.size()) + 1);
    if (!cannot.empty()) return refuse(std::move(cannot));
  }
  std::string reason;
  bool missing;
  int folder = OpenFolder(where.state, true, reason, missing);
  if (folder < 0) return refuse(reason);

  // Read access only to look at the last byte; a file that gives none is
  // still appended to.
  bool created = false;
  int fd = OpenFile(folder, O_RDWR | O_APPEND, reason);
  if (fd < 0 && errno == EACCES) {
    reason.clear();
    fd = OpenFile(folder, O_WRONLY | O_APPEND, reason);
  }
  if (fd < 0 && errno == ENOENT) {
    fd = OpenFile(folder, O_RDWR | O_APPEND | O_CREAT | O_EXCL, reason, 0600);
    created = fd >= 0;
    // Another game made it meanwhile.
    if (fd < 0 && errno == EEXIST) {
      reason.clear();
      fd = OpenFile(folder, O_RDWR | O_APPEND, reason);
    }
  }
  struct stat info;
  if (fd >= 0) reason = NotTheRecord(fd, info);
  if (fd < 0 && reason.empty()) reason = std::strerror(errno);
  if (!reason.empty()) {
    Close(fd);
    Close(folder);
    return refuse(reason);
  }

  char last = '\n';
  const bool known = info.st_size == 0 || pread(fd, &last, 1, info.st_size - 1) == 1;
  const std::string bytes = RecordAppendBytes(line, info.st_size, known ? last : -1);
  ssize_t written;
  int err;
  {
    // Past a file size limit the write fails with EFBIG instead of the
    // signal's ending the game.
    const FileSizeLimitGuard guard;
    do {
      written = write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    err = errno;
  }
  if (written != static_cast<ssize_t>(bytes.size())) {
    // A short write (a full disk) leaves a torn line, which the next
    // append ends first; nothing is written after it.
    reason = written < 0 ? std::strerror(err) : ShortWrite(info.st_size + written);
    Close(fd);
    Close(folder);
    return refuse(reason);
  }
  gPending = fd;
  if (created)
    gPendingFolder = folder;
  else
    Close(folder);
  return true;
}

void PosixSystem::SettleRecord() {
  if (gPending >= 0) fsync(gPending);
  // A new file's name is durable only once its folder is.
  if (gPendingFolder >= 0) fsync(gPendingFolder);
  Close(gPending);
  Close(gPendingFolder);
}

RecordContents PosixSystem::ReadRecord() {
  RecordContents contents;
  const Where where = Locate();
  RecordPlace& place = contents.place;
  place.where = where.file;
  place.note = where.why;
  if (where.state.empty()) return contents;

  Found found;
  Look(where, found);
  const std::string cannot =
      WhyNoGameCanBeKept(where, found, static_cast<int64_t>(kLongestRecordLine));
  if (found.missing) {
    place.note = kNoGameKept;
    place.refused = cannot;
  } else if (found.unreadable) {
    place.note = NotReadNote(found.why);
    place.refused = cannot;
  } else if (!found.why.empty()) {
    // Whatever it is, it is neither read nor written.
    place.note = NotReadOrWrittenNote(found.why);
  } else {
    const int64_t size = found.info.st_size;
    const int64_t start = RecordReadStart(size);
    if (!ReadFrom(found.fd, start, static_cast<size_t>(size - start), contents.text)) {
      place.note = NotReadNote(std::strerror(errno));
      contents.text.clear();
    } else if (start > 0) {
      contents.cut = true;
      place.note = CutRecordNote();
    }
    place.refused = cannot;
  }
  return contents;
}
