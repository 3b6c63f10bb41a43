// Loading WORDS.DAT from the current directory: bank files that load, and
// every way the file can fail to, each leaving WORDS.DAT as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bank/bank.h"
#include "bank/report.h"
#include "control/state/state.h"
#include "support/screen_text.h"

namespace {

// The largest fraction below 1 in steps of 2^-24; it must draw the last whole word of a bank.
constexpr float kLargestFraction = 16777215.0f / 16777216.0f;

// What is at `path`, as far as the game could have changed it: the kind of
// entry, a link's target, and a regular file's mode, size, time and bytes.
std::string Snapshot(const std::string& path) {
  struct stat info;
  // lstat looks at the entry itself, so a link is described as a link and not as its target.
  if (lstat(path.c_str(), &info) != 0) return "nothing";
  std::ostringstream out;
  if (S_ISLNK(info.st_mode)) {
    char target[256] = {};
    // readlink writes no terminating zero and returns -1 on failure, so the string is built from
    // the length, with a failure taken as 0.
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    out << "link to " << std::string(target, length > 0 ? static_cast<size_t>(length) : 0) << "; ";
    // From here on `info` describes the target. A link to itself fails here too and also reads as
    // dangling.
    if (stat(path.c_str(), &info) != 0) return out.str() + "dangling";
  }
  out << std::oct << info.st_mode << std::dec << " size " << info.st_size << " blocks " << info.st_blocks
      << " mtime " << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec;
  // Only regular files are opened, since opening a FIFO would wait for a writer, and the size
  // limit keeps the huge sparse files from being read. The bytes come last because inserting an
  // empty file's buffer puts `out` in a failed state.
  if (S_ISREG(info.st_mode) && info.st_size < (1 << 20)) {
    std::ifstream in(path, std::ios::binary);
    out << " bytes " << in.rdbuf();
  }
  return out.str();
}

// The peak never falls during the process, so a difference of two readings shows only growth
// beyond the earlier peak. Linux gives it in kilobytes.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// As constructed it stands for a load that returned; `status` has a meaning only when `ended` is
// true.
struct Outcome {
  bool ended = false;
  int status = 0;
};

class LoadTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    system.redirected = true;  // the failure report does not wait for a key
  }

  // Clears the plain output first, so that afterwards it holds the report of this load alone, and
  // turns the ProgramExit of a failed load into an Outcome.
  Outcome Load() {
    system.plain.clear();
    try {
      LoadWordBank();
    } catch (const ProgramExit& exit) {
      return {true, exit.status};
    }
    return {};
  }

  // `reason`: the line for the ordinary screen, after "zenkapur: ".
  void ExpectFailure(std::string_view text, FailPlace place, const std::string& reason,
                     const std::string& name) {
    // Taken before the load and compared after it: a load that fails must leave the entry as it
    // was, down to its time and blocks.
    const std::string before = Snapshot("WORDS.DAT");
    const Outcome outcome = Load();
    EXPECT_TRUE(outcome.ended) << name << ": loaded";
    EXPECT_EQ(outcome.status, 255) << name;
    EXPECT_EQ(system.plain, ReportOf(text, place)) << name;
    EXPECT_EQ(FailureReason(), reason) << name;
    EXPECT_EQ(Snapshot("WORDS.DAT"), before) << name;
  }
};

// 6553 words of 5 bytes make 32765 bytes, the most a bank holds. Counting in base 26 keeps them
// sorted, from AAAAA to AAJSA for n = 6552.
std::string LargestBank() {
  std::string bank;
  for (int n = 0; n < 6553; ++n) {
    std::string word(5, 'A');
    for (int i = 4, rest = n; i >= 0; --i, rest /= 26) word[static_cast<size_t>(i)] = static_cast<char>('A' + rest % 26);
    bank += word;
  }
  return bank;
}

enum class Made { kFile, kReadOnly, kLinkToFile, kMissing };

// One bank and what must hold once it is loaded. `finds` pairs a word with its expected index, -1
// for not found, and `draws` pairs a fraction with the secret it must give.
struct LoadCase {
  const char* name;
  std::string bytes;
  Made made;
  int16_t last_index;
  std::vector<std::pair<std::string, int16_t>> finds;
  std::vector<std::pair<float, std::string>> draws;
};

