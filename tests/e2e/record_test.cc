// The player's record on the real game: the finished games kept in a home of
// the test's own, /stats showing their figures, games left unfinished adding
// nothing, two games at once, and a record that cannot be written leaving the
// game as it was.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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
const std::string kBankId = "[0-9a-f]{16}";

// /stats after two wins at try 2, a loss and a give-up, `bar` a bar's cell.
std::vector<std::string> FourGamesStats(const std::string& path, std::string_view bar) {
  return StatsWithoutDays({"Games played         4",
                           "Won                  2 (50%)",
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

// Gives up at the row in play, `typed` there and not entered.
::testing::AssertionResult GiveUp(Session& s, int row, const std::string& typed) {
  s.Send(typed);
  if (auto entry = WaitForEntry(s, row, Upper(typed)); !entry) return entry;
  s.Send(keys::kEsc);
  if (!s.WaitForScreen(kGiveUp)) return ::testing::AssertionFailure() << s.ScreenText();
  s.Send("y");
  if (s.WaitForScreen(kPlayAgain)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no end after giving up:\n" << s.ScreenText();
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
    EXPECT_EQ(Stats(redirected), Joined(FourGamesStats(File(), "#"), "\r\n"));
  }
  EXPECT_EQ(Contents(), record) << "showing the figures writes nothing";
}

// /stats with nothing kept yet: zeros, and why there are no figures.
TEST_F(Record, StatsBeforeAnyGame) {
  const std::vector<std::string> lines = LinesOf(Stats());
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "Games played         0\r");
  EXPECT_EQ(lines[19], "Record file: " + File() + " (no game kept yet)\r");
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

struct BlockedCase {
  const char* name;
  // Puts what is in the way; `home` is the test's home.
  std::function<void(const std::string& home)> block;
  std::map<std::string, std::optional<std::string>> env = {};
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

class CannotBeWritten : public Record, public ::testing::WithParamInterface<BlockedCase> {};

// The game plays on as if there were no record: the end screen, the next
// game, the end by N, each within the usual waits; nothing in the way is
// changed or written through.
TEST_P(CannotBeWritten, TheGamePlaysAsBefore) {
  const BlockedCase& c = GetParam();
  const std::string state = home_ + "/.local/state";
  fs::create_directories(state);
  c.block(home_);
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

  Options options = At(BoundByModes(GameOptions()));
  for (const auto& [name, value] : c.env) options.env[name] = value;
  Session s(options);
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
}

INSTANTIATE_TEST_SUITE_P(
    InTheWay, CannotBeWritten,
    ::testing::Values(
        BlockedCase{"ReadOnlyFolder",
                    [](const std::string& home) {
                      fs::create_directory(home + "/.local/state/zenkapur");
                      chmod((home + "/.local/state/zenkapur").c_str(), 0500);
                    }},
        BlockedCase{"Fifo",
                    [](const std::string& home) {
                      fs::create_directory(home + "/.local/state/zenkapur");
                      mkfifo((home + "/.local/state/zenkapur/record.txt").c_str(), 0600);
                    }},
        BlockedCase{"LinkToAFile",
                    [](const std::string& home) {
                      fs::create_directory(home + "/.local/state/zenkapur");
                      std::ofstream(home + "/elsewhere") << "not the record\n";
                      fs::create_symlink(home + "/elsewhere",
                                         home + "/.local/state/zenkapur/record.txt");
                    }},
        BlockedCase{"FileInTheFolder'sPlace",
                    [](const std::string& home) {
                      std::ofstream(home + "/.local/state/zenkapur") << "a file\n";
                    }},
        BlockedCase{"NoHome", [](const std::string&) {}, {{"HOME", std::nullopt}}}),
    [](const auto& p) {
      std::string name = p.param.name;
      name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
      return name;
    });

struct PlaceCase {
  const char* name;
  std::optional<std::string> xdg_state_home;  // "~" stands for the home
  std::string file;                           // where the record is, "~" the same
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Place : public Record, public ::testing::WithParamInterface<PlaceCase> {};

std::string InHome(std::string path, const std::string& home) {
  if (!path.empty() && path[0] == '~') path.replace(0, 1, home);
  return path;
}

// An absolute XDG_STATE_HOME holds the record; any other leaves the default.
TEST_P(Place, FollowsXdgStateHome) {
  const PlaceCase& c = GetParam();
  Options options = At(GameOptions());
  if (c.xdg_state_home) options.env["XDG_STATE_HOME"] = InHome(*c.xdg_state_home, home_);
  Session s(options);
  ASSERT_TRUE(StartGame(s, CarteBank()));
  ASSERT_TRUE(GiveUp(s, 1, "c"));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit());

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
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "Games played         1\r");
  EXPECT_EQ(lines[19], "Record file: " + file + "\r");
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
