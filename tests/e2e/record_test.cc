// The player's record on the real game: the finished games kept in a home of
// the test's own, /stats showing their figures, games left unfinished adding
// nothing, two games at once, and a record that cannot be written leaving the
// game as it was.
#include <signal.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <linux/capability.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "e2e/checks.h"
#include "support/files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string& kStamp = kRecordLineStart;
// /stats's lines: how many, and where the last two are.
constexpr size_t kStatsLines = 22;
constexpr size_t kRecordFileLine = 20;
constexpr size_t kNotUnderstoodLine = 21;
const std::string kBankId = "[0-9a-f]{16}";

// /stats after two wins at try 2, a loss and a give-up, `bar` a bar's cell.
std::vector<std::string> FourGamesStats(const std::string& path, std::string_view bar) {
  return StatsWithoutDays({"Games played         4",
                           "Won                  2 (50%)",
                           "Won in hard mode     0",
                           "Current run of wins  0",
                           "Best run of wins     2",
                           ""},
                          {"Won at try 1  0",
                           "Won at try 2  " + Repeat(bar, 20) + " 2",
                           "Won at try 3  0",
                           "Won at try 4  0",
                           "Won at try 5  0",
                           "Won at try 6  0",
                           "Not won       " + Repeat(bar, 20) + " 2 (lost 1, given up 1)",
                           "",
                           "Record file: " + path,
                           "Lines not understood: 0"});
}

std::string Joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test's sessions share a home of its own, which outlives them.
class Record : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zenkapur-record-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(Folder(), fs::perms::owner_all, ignored);
    fs::remove_all(home_, ignored);
  }

  Options At(Options options) const {
    options.env["HOME"] = home_;
    return options;
  }
  std::string Folder() const { return home_ + "/.local/state/zenkapur"; }
  std::string File() const { return Folder() + "/record.txt"; }
  std::optional<std::string> Contents(const std::string& path = "") const {
    return FileBytes(path.empty() ? File() : path);
  }

  // What /stats prints, with `options` for where its output goes.
  std::string Stats(Options options = GameOptions({"/stats"})) const {
    Session s(At(options));
    if (!s.Start()) return "(did not start)";
    if (!s.WaitForExit()) return "(did not end)\n" + s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(TerminalGivenBack(s));
    return options.out == Stream::kTerminal ? s.Output() : s.StdoutBytes();
  }

  std::string home_;
};