TEST_F(LoadTest, BankFilesLoadAsStored) {
  const std::string largest = LargestBank();
  // The last index is (size - 1) / 5, so a tail counts as an entry: 17 bytes give 3, and 32767
  // bytes give 6553. The draw takes whole words only. Nothing is sorted, trimmed or upper-cased on
  // loading, so the look-up misses lower-case words, and line ends shift each later entry by a
  // byte: the 18 bytes with LF read as ABACK, LF ABAS, E LF ZON.
  const LoadCase cases[] = {
      {"three words", "ABACKABASEZONAL", Made::kFile, 2,
       {{"ABACK", 0}, {"ABASE", 1}, {"ZONAL", 2}, {"ABBEY", -1}, {"AAAAA", -1}, {"ZZZZZ", -1}},
       {{0.0f, "ABACK"}, {0.33f, "ABACK"}, {0.34f, "ABASE"}, {0.75f, "ZONAL"}, {kLargestFraction, "ZONAL"}}},
      {"CR LF tail", "ABACKABASEZONAL\r\n", Made::kFile, 3,
       {{"ABACK", 0}, {"ABASE", 1}, {"ZONAL", 2}, {"ZZZZZ", -1}},
       {{0.0f, "ABACK"}, {kLargestFraction, "ZONAL"}}},
      {"lower case", "abackabasezonal", Made::kFile, 2,
       {{"ABACK", -1}, {"ABASE", -1}, {"ZONAL", -1}},
       {{0.0f, "ABACK"}, {0.5f, "ABASE"}}},
      {"unsorted", "ZONALABACKABASE", Made::kFile, 2,
       {{"ZONAL", -1}, {"ABACK", 1}, {"ABASE", 2}},
       {{0.0f, "ZONAL"}}},
      {"a line end after every word", "ABACK\nABASE\nZONAL\n", Made::kFile, 3,
       {{"ABACK", -1}, {"ZONAL", -1}},
       {{0.0f, "ABACK"}, {0.5f, "\nABAS"}, {kLargestFraction, "E\nZON"}}},
      {"one word and a byte", "ABACKA", Made::kFile, 1,
       {{"ABACK", 0}},
       {{kLargestFraction, "ABACK"}}},
      {"empty", "", Made::kFile, 0, {{"ABACK", -1}}, {}},
      {"missing", "", Made::kMissing, 0, {{"ABACK", -1}}, {}},
      {"read-only", "ABACKABASE", Made::kReadOnly, 1, {{"ABASE", 1}}, {{0.5f, "ABASE"}}},
      {"link to a file", "ABACKABASE", Made::kLinkToFile, 1, {{"ABACK", 0}}, {{0.0f, "ABACK"}}},
      {"largest bank", largest, Made::kFile, 6552,
       {{"AAAAA", 0}, {largest.substr(32760), 6552}, {"ZZZZZ", -1}},
       {{0.0f, "AAAAA"}, {kLargestFraction, largest.substr(32760)}}},
      {"32767 bytes", largest + "AB", Made::kFile, 6553,
       {{"AAAAA", 0}, {largest.substr(32760), 6552}},
       {{kLargestFraction, largest.substr(32760)}}},
  };
  for (const LoadCase& c : cases) {
    // Both names go before each case. Otherwise a link left from the case before would send the
    // new bytes to words.bin, and a read-only file would refuse them.
    unlink("WORDS.DAT");
    unlink("words.bin");
    switch (c.made) {
      case Made::kFile:
        WriteBank(c.bytes);
        break;
      case Made::kReadOnly:
        WriteBank(c.bytes);
        ASSERT_EQ(chmod("WORDS.DAT", 0444), 0);
        break;
      case Made::kLinkToFile:
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before it is linked and loaded.
        std::ofstream("words.bin", std::ios::binary) << c.bytes;
        ASSERT_EQ(symlink("words.bin", "WORDS.DAT"), 0);
        break;
      case Made::kMissing:
        break;
    }
    // Overwritten before each load, so the check at the end of the loop proves that this load set
    // the words and not an earlier one.
    for (Text& word : Praise) word = "?";
    const std::string before = Snapshot("WORDS.DAT");

    const Outcome outcome = Load();
    ASSERT_FALSE(outcome.ended) << c.name << ": " << system.plain;
    EXPECT_EQ(WordBank.BankText, c.bytes) << c.name;
    EXPECT_EQ(WordBank.LastIndex, c.last_index) << c.name;
    for (const auto& [word, index] : c.finds) EXPECT_EQ(FindWord(word), index) << c.name << ": " << word;
    for (const auto& [r, secret] : c.draws) {
      // PickSecret takes one fraction per call, so each draw gets a queue of exactly one.
      device.fractions = {r};
      EXPECT_EQ(PickSecret(), secret) << c.name << ": r=" << r;
    }
    // A missing bank is the one case where loading changes the directory: it leaves an empty
    // regular file. In the others the entry must be the same as before.
    if (c.made == Made::kMissing) {
      struct stat info;
      ASSERT_EQ(lstat("WORDS.DAT", &info), 0) << "a missing bank is created";
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_size, 0);
    } else {
      EXPECT_EQ(Snapshot("WORDS.DAT"), before) << c.name;
    }
    const Text praise[6] = {"Genius", "Magnificent", "Impressive", "Splendid", "Great", "Phew"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Praise[i], praise[i]) << c.name;
  }
}

