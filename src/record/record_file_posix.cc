// The record as a file, $XDG_STATE_HOME/zenkapur/record.txt or
// ~/.local/state/zenkapur/record.txt (an XDG_STATE_HOME that is not an
// absolute path does not count). Every open is non-blocking and refuses a
// symbolic link in the file's place, and only a regular file is read or
// written, so a FIFO, a device or a link can neither stall the game nor be
// written through. A line is appended with one write on an O_APPEND
// descriptor: the kernel puts it whole at the end, whoever else appends.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "record/record_file.h"

namespace {

constexpr char kFileName[] = "record.txt";
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Appended to, not yet made durable; and the folder, when the file is new.
int gPending = -1;
int gPendingFolder = -1;

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The record's folder; empty, with `why`, when there is none.
std::string RecordFolder(std::string* why = nullptr) {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return WithoutTrailingSlashes(state) + "/zenkapur";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return WithoutTrailingSlashes(home) + "/.local/state/zenkapur";
  if (why != nullptr) *why = "HOME is not set to an absolute path";
  return "";
}

// Each missing folder of `path` made for the player only; those there are
// left as they are.
bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

int Open(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path.c_str(), flags | kOpenFlags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool IsRegularFile(int fd, struct stat& info) {
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

void Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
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

}  // namespace

Text LocalTimeStamp() {
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return "";
  return TimeStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec, static_cast<int>(local.tm_gmtoff / 60));
}

bool AppendToRecord(std::string_view line) {
  SettleRecord();
  const std::string folder = RecordFolder();
  if (folder.empty() || !MakeFolders(folder)) return false;
  const std::string path = folder + "/" + kFileName;

  // Read access only to look at the last byte; a file that gives none is
  // still appended to.
  bool created = false;
  int fd = Open(path, O_RDWR | O_APPEND);
  if (fd < 0 && errno == EACCES) fd = Open(path, O_WRONLY | O_APPEND);
  if (fd < 0 && errno == ENOENT) {
    fd = Open(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0600);
    created = fd >= 0;
    // Another game made it meanwhile.
    if (fd < 0 && errno == EEXIST) fd = Open(path, O_RDWR | O_APPEND);
  }
  struct stat info;
  if (fd < 0 || !IsRegularFile(fd, info)) {
    Close(fd);
    return false;
  }

  std::string bytes;
  char last = '\n';
  if (info.st_size > 0 && pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
    bytes = "\n";
  bytes += line;
  // Past a file size limit the write fails with EFBIG instead of the
  // signal's ending the game.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  ssize_t written;
  do {
    written = write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  sigaction(SIGXFSZ, &old, nullptr);
  if (written != static_cast<ssize_t>(bytes.size())) {
    // A short write (a full disk) leaves a torn line, which the next
    // append steps past; nothing is written after it.
    Close(fd);
    return false;
  }
  gPending = fd;
  if (created) gPendingFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return true;
}

void SettleRecord() {
  if (gPending >= 0) fsync(gPending);
  // A new file's name is durable only once its folder is.
  if (gPendingFolder >= 0) fsync(gPendingFolder);
  Close(gPending);
  Close(gPendingFolder);
}

RecordContents ReadRecord() {
  RecordContents contents;
  const std::string folder = RecordFolder(&contents.place.note);
  if (folder.empty()) return contents;
  const std::string path = folder + "/" + kFileName;
  contents.place.where = path;

  int fd = Open(path, O_RDONLY);
  if (fd < 0) {
    const int err = errno;
    contents.place.note = err == ENOENT ? "no game kept yet"
                          : err == ELOOP ? "a symbolic link, not read"
                                         : std::string("not read: ") + std::strerror(err);
    return contents;
  }
  struct stat info;
  if (!IsRegularFile(fd, info)) {
    contents.place.note = "not a regular file, not read";
  } else {
    const off_t start = info.st_size > kLongestRecordRead ? info.st_size - kLongestRecordRead : 0;
    if (!ReadFrom(fd, start, static_cast<size_t>(info.st_size - start), contents.text)) {
      contents.place.note = std::string("not read: ") + std::strerror(errno);
      contents.text.clear();
    } else if (start > 0) {
      contents.cut = true;
      contents.place.note = "only its last " + std::to_string(kLongestRecordRead >> 20) + " MiB read";
    }
  }
  Close(fd);
  return contents;
}