// Answers Y at the play-again prompt and waits for the next game's board.
::testing::AssertionResult NextGame(Session& s) {
  s.Send("y");
  if (s.WaitForGone(kPlayAgain) && s.WaitForScreen("Guess 1/6")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no next game:\n" << s.ScreenText();
}

// On CarteBank: the first CARTE must miss, or these games are not the ones
// planned (the secret is CARTE once in 6553 games).
::testing::AssertionResult CarteMisses(Session& s, bool& carte_drawn) {
  if (auto guessed = Guess(s, 1, "carte"); !guessed) return guessed;
  carte_drawn = s.Find(kPlayAgain).has_value();
  if (carte_drawn) return ::testing::AssertionFailure() << "CARTE was the secret";
  return ::testing::AssertionSuccess();
}

// Two wins at try 2, a loss and a give-up at try 2, each end screen as the
// game without a record shows it; then N.
::testing::AssertionResult PlayFourGames(Session& s, bool& carte_drawn) {
  if (auto game = StartGame(s, CarteBank()); !game) return game;
  for (int won = 0; won < 2; ++won) {
    if (auto miss = CarteMisses(s, carte_drawn); !miss) return miss;
    if (auto win = Guess(s, 2, "crane"); !win) return win;
    if (auto end = ScreenIs(s, EndRows({"CARTE", "CRANE"}, 2, "  Magnificent! The word was CRANE"));
        !end)
      return end;
    if (auto next = NextGame(s); !next) return next;
  }
  if (auto miss = CarteMisses(s, carte_drawn); !miss) return miss;
  for (int r = 2; r <= 6; ++r)
    if (auto guessed = Guess(s, r, "carte"); !guessed) return guessed;
  if (auto end = ScreenIs(s, EndRows(std::vector<std::string>(6, "CARTE"), 6,
                                     "  The word was CRANE"));
      !end)
    return end;
  if (auto next = NextGame(s); !next) return next;
  if (auto miss = CarteMisses(s, carte_drawn); !miss) return miss;
  if (auto given = GiveUp(s, 2, "cr"); !given) return given;
  if (auto end = ScreenIs(s, EndRows({"CARTE", "CR"}, 2, "  The word was CRANE")); !end) return end;
  s.Send("n");
  if (!s.WaitForExit()) return ::testing::AssertionFailure() << "N did not end:\n" << s.ScreenText();
  return TerminalGivenBack(s);
}

TEST_F(Record, KeepsEveryFinishedGameAndStatsShowsTheirFigures) {
  for (int attempt = 1;; ++attempt) {
    Session s(At(GameOptions()));
    bool carte_drawn = false;
    const ::testing::AssertionResult played = PlayFourGames(s, carte_drawn);
    if (played) break;
    ASSERT_TRUE(carte_drawn && attempt < 3) << played.message();
    fs::remove_all(home_ + "/.local");
  }

  const std::optional<std::string> record = Contents();
  ASSERT_TRUE(record);
  const std::vector<std::string> lines = LinesOf(*record);
  ASSERT_EQ(lines.size(), 4u) << *record;
  const std::string wins = kStamp + "won CRANE CARTE,CRANE (" + kBankId + ")";
  const std::regex want[] = {std::regex(wins), std::regex(wins),
                             std::regex(kStamp + "lost CRANE CARTE" + Repeat(",CARTE", 5) + " (" + kBankId + ")"),
                             std::regex(kStamp + "gave-up CRANE CARTE (" + kBankId + ")")};
  std::set<std::string> banks;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, want[i])) << "line " << i + 1 << ": " << lines[i];
    banks.insert(match[1]);
  }
  EXPECT_EQ(banks.size(), 1u) << "one bank, one identity";
  EXPECT_EQ(record->back(), '\n');

  // On the terminal; on one whose character set has no blocks; redirected.
  EXPECT_EQ(Stats(), Joined(FourGamesStats(File(), "█"), "\r\n"));
  Options c_locale = GameOptions({" /STATS"});
  c_locale.env["LANG"] = "C";
  c_locale.env["LC_ALL"] = "C";
  EXPECT_EQ(Stats(c_locale), Joined(FourGamesStats(File(), "#"), "\r\n"));
  for (const Stream out : {Stream::kFile, Stream::kPipe}) {
    Options redirected = GameOptions({"/Stats"});
    redirected.out = out;
    EXPECT_EQ(Stats(redirected), Joined(FourGamesStats(File(), "#"), "\n"));
  }
  EXPECT_EQ(Contents(), record) << "showing the figures writes nothing";
}

// /stats with nothing kept yet: zeros, and why there are no figures.
TEST_F(Record, StatsBeforeAnyGame) {
  const std::vector<std::string> lines = LinesOf(Stats());
  ASSERT_EQ(lines.size(), kStatsLines);
  EXPECT_EQ(lines[0], "Games played         0\r");
  EXPECT_EQ(lines[kRecordFileLine], "Record file: " + File() + " (no game kept yet)\r");
  EXPECT_FALSE(fs::exists(home_ + "/.local")) << "showing the figures makes no folder";
}