// `make` puts the entry in place, `text` and `place` are what the failure report shows, and
// `reason` is the line for the ordinary screen.
struct FailCase {
  const char* name;
  std::function<void()> make;
  const char* text;
  FailPlace place;
  std::string reason;
};

// ftruncate sets the size without writing data, so on a file system with sparse files even 4 GiB
// takes next to no disk space.
void MakeFile(off_t size) {
  const int fd = open("WORDS.DAT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

TEST_F(LoadTest, WhatIsNotARegularFileOfAFewKilobytesEndsTheGame) {
  const char* access = "Path/File access error";
  const char* too_long = "Illegal function call";
  // The sizes sit at the edges of integer widths. 65541 is 65536 + 5 and would look like 5 bytes,
  // a single word, if cut to 16 bits; 4 GiB and 5 bytes would do the same at 32 bits, and 2 GiB is
  // one more than a signed 32-bit number holds.
  const FailCase cases[] = {
      {"directory", [] { ASSERT_EQ(mkdir("WORDS.DAT", 0755), 0); }, access, BankFailPlace::kStat,
       "WORDS.DAT: Is a directory"},
      {"FIFO", [] { ASSERT_EQ(mkfifo("WORDS.DAT", 0644), 0); }, access, BankFailPlace::kStat,
       "WORDS.DAT: Is a FIFO, not a regular file"},
      {"device", [] { ASSERT_EQ(symlink("/dev/null", "WORDS.DAT"), 0); }, access, BankFailPlace::kStat,
       "WORDS.DAT: Is a device, not a regular file"},
      {"socket",
       [] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "WORDS.DAT");
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         // bind creates the directory entry, and it stays after the socket is closed. Opening such
         // an entry fails, hence the place kOpen and not kStat.
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       },
       access, BankFailPlace::kOpen, "WORDS.DAT: No such device or address"},
      {"link to itself", [] { ASSERT_EQ(symlink("WORDS.DAT", "WORDS.DAT"), 0); }, access, BankFailPlace::kOpen,
       std::string("WORDS.DAT: ") + std::strerror(ELOOP)},
      {"32768 bytes", [] { MakeFile(32768); }, too_long, BankFailPlace::kSize,
       "WORDS.DAT: File too large: 32768 bytes; a bank holds at most 32765"},
      {"65541 bytes", [] { MakeFile(65536 + 5); }, too_long, BankFailPlace::kSize,
       "WORDS.DAT: File too large: 65541 bytes; a bank holds at most 32765"},
      {"2 GiB, sparse", [] { MakeFile(off_t{1} << 31); }, too_long, BankFailPlace::kSize,
       "WORDS.DAT: File too large: 2147483648 bytes; a bank holds at most 32765"},
      {"4 GiB and 5 bytes, sparse", [] { MakeFile((off_t{1} << 32) + 5); }, too_long, BankFailPlace::kSize,
       "WORDS.DAT: File too large: 4294967301 bytes; a bank holds at most 32765"},
  };
  for (const FailCase& c : cases) {
#ifdef __EMSCRIPTEN__
    // Under node the file system is node's own: mkfifo makes a plain file,
    // there are no sockets, and no file of 2 GiB or more.
    const std::string_view name = c.name;
    if (name == "FIFO" || name == "socket" || name.find("GiB") != std::string_view::npos) {
      std::cout << "[  SKIPPED ] " << c.name << ": not under node's file system\n";
      continue;
    }
#endif
    // remove_all also takes away a directory, which unlink does not, and it removes a link without
    // touching its target, here /dev/null.
    std::filesystem::remove_all("WORDS.DAT");
    c.make();
    const long peak = PeakKilobytes();
    ExpectFailure(c.text, c.place, c.reason, c.name);
    // The growth stays under 16 MiB even for the 4 GiB file, so a file that is too large is
    // refused without being read into memory.
    EXPECT_LT(PeakKilobytes() - peak, 16 * 1024) << c.name << ": memory taken";
  }
}

// Opening a dangling link with the create flag would make its target, so the test also checks that
// target.dat did not appear.
TEST_F(LoadTest, ADanglingLinkEndsTheGameAndCreatesNothing) {
  ASSERT_EQ(symlink("target.dat", "WORDS.DAT"), 0);
  ExpectFailure("Path/File access error", BankFailPlace::kCreate,
                "WORDS.DAT: symbolic link to target.dat, which does not exist", "dangling link");
  EXPECT_EQ(Snapshot("target.dat"), "nothing");
}

TEST_F(LoadTest, AnUnreadableFileIsAnAccessError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteBank("ABACKABASE");
  ASSERT_EQ(chmod("WORDS.DAT", 0), 0);
  ExpectFailure("Path/File access error", BankFailPlace::kOpen, "WORDS.DAT: Permission denied", "unreadable");
}

TEST_F(LoadTest, AGoneCurrentDirectoryIsPathNotFound) {
  // An absolute path, because relative names lead nowhere once the current directory has been
  // removed.
  const std::string gone = dir + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  ExpectFailure("Path not found", BankFailPlace::kPath,
                "cannot create WORDS.DAT: the current folder no longer exists", "gone directory");
  // Back to the scratch directory first: the snapshot below uses a relative name and would say
  // "nothing" from inside the removed directory whatever was there.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(Snapshot("gone"), "nothing");
}

TEST_F(LoadTest, AFileHeldUnderALeaseIsPermissionDenied) {
  WriteBank("ABACKABASE");
  // Taken before the lease: reading the file would wait for the lease to end.
  const std::string before = Snapshot("WORDS.DAT");
  // The lease holder is told of the break by SIGIO, which would end the test.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGIO, &ignore, &old);
  // A write lease is granted only while no one else has the file open, so it is taken on a fresh
  // descriptor that stays open during the load.
  const int holder = open("WORDS.DAT", O_WRONLY);
  ASSERT_GE(holder, 0);
  if (fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
    close(holder);
    sigaction(SIGIO, &old, nullptr);
    GTEST_SKIP() << "no leases here: " << std::strerror(errno);
  }
  // Load is called directly, as ExpectFailure would take its second snapshot while the lease still
  // holds and wait on it.
  const Outcome outcome = Load();
  // The lease ends before SIGIO gets its old handling back, so no late signal can end the test,
  // and before the last snapshot reads the file.
  fcntl(holder, F_SETLEASE, F_UNLCK);
  close(holder);
  sigaction(SIGIO, &old, nullptr);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(system.plain, ReportOf("Permission denied", BankFailPlace::kOpen));
  EXPECT_EQ(FailureReason(), "WORDS.DAT: Resource temporarily unavailable");
  EXPECT_EQ(Snapshot("WORDS.DAT"), before);
}

TEST_F(LoadTest, NoDescriptorLeftIsTooManyFiles) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "node's file system has no descriptor limit to lower";
#endif
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  // open returns the lowest free number, which becomes the limit below. If it is 5, the numbers 0
  // to 4 are in use and a limit of 5 leaves none to open.
  const int lowest_free = open("/dev/null", O_RDONLY);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  // A failure with descriptors to spare first: the sanitizers' first check
  // of a virtual call needs one of its own.
  MakeFile(32768);
  ASSERT_TRUE(Load().ended);

  // Run with a bank and without one, as the missing file takes the way that creates it; nothing
  // may be created then.
  for (const bool present : {true, false}) {
    unlink("WORDS.DAT");
    if (present) WriteBank("ABACKABASE");
    const std::string before = Snapshot("WORDS.DAT");
    system.plain.clear();
    rlimit none = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    none.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const Outcome outcome = Load();
    // Restored before the checks, because the snapshot opens the file and needs a descriptor
    // itself.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(system.plain, ReportOf("Too many files", BankFailPlace::kOpen)) << "present " << present;
    EXPECT_EQ(FailureReason(), "WORDS.DAT: Too many open files") << "present " << present;
    EXPECT_EQ(Snapshot("WORDS.DAT"), before) << "present " << present;
  }
}

}  // namespace