struct EndCase {
  const char* name;
  std::function<void(Session&)> end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class Unfinished : public Record, public ::testing::WithParamInterface<EndCase> {};

// A finished game is kept; one left by Ctrl+C, a hangup or a signal is not.
TEST_P(Unfinished, AddsNothing) {
  Session s(At(GameOptions()));
  ASSERT_TRUE(StartGame(s, CarteBank()));
  ASSERT_TRUE(GiveUp(s, 1, "c"));
  ASSERT_TRUE(NextGame(s));
  s.Send("cr");
  ASSERT_TRUE(WaitForEntry(s, 1, "CR"));
  GetParam().end(s);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  const std::optional<std::string> record = Contents();
  ASSERT_TRUE(record);
  EXPECT_TRUE(std::regex_match(*record, std::regex(kStamp + "gave-up (CRANE|CARTE) - " + kBankId + "\n")))
      << *record;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Unfinished,
    ::testing::Values(EndCase{"CtrlC", [](Session& s) { s.Send(keys::kCtrlC); }},
                      EndCase{"Hangup", [](Session& s) { s.CloseTerminal(); }},
                      EndCase{"SIGTERM", [](Session& s) { s.Signal(SIGTERM); }},
                      EndCase{"SIGHUP", [](Session& s) { s.Signal(SIGHUP); }}),
    [](const auto& p) { return std::string(p.param.name); });

// Two games at once, each giving up three times: six whole lines, each
// appended as one, none mixed with another.
TEST_F(Record, TwoGamesAtOnceEachLandWhole) {
  Session a(At(GameOptions())), b(At(GameOptions()));
  ASSERT_TRUE(StartGame(a, CarteBank()));
  ASSERT_TRUE(StartGame(b, CarteBank()));
  for (int game = 1; game <= 3; ++game) {
    for (Session* s : {&a, &b}) {
      s->Send(keys::kEsc);
      ASSERT_TRUE(s->WaitForScreen(kGiveUp)) << s->ScreenText();
    }
    // Both ends come together.
    a.Send("y");
    b.Send("y");
    for (Session* s : {&a, &b}) {
      ASSERT_TRUE(s->WaitForScreen(kPlayAgain)) << s->ScreenText();
      if (game < 3) {
        ASSERT_TRUE(NextGame(*s));
      }
    }
  }
  for (Session* s : {&a, &b}) {
    s->Send("n");
    ASSERT_TRUE(s->WaitForExit());
  }
  const std::optional<std::string> record = Contents();
  ASSERT_TRUE(record);
  const std::vector<std::string> lines = LinesOf(*record);
  EXPECT_EQ(lines.size(), 6u) << *record;
  for (const std::string& line : lines)
    EXPECT_TRUE(std::regex_match(line, std::regex(kStamp + "gave-up (CRANE|CARTE) - " + kBankId)))
        << line;
}

// The game run by a user whom the folders' modes bind: root, as the tests
// may run, first gives up overriding them, for the game it starts.
Options BoundByModes(Options options) {
  const std::vector<std::string> args = [&] {
    std::vector<std::string> a{options.program};
    a.insert(a.end(), options.args.begin(), options.args.end());
    return a;
  }();
  options.body = [args](int report) {
    if (geteuid() == 0)
      for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) {
          const char why[] = "cannot drop";
          ssize_t ignored = write(report, why, sizeof why - 1);
          (void)ignored;
          _exit(3);
        }
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  };
  return options;
}

std::string InHome(std::string path, const std::string& home) {
  if (!path.empty() && path[0] == '~') path.replace(0, 1, home);
  return path;
}

struct BlockedCase {
  const char* name;
  // Puts what is in the way; `home` is the test's home. False: it cannot
  // be put here.
  std::function<bool(const std::string& home)> block;
  // Where the record is said to be ("~" the home, empty: nowhere), and why
  // no game was kept there.
  std::string file;
  std::string reason;
  // What /stats says of it, in the brackets after the path.
  std::string stats_note;
  std::map<std::string, std::optional<std::string>> env = {};
  std::string prepare = {};  // the shell's, before the game and /stats
  int64_t played = 0;        // the games /stats counts
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

// Puts a file of `lines` whole lines at `path`, its folders made first.
void RecordOf(const std::string& path, int lines) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < lines; ++i)
    out << "1 2026-12-30T14:05:09+01:00 gave-up CRANE - 8c6e2a1f0b3d9e47\n";
}

class CannotBeWritten : public Record, public ::testing::WithParamInterface<BlockedCase> {
 protected:
  void TearDown() override {
    // Where a case mounted a small disk of its own.
    umount((home_ + "/.local/state").c_str());
    Record::TearDown();
  }
};

// The state folder a disk of 64 KiB, full but for the last 20 bytes of the
// record's last page.
bool FullDisk(const std::string& home) {
  const std::string state = home + "/.local/state";
  if (mount("tmpfs", state.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
  const std::string line = "1 2026-12-30T14:05:09+01:00 gave-up CRANE - 8c6e2a1f0b3d9e47\n";
  fs::create_directory(state + "/zenkapur");
  {
    std::ofstream out(state + "/zenkapur/record.txt", std::ios::binary);
    for (size_t size = 0; size + line.size() <= 4096 - 20; size += line.size()) out << line;
    out << std::string(4096 - 20 - (4096 - 20) / line.size() * line.size(), '\n');
  }
  const int fd = open((state + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::string page(4096, 'x');
  while (write(fd, page.data(), page.size()) > 0) {
  }
  while (write(fd, "x", 1) > 0) {
  }
  close(fd);
  return true;
}

// The state folder a disk with no inode left.
bool NoInodeLeft(const std::string& home) {
  const std::string state = home + "/.local/state";
  if (mount("tmpfs", state.c_str(), "tmpfs", 0, "size=64k,nr_inodes=4") != 0) return false;
  for (int i = 0;; ++i) {
    const int fd = open((state + "/filler" + std::to_string(i)).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == ENOSPC;
    close(fd);
  }
}

// A record, or the folder that holds it, given to another user (nobody)
// and open to all: only root can put it there.
bool OthersRecord(const std::string& home, bool folder) {
  const std::string zenkapur = home + "/.local/state/zenkapur";
  RecordOf(zenkapur + "/record.txt", 3);
  const std::string path = folder ? zenkapur : zenkapur + "/record.txt";
  return geteuid() == 0 && chmod(path.c_str(), folder ? 0777 : 0666) == 0 &&
         chown(path.c_str(), 65534, 65534) == 0;
}

// The game plays on as if there were no record: the end screen, the next
// game, the end by N, each within the usual waits; nothing in the way is
// changed or written through. Once the terminal is the shell's again, one
// line says how many games were not kept, where and why, and /stats says
// that the record cannot be written, or why it is neither read nor written.
TEST_P(CannotBeWritten, TheGamePlaysAsBeforeAndTheEndSaysWhy) {
  const BlockedCase& c = GetParam();
  const std::string state = home_ + "/.local/state";
  fs::create_directories(state);
  if (!c.block(home_)) GTEST_SKIP() << "cannot be put in the way here";
  // Each name under the home, its kind, and a file's bytes.
  const auto before = [&] {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(home_)) {
      const fs::file_type type = fs::symlink_status(entry.path()).type();
      listing += entry.path().string() + " " + std::to_string(static_cast<int>(type)) + " " +
                 (type == fs::file_type::regular ? Contents(entry.path()).value_or("?") : "") +
                 "\n";
    }
    return listing;
  };
  const std::string was = before();

  const auto as_player = [&](Options options) {
    options = At(options);
    for (const auto& [name, value] : c.env)
      options.env[name] = value ? std::optional<std::string>(InHome(*value, home_)) : std::nullopt;
    if (!c.prepare.empty()) options.After(c.prepare);
    return BoundByModes(options);
  };
  // Wide enough for the line at the end to stand on one row.
  Session s(as_player(GameOptions({}, 25, 200)));
  const ::testing::AssertionResult started = StartGame(s, CarteBank());
  if (!started && s.Reported() == "cannot drop")
    GTEST_SKIP() << "root could not give up its override";
  ASSERT_TRUE(started);
  ASSERT_TRUE(GiveUp(s, 1, "cra"));
  EXPECT_TRUE(std::regex_match(s.GameRow(23), std::regex("  The word was (CRANE|CARTE) {20}")))
      << s.ScreenText();
  EXPECT_EQ(s.GameRow(24), Padded(std::string(kPlayAgain), 40));
  EXPECT_EQ(RowLetters(s, 1), "CRA  ");
  ASSERT_TRUE(NextGame(s));
  EXPECT_TRUE(ScreenIs(s, BoardRows({}, 1)));
  ASSERT_TRUE(GiveUp(s, 1, "c"));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_EQ(before(), was) << "something in the way was changed";

  const std::string file = InHome(c.file, home_);
  const std::string said =
      "zenkapur: 2 games not kept" + (file.empty() ? "" : " in " + file) + ": " + c.reason;
  EXPECT_TRUE(s.Find(said)) << s.ScreenText();
  // Once, and only after the game's screen was given up.
  const std::string& output = s.Output();
  const size_t at = output.find(said);
  EXPECT_EQ(output.find(said, at + 1), std::string::npos) << "said more than once";
  EXPECT_EQ(output.find("not kept"), output.find("not kept", at)) << "said before";
  EXPECT_NE(output.rfind("\x1b[?1049l", at), std::string::npos) << "said on the game's screen";

  Session stats(as_player(GameOptions({"/stats"}, 25, 200)));
  ASSERT_TRUE(stats.Start());
  ASSERT_TRUE(stats.WaitForExit());
  EXPECT_EQ(stats.ExitCode(), 0);
  const std::vector<std::string> lines = LinesOf(stats.Output());
  ASSERT_EQ(lines.size(), kStatsLines) << stats.Output();
  EXPECT_EQ(lines[0], "Games played         " + std::to_string(c.played) + "\r");
  EXPECT_EQ(lines[kRecordFileLine],
            "Record file: " + (file.empty() ? "none" : file) + " (" + c.stats_note + ")\r");
  EXPECT_EQ(before(), was) << "/stats changed something";
}

const std::string kRecord = "~/.local/state/zenkapur/record.txt";
const std::string kKernels = "the folder is on a file system of the kernel's, which keeps no files";

// A FIFO, a link, a folder in the record's place and not a file.
bool Put(const std::string& path, std::function<bool(const std::string&)> make) {
  fs::create_directories(fs::path(path).parent_path());
  return make(path);
}

INSTANTIATE_TEST_SUITE_P(
    InTheWay, CannotBeWritten,
    ::testing::Values(
        BlockedCase{"ReadOnlyFolder",
                    [](const std::string& home) {
                      fs::create_directory(home + "/.local/state/zenkapur");
                      return chmod((home + "/.local/state/zenkapur").c_str(), 0500) == 0;
                    },
                    kRecord, "Permission denied", "cannot be written: Permission denied"},
        BlockedCase{"ReadOnlyRecord",
                    [](const std::string& home) {
                      RecordOf(home + "/.local/state/zenkapur/record.txt", 3);
                      return chmod((home + "/.local/state/zenkapur/record.txt").c_str(), 0400) == 0;
                    },
                    kRecord, "Permission denied", "cannot be written: Permission denied", {}, {}, 3},
        BlockedCase{"UnwritableStateFolder",
                    [](const std::string& home) {
                      return chmod((home + "/.local/state").c_str(), 0500) == 0;
                    },
                    kRecord, "Permission denied", "cannot be written: Permission denied"},
        BlockedCase{"StateHomeIsAFile",
                    [](const std::string& home) {
                      std::ofstream(home + "/afile") << "a file\n";
                      return true;
                    },
                    "~/afile/zenkapur/record.txt", "Not a directory",
                    "not read or written: Not a directory", {{"XDG_STATE_HOME", "~/afile"}}},
        BlockedCase{"FileSizeLimit",
                    [](const std::string& home) {
                      RecordOf(home + "/.local/state/zenkapur/record.txt", 10);
                      return true;
                    },
                    kRecord, "File too large", "cannot be written: File too large", {},
                    "ulimit -f 1", 10},
        BlockedCase{"FullDisk", FullDisk, kRecord, "No space left on device",
                    "cannot be written: No space left on device", {}, {}, 66},
        BlockedCase{"NoInodeLeft", NoInodeLeft, kRecord, "No space left on device",
                    "cannot be written: No space left on device"},
        BlockedCase{"KernelsFolder",
                    [](const std::string&) { return fs::exists("/sys/kernel"); },
                    "/sys/kernel/zenkapur/record.txt", kKernels, "cannot be written: " + kKernels,
                    {{"XDG_STATE_HOME", "/sys/kernel"}}},
        BlockedCase{"ProcessFolder", [](const std::string&) { return fs::exists("/proc/self"); },
                    "/proc/self/zenkapur/record.txt", kKernels, "cannot be written: " + kKernels,
                    {{"XDG_STATE_HOME", "/proc/self"}}},
        BlockedCase{"AnotherUsersRecord",
                    [](const std::string& home) { return OthersRecord(home, false); }, kRecord,
                    "record.txt is owned by another user, so it is not the player's own",
                    "not read or written: record.txt is owned by another user, so it is not the "
                    "player's own"},
        BlockedCase{"AnotherUsersFolder",
                    [](const std::string& home) { return OthersRecord(home, true); }, kRecord,
                    "zenkapur is owned by another user, so it is not the player's own",
                    "not read or written: zenkapur is owned by another user, so it is not the "
                    "player's own"},
        BlockedCase{"Fifo",
                    [](const std::string& home) {
                      return Put(home + "/.local/state/zenkapur/record.txt",
                                 [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; });
                    },
                    kRecord, "record.txt is not a regular file",
                    "not read or written: record.txt is not a regular file"},
        BlockedCase{"Device",
                    [](const std::string& home) {
                      return Put(home + "/.local/state/zenkapur/record.txt", [](const std::string& p) {
                        return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                      });
                    },
                    kRecord, "record.txt is not a regular file",
                    "not read or written: record.txt is not a regular file"},
        BlockedCase{"FolderInTheFile'sPlace",
                    [](const std::string& home) {
                      return fs::create_directories(home + "/.local/state/zenkapur/record.txt");
                    },
                    kRecord, "record.txt is not a regular file",
                    "not read or written: record.txt is not a regular file"},
        BlockedCase{"LinkToAFile",
                    [](const std::string& home) {
                      fs::create_directory(home + "/.local/state/zenkapur");
                      std::ofstream(home + "/elsewhere") << "not the record\n";
                      fs::create_symlink(home + "/elsewhere",
                                         home + "/.local/state/zenkapur/record.txt");
                      return true;
                    },
                    kRecord, "record.txt is a symbolic link",
                    "not read or written: record.txt is a symbolic link"},
        BlockedCase{"FolderALink",
                    [](const std::string& home) {
                      RecordOf(home + "/victim/record.txt", 2);
                      fs::create_directory_symlink(home + "/victim", home + "/.local/state/zenkapur");
                      return true;
                    },
                    kRecord, "zenkapur is a symbolic link",
                    "not read or written: zenkapur is a symbolic link"},
        BlockedCase{"HardLink",
                    [](const std::string& home) {
                      std::ofstream(home + "/victim.conf") << "setting=1\n";
                      fs::create_directories(home + "/.local/state/zenkapur");
                      fs::create_hard_link(home + "/victim.conf",
                                           home + "/.local/state/zenkapur/record.txt");
                      return true;
                    },
                    kRecord, "record.txt has 2 hard links, so it is not the player's own",
                    "not read or written: record.txt has 2 hard links, so it is not the player's own"},
        BlockedCase{"FileInTheFolder'sPlace",
                    [](const std::string& home) {
                      std::ofstream(home + "/.local/state/zenkapur") << "a file\n";
                      return true;
                    },
                    kRecord, "zenkapur is not a folder", "not read or written: zenkapur is not a folder"},
        BlockedCase{"NoHome", [](const std::string&) { return true; }, "",
                    "HOME is not set to an absolute path", "HOME is not set to an absolute path",
                    {{"HOME", std::nullopt}}}),
    [](const auto& p) {
      std::string name = p.param.name;
      name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
      return name;
    });

// The word of the day that the record cannot keep: the line at the end says
// that it can be played again, and it can.
TEST_F(Record, ADayNotKeptCanBePlayedAgain) {
  std::ofstream(home_ + "/afile") << "a file\n";
  Options options = At(GameOptions({"/daily"}, 25, 200));
  options.env["XDG_STATE_HOME"] = home_ + "/afile";
  for (int again = 0; again < 2; ++again) {
    Session s(options);
    ASSERT_TRUE(StartGame(s, CarteBank()));
    ASSERT_TRUE(GiveUpAndEnd(s));
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(s.Find("zenkapur: 1 game not kept in " + home_ +
                       "/afile/zenkapur/record.txt: Not a directory; today's word is not kept "
                       "and can be played again"))
        << s.ScreenText();
  }
}

// A record that takes writes but gives no reads, its last line torn: the
// next game's line still stands alone, so both it and the lines before count.
TEST_F(Record, AWriteOnlyRecordsTornLineSwallowsNoGame) {
  RecordOf(File(), 2);
  {
    std::ofstream out(File(), std::ios::binary | std::ios::app);
    out << "1 torn";
  }
  chmod(File().c_str(), 0200);
  Session s(At(BoundByModes(GameOptions())));
  const ::testing::AssertionResult started = StartGame(s, CarteBank());
  if (!started && s.Reported() == "cannot drop") GTEST_SKIP() << "root could not give up its override";
  ASSERT_TRUE(started);
  ASSERT_TRUE(GiveUpAndEnd(s));
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_FALSE(s.Find("not kept")) << s.ScreenText();
  chmod(File().c_str(), 0600);
  const std::optional<std::string> record = Contents();
  ASSERT_TRUE(record);
  const std::vector<std::string> lines = LinesOf(*record);
  ASSERT_EQ(lines.size(), 4u) << *record;
  EXPECT_EQ(lines[2], "1 torn");
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(kStamp + "gave-up (CRANE|CARTE) - " + kBankId)))
      << lines[3];
  const std::vector<std::string> stats = LinesOf(Stats());
  ASSERT_EQ(stats.size(), kStatsLines);
  EXPECT_EQ(stats[0], "Games played         3\r");
  EXPECT_EQ(stats[kNotUnderstoodLine], "Lines not understood: 1\r");
}

// Past 16 MiB only the last are read; a line that starts right where they
// start, after a line end, is read with them.
TEST_F(Record, StatsReadsTheWindowsFirstLineWhole) {
  const std::string line = "1 2026-12-30T14:05:09+01:00 won CRANE CARTE,CRANE 8c6e2a1f0b3d9e47\n";
  const int64_t window = 16 << 20;
  const int64_t lines = window / static_cast<int64_t>(line.size());
  fs::create_directories(Folder());
  {
    std::ofstream out(File(), std::ios::binary);
    out << "1 2026-12-30T14:05:09+01:00 gave-up CRANE - 8c6e2a1f0b3d9e47\n" << line
        << std::string(static_cast<size_t>(window - lines * static_cast<int64_t>(line.size())), '\n');
    for (int64_t i = 1; i < lines; ++i) out << line;
  }
  const std::vector<std::string> stats = LinesOf(Stats());
  ASSERT_EQ(stats.size(), kStatsLines);
  EXPECT_EQ(stats[0], "Games played         " + std::to_string(lines) + "\r");
  EXPECT_EQ(stats[3], "Current run of wins  " + std::to_string(lines) + "\r");
  EXPECT_EQ(stats[kRecordFileLine], "Record file: " + File() + " (only its last 16 MiB read)\r");
}

// A zone whose offset has seconds: written with them, and read back.
TEST_F(Record, AnOffsetWithSecondsIsKeptWhole) {
  Options options = At(GameOptions());
  options.env["TZ"] = "XXX+0:44:30";
  Session s(options);
  ASSERT_TRUE(StartGame(s, CarteBank()));
  ASSERT_TRUE(GiveUpAndEnd(s));
  const std::optional<std::string> record = Contents();
  ASSERT_TRUE(record);
  EXPECT_TRUE(std::regex_match(*record, std::regex("1 \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d-00:44:30 "
                                                   "gave-up (CRANE|CARTE) - " + kBankId + "\n")))
      << *record;
  Options stats = GameOptions({"/stats"});
  stats.env["TZ"] = "XXX+0:44:30";
  const std::vector<std::string> lines = LinesOf(Stats(stats));
  ASSERT_EQ(lines.size(), kStatsLines);
  EXPECT_EQ(lines[0], "Games played         1\r");
  EXPECT_EQ(lines[kNotUnderstoodLine], "Lines not understood: 0\r");
}

struct PathCase {
  const char* name;
  std::string folder;  // under the test's home: the state folder
  std::string locale;
  std::string shown;  // how the path shows after the home
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class ShownPath : public Record, public ::testing::WithParamInterface<PathCase> {};

// On a terminal the path is in the locale's own characters where it has
// them; only what it cannot show is escaped.
TEST_P(ShownPath, InTheLocalesCharacters) {
  const PathCase& c = GetParam();
  Options options = GameOptions({"/stats"});
  options.env["XDG_STATE_HOME"] = home_ + "/" + c.folder;
  options.env["LANG"] = c.locale;
  options.env["LC_ALL"] = c.locale;
  const std::vector<std::string> lines = LinesOf(Stats(options));
  ASSERT_EQ(lines.size(), kStatsLines);
  EXPECT_EQ(lines[kRecordFileLine],
            "Record file: " + home_ + "/" + c.shown + "/zenkapur/record.txt (no game kept yet)\r");

  // The line that says a game was not kept shows the path the same way.
  std::ofstream(home_ + "/" + c.folder) << "a file\n";
  Options game = At(GameOptions({}, 25, 200));
  game.env = options.env;
  game.env["HOME"] = home_;
  Session s(game);
  ASSERT_TRUE(StartGame(s, CarteBank()));
  ASSERT_TRUE(GiveUpAndEnd(s));
  const std::string said =
      "zenkapur: 1 game not kept in " + home_ + "/" + c.shown + "/zenkapur/record.txt: Not a directory\r\n";
  EXPECT_NE(s.Output().find(said), std::string::npos) << s.Output();
  if (c.shown != c.folder) {
    EXPECT_EQ(s.Output().find(c.folder + "/zenkapur"), std::string::npos) << "written as it is";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ShownPath,
    ::testing::Values(PathCase{"Cyrillic", "home-иван", "C.UTF-8", "home-иван"},
                      PathCase{"CyrillicInTheCLocale", "home-иван", "C",
                               "home-\\xD0\\xB8\\xD0\\xB2\\xD0\\xB0\\xD0\\xBD"},
                      PathCase{"NotUtf8", "home-\xff", "C.UTF-8", "home-\\xFF"},
                      PathCase{"AControlCharacter", "home-\x1b[31m", "C.UTF-8", "home-\\x1B[31m"}),
    [](const auto& p) { return std::string(p.param.name); });

// The root as the state folder: one slash.
TEST_F(Record, StatsNamesTheRecordUnderTheRootWithOneSlash) {
  Options options = GameOptions({"/stats"});
  options.env["XDG_STATE_HOME"] = "/";
  const std::vector<std::string> lines = LinesOf(Stats(options));
  ASSERT_EQ(lines.size(), kStatsLines);
  // Root, who owns the root, could keep games there; another player not.
  EXPECT_EQ(lines[kRecordFileLine], "Record file: /zenkapur/record.txt (" +
                           std::string(geteuid() == 0 ? "no game kept yet"
                                                      : "cannot be written: Permission denied") +
                           ")\r");
}

struct PlaceCase {
  const char* name;
  std::optional<std::string> xdg_state_home;  // "~" stands for the home
  std::string file;                           // where the record is, "~" the same
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Place : public Record, public ::testing::WithParamInterface<PlaceCase> {};

// An absolute XDG_STATE_HOME holds the record; any other leaves the default.
TEST_P(Place, FollowsXdgStateHome) {
  const PlaceCase& c = GetParam();
  Options options = At(GameOptions());
  if (c.xdg_state_home) options.env["XDG_STATE_HOME"] = InHome(*c.xdg_state_home, home_);
  Session s(options);
  ASSERT_TRUE(StartGame(s, CarteBank()));
  ASSERT_TRUE(GiveUpAndEnd(s));

  const std::string file = InHome(c.file, home_);
  const std::optional<std::string> record = Contents(file);
  ASSERT_TRUE(record) << "no record at " << file;
  EXPECT_EQ(LinesOf(*record).size(), 1u);
  size_t records = 0;
  for (const auto& entry : fs::recursive_directory_iterator(home_))
    records += entry.path().filename() == "record.txt";
  EXPECT_EQ(records, 1u) << "one record, at " << file;

  Options stats = GameOptions({"/stats"});
  stats.env = options.env;
  const std::vector<std::string> lines = LinesOf(Stats(stats));
  ASSERT_EQ(lines.size(), kStatsLines);
  EXPECT_EQ(lines[0], "Games played         1\r");
  EXPECT_EQ(lines[kRecordFileLine], "Record file: " + file + "\r");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Place,
    ::testing::Values(PlaceCase{"Unset", std::nullopt, "~/.local/state/zenkapur/record.txt"},
                      PlaceCase{"Absolute", "~/xdg/state", "~/xdg/state/zenkapur/record.txt"},
                      PlaceCase{"TrailingSlash", "~/xdg/", "~/xdg/zenkapur/record.txt"},
                      PlaceCase{"Relative", "xdg/state", "~/.local/state/zenkapur/record.txt"},
                      PlaceCase{"Empty", "", "~/.local/state/zenkapur/record.txt"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
