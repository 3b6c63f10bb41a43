// zenkapur-bench: what a player feels of the game (start-up, waiting for a
// key, typing, a whole game, memory, keeping the record), measured on a pseudo-terminal beside a
// minimal ncursesw program, zenkapur-bench-reference, in the same run.
//
// It prints figures and whether each meets its target; it exits non-zero
// only when it could not run, never because of a figure.
#include <signal.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "daily/daily.h"
#include "record/record.h"
#include "system/posix/posix_system.h"
#include "support/key_texts.h"
#include "support/pty/pty_session.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = PtyClock;
using Session = PtySession;

// Waits are for a screen to show, never for speed: far past any figure.
constexpr milliseconds kLimit = seconds(10);
// A burst of output has ended after this much silence.
constexpr milliseconds kQuiet = milliseconds(100);
// After a key shows: long enough for the rest of its update to arrive.
constexpr milliseconds kSettle = milliseconds(20);
// After a key that changes the whole screen: long enough that a part drawn
// late (after a wait of the game's) is counted too.
constexpr milliseconds kLongSettle = milliseconds(250);
constexpr milliseconds kWaitSpan = seconds(5);
constexpr int kTypedLetters = 50;
// /stats is timed on a record of this many games: ten a day for 27 years.
constexpr int kStatsGames = 100000;

// Both programs centre a 40 x 25 area on the 80 x 25 terminal.
constexpr int kLeft = (80 - 40) / 2;

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The bench could not run: a program did not start, or did not show what it
// should within a generous time.
struct BenchError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool RowHas(const Session& s, int row, std::string_view text) {
  return s.RowText(row).find(text) != std::string::npos;
}

// Waits at most `limit` for `done`, tried after every read; names `what`
// when it did not come.
void WaitFor(Session& s, const std::function<bool()>& done, milliseconds limit, const char* what) {
  if (s.WaitUntil([&] { return done() || s.Exited(); }, limit) && done()) return;
  throw BenchError(std::string(s.Exited() ? "ended before its " : "no ") + what +
                   "; the screen:\n" + s.ScreenText());
}

void WaitQuiet(Session& s, milliseconds quiet, milliseconds limit) {
  if (!s.WaitQuiet(quiet, limit)) throw BenchError("output never stopped");
}

struct ProcessCounters {
  double cpu_ms = 0;    // user plus system time
  int64_t wakeups = 0;  // voluntary plus involuntary context switches
  int64_t peak_kb = 0;  // VmHWM, the peak resident size
};

// From /proc; only while the child runs.
ProcessCounters Counters(const Session& s) {
  ProcessCounters counters;
  counters.wakeups = ContextSwitches(s.Pid()).value_or(0);
  counters.peak_kb = ProcStatusField(s.Pid(), "VmHWM").value_or(0);
  counters.cpu_ms = s.CpuSeconds() * 1e3;
  return counters;
}

// Waits for the child to end, reading its last output; its exit status, or
// -1 when it did not end in time or died by a signal.
int Finish(Session& s, milliseconds limit) {
  if (!s.WaitForExit(limit)) return -1;
  return s.ExitCode().value_or(-1);
}

// A session in the scratch folder, where the bank is.
PtyOptions In(const std::string& path, const std::string& dir) {
  PtyOptions options;
  options.program = path;
  options.dir = dir;
  return options;
}

// What the bench knows of a program's screens.
struct Program {
  std::string name;
  std::string path;
  std::function<bool(const Session&)> opening;  // the whole opening screen shows
  std::string to_entry;                         // keys from there to typing
  std::function<bool(const Session&)> at_entry;
  int echo_row = 0;  // where the first typed letter shows
  int echo_col = 0;
};

// Terminal position of tile k (1-5) of try r (1-6) of the game's board.
int TileRow(int r) { return 3 * r + 2; }
int TileCol(int k) { return kLeft + 3 * k + 1; }

Program Game(const std::string& path) {
  Program p;
  p.name = "game";
  p.path = path;
  // The help box's bottom edge is the last row of the opening screen drawn.
  p.opening = [](const Session& s) {
    return RowHas(s, 1, "ZEN-KAP-UR") && RowHas(s, 21, "╘════════════════════════════════════╛");
  };
  p.to_entry = " ";
  p.at_entry = [](const Session& s) {
    return !RowHas(s, 3, "Guess the ZenKAPur") && RowHas(s, 20, "Guess 1/6");
  };
  p.echo_row = TileRow(1);
  p.echo_col = TileCol(1);
  return p;
}

Program Reference(const std::string& path) {
  Program p;
  p.name = "reference";
  p.path = path;
  p.opening = [](const Session& s) {
    return RowHas(s, 1, "REFERENCE") && RowHas(s, 23, "Ctrl+C ends");
  };
  p.at_entry = p.opening;
  p.echo_row = TileRow(1);
  p.echo_col = TileCol(1);
  return p;
}

struct Figures {
  std::vector<double> startup_ms, opening_bytes;
  std::vector<double> wait_cpu_pct, wait_wakeups, wait_bytes;
  std::vector<double> key_ms, key_bytes, erase_ms, erase_bytes;
  std::vector<double> peak_mib;
  std::vector<double> game_bytes, game_cpu_ms, game_peak_mib;
  std::vector<double> help_close_ms, enter_ms;
  // Waiting for 5 s at each of the game's waiting places, in the order of
  // kPlaces: % of a core and wake-ups a second.
  std::vector<std::vector<double>> place_cpu_pct, place_wakeups;
  std::vector<double> flash_ms;
  // The player's record: Enter on the sixth try to the end screen, with and
  // without the record kept; the append, its fsync, and /stats in-process.
  std::vector<double> end_kept_ms, end_unkept_ms, append_us, settle_ms, stats_ms;
  std::string record_fs;
  // The word of the day: one day's word, of the bench's bank and of a bank
  // of 6553 words, the largest.
  std::vector<double> day_word_us, day_word_largest_us;
  size_t day_words = 0;
  std::string first_key_output, first_erase_output;
  std::vector<std::string> notes;
  // Against the floor: the first screen after a pause and on a loaded
  // machine, the processor a typed key costs (schedstat), the resident
  // memory while waiting, and the system calls (strace).
  std::vector<double> quiet_startup_ms, loaded_startup_ms, key_cpu_us, rss_kib;
  std::vector<double> calls_to_frame, calls_per_key;
};

void Open(const Program& p, Session& s) {
  if (!s.Start()) throw BenchError(s.Error());
  WaitFor(s, [&] { return p.opening(s); }, kLimit, "opening screen");
  WaitQuiet(s, kQuiet, kLimit);
}

void ToEntry(const Program& p, Session& s) {
  if (!p.to_entry.empty()) {
    s.Send(p.to_entry);
    WaitFor(s, [&] { return p.at_entry(s); }, kLimit, "guess entry");
  }
  WaitQuiet(s, kLongSettle, kLimit);
}

void End(const Program& p, Session& s, std::string_view keys, Figures& f) {
  s.Send(keys);
  const int status = Finish(s, seconds(5));
  if (status != 0)
    f.notes.push_back(p.name + ": ended with status " + std::to_string(status) + " (0 expected)");
}

double Mib(int64_t kb) { return static_cast<double>(kb) / 1024.0; }

// The nanoseconds the process has run on a processor, from the scheduler.
std::optional<double> RunTimeNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (!(in >> ns)) return std::nullopt;
  return ns;
}

void RunStartup(const Program& p, const std::string& dir, Figures& f,
                std::vector<double> Figures::*into = &Figures::startup_ms) {
  Session s(In(p.path, dir));
  Open(p, s);
  (f.*into).push_back(Milliseconds(s.LastOutput() - s.Started()));
  f.opening_bytes.push_back(static_cast<double>(s.Output().size()));
  ToEntry(p, s);
  End(p, s, keys::kCtrlC, f);
}

// Types `key` and waits for the echo cell to show `shown`; the time from the
// write to the read that brought it, and every byte of the update.
void TypeKey(Session& s, const Program& p, std::string_view key, const std::string& shown,
             std::vector<double>& ms, std::vector<double>& bytes, std::string* sample) {
  const size_t before = s.Output().size();
  const Clock::time_point sent = s.Send(key);
  WaitFor(s, [&] { return s.Cell(p.echo_row, p.echo_col).ch == shown; }, kLimit, "echo of a key");
  ms.push_back(Milliseconds(s.LastOutput() - sent));
  WaitQuiet(s, kSettle, kLimit);
  bytes.push_back(static_cast<double>(s.Output().size() - before));
  if (sample && sample->empty()) *sample = s.Output().substr(before);
}

// `count` letters typed, each erased again at once: a to z, over again.
void TypeLetters(Session& s, const Program& p, int count, std::vector<double>& key_ms,
                 std::vector<double>& key_bytes, std::vector<double>& erase_ms,
                 std::vector<double>& erase_bytes, std::string* first_key,
                 std::string* first_erase) {
  for (int i = 0; i < count; ++i) {
    const char letter = static_cast<char>('a' + i % 26);
    TypeKey(s, p, std::string(1, letter), std::string(1, static_cast<char>(letter - 'a' + 'A')),
            key_ms, key_bytes, first_key);
    TypeKey(s, p, keys::kBackspace, " ", erase_ms, erase_bytes, first_erase);
  }
}

struct WaitCost {
  double cpu_pct = 0;
  double wakeups = 0;  // a second
};

// The processor and the wake-ups of 5 s of waiting, from now.
WaitCost MeasureWait(Session& s) {
  const ProcessCounters c0 = Counters(s);
  const Clock::time_point t0 = Clock::now();
  s.Pump(kWaitSpan);
  const ProcessCounters c1 = Counters(s);
  const double span_ms = Milliseconds(Clock::now() - t0);
  return {(c1.cpu_ms - c0.cpu_ms) / span_ms * 100.0,
          static_cast<double>(c1.wakeups - c0.wakeups) / (span_ms / 1000.0)};
}

void RunInteractive(const Program& p, const std::string& dir, Figures& f) {
  Session s(In(p.path, dir));
  Open(p, s);
  ToEntry(p, s);

  const size_t b0 = s.Output().size();
  const WaitCost wait = MeasureWait(s);
  f.wait_cpu_pct.push_back(wait.cpu_pct);
  f.wait_wakeups.push_back(wait.wakeups);
  f.wait_bytes.push_back(static_cast<double>(s.Output().size() - b0));

  if (s.Cell(p.echo_row, p.echo_col).ch != " ")
    throw BenchError(p.name + ": the echo cell is not blank");
  const std::optional<double> ran_before = RunTimeNs(s.Pid());
  TypeLetters(s, p, kTypedLetters, f.key_ms, f.key_bytes, f.erase_ms, f.erase_bytes,
              &f.first_key_output, &f.first_erase_output);
  const std::optional<double> ran_after = RunTimeNs(s.Pid());
  if (ran_before && ran_after) f.key_cpu_us.push_back((*ran_after - *ran_before) / 1e3 / (2 * kTypedLetters));
  if (const auto rss = ProcStatusField(s.Pid(), "VmRSS")) f.rss_kib.push_back(static_cast<double>(*rss));
  f.peak_mib.push_back(Mib(Counters(s).peak_kb));
  End(p, s, keys::kCtrlC, f);
}

// A busy loop on every processor, for as long as it lives.
class Load {
 public:
  explicit Load(long processes) {
    for (long i = 0; i < processes; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile uint64_t spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Load() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> pids_;
};

// The lines strace has written whole: a call the program is still in (its
// wait for a key) is not yet one.
int TracedCalls(const std::string& trace) {
  std::ifstream in(trace);
  int lines = 0;
  for (std::string line; std::getline(in, line);)
    if (!in.eof()) ++lines;
  return lines;
}

// The system calls from exec to the first complete screen, and those of a
// typed key (a letter, then Backspace), under strace where it is installed.
void RunTraced(const Program& p, const std::string& dir, const std::string& strace, Figures& f) {
  const std::string trace = dir + "/calls-" + p.name + ".txt";
  PtyOptions options = In(strace, dir);
  options.args = {"-o", trace, "--", p.path};
  Session s(options);
  Open(p, s);
  f.calls_to_frame.push_back(TracedCalls(trace));
  ToEntry(p, s);
  const int before = TracedCalls(trace);
  constexpr int kTracedLetters = 10;
  std::vector<double> ignored_ms, ignored_bytes;
  TypeLetters(s, p, kTracedLetters, ignored_ms, ignored_bytes, ignored_ms, ignored_bytes, nullptr,
              nullptr);
  f.calls_per_key.push_back(static_cast<double>(TracedCalls(trace) - before) / (2 * kTracedLetters));
  End(p, s, keys::kCtrlC, f);
}

std::string Strace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"})
    if (access(path, X_OK) == 0) return path;
  return {};
}

// Six tries, none of them the secret, typed at the pace of the screen: each
// letter waits for its echo. The secret is random, so a game in which one of
// the six words wins is not counted and another is played.
// `keep`: the game keeps its record in the scratch folder, as by default;
// otherwise its state folder lies under a device, where nothing is kept.
void RunGame(const Program& p, const std::string& dir, const std::vector<std::string>& guesses,
             Figures& f, bool keep = true) {
  PtyOptions options = In(p.path, dir);
  if (!keep) options.env["XDG_STATE_HOME"] = "/dev/null";
  Session s(options);
  Open(p, s);
  const Clock::time_point closed = s.Send(p.to_entry);
  WaitFor(s, [&] { return p.at_entry(s); }, kLimit, "guess entry");
  WaitQuiet(s, kLongSettle, kLimit);
  f.help_close_ms.push_back(Milliseconds(s.LastOutput() - closed));
  auto ended = [&] { return s.Find("Play again (Y/N)?").has_value(); };
  for (int attempt = 0;; ++attempt) {
    if (attempt == 5) throw BenchError("five games in a row were won by the scripted guesses");
    const ProcessCounters c0 = Counters(s);
    const size_t b0 = s.Output().size();
    bool won = false;
    double last_enter_ms = 0;
    for (int r = 1; r <= 6 && !won; ++r) {
      const std::string& word = guesses[static_cast<size_t>(r - 1)];
      for (int k = 1; k <= 5; ++k) {
        const char letter = word[static_cast<size_t>(k - 1)];
        s.Send(std::string(1, static_cast<char>(letter - 'A' + 'a')));
        const std::string typed(1, letter);
        WaitFor(s, [&] { return s.Cell(TileRow(r), TileCol(k)).ch == typed; }, kLimit,
                "typed letter");
        WaitQuiet(s, kSettle, kLimit);
      }
      const Clock::time_point entered = s.Send(keys::kEnter);
      const std::string next = Format("Guess %d/6", r + 1);
      WaitFor(s, [&] { return ended() || (r < 6 && RowHas(s, 20, next)); }, kLimit, "scored guess");
      won = r < 6 && ended();
      if (r < 6 && !won) {
        WaitQuiet(s, kLongSettle, kLimit);
        f.enter_ms.push_back(Milliseconds(s.LastOutput() - entered));
      }
      if (r == 6) {
        WaitQuiet(s, kLongSettle, kLimit);
        last_enter_ms = Milliseconds(s.LastOutput() - entered);
      }
    }
    WaitQuiet(s, kQuiet, kLimit);
    if (won) {
      f.notes.push_back("whole game: a scripted guess won; that game was played again");
      s.Send("y");
      WaitFor(s, [&] { return p.at_entry(s); }, kLimit, "new game");
      WaitQuiet(s, kLongSettle, kLimit);
      continue;
    }
    (keep ? f.end_kept_ms : f.end_unkept_ms).push_back(last_enter_ms);
    if (!keep) break;
    const ProcessCounters c1 = Counters(s);
    f.game_bytes.push_back(static_cast<double>(s.Output().size() - b0));
    f.game_cpu_ms.push_back(c1.cpu_ms - c0.cpu_ms);
    f.game_peak_mib.push_back(Mib(c1.peak_kb));
    break;
  }
  End(p, s, "n", f);
}

// The waiting places beside guess entry, each reached from the game's start.
const char* const kPlaces[] = {"opening help", "help on F1", "give-up prompt",
                               "play-again prompt", "failure report"};
constexpr size_t kPlaceCount = std::size(kPlaces);

// Each waiting place in turn; `empty_dir` holds an empty bank, on which the
// first secret fails with the failure report. Also the length of the flash
// of "Not in word bank!" (three steps of 0.25 s).
void RunWaitingPlaces(const Program& p, const std::string& dir, const std::string& empty_dir,
                      Figures& f) {
  auto shows = [](Session& s, std::string_view text, const char* what) {
    WaitFor(s, [&] { return s.Find(text).has_value(); }, kLimit, what);
    WaitQuiet(s, kLongSettle, kLimit);
  };
  auto measure = [&f](Session& s, size_t place) {
    const WaitCost wait = MeasureWait(s);
    f.place_cpu_pct.resize(kPlaceCount);
    f.place_wakeups.resize(kPlaceCount);
    f.place_cpu_pct[place].push_back(wait.cpu_pct);
    f.place_wakeups[place].push_back(wait.wakeups);
  };
  {
    Session s(In(p.path, dir));
    Open(p, s);
    measure(s, 0);
    ToEntry(p, s);
    s.Send(keys::kF1);
    shows(s, "Guess the ZenKAPur", "help on F1");
    measure(s, 1);
    s.Send(" ");
    WaitFor(s, [&] { return p.at_entry(s); }, kLimit, "guess entry after the help");
    WaitQuiet(s, kLongSettle, kLimit);

    s.Send("qqqqq");
    WaitFor(s, [&] { return s.Cell(p.echo_row, TileCol(5)).ch == "Q"; }, kLimit, "five letters");
    WaitQuiet(s, kSettle, kLimit);
    const Clock::time_point entered = s.Send(keys::kEnter);
    auto message = [&] { return s.Find("Not in word bank!").has_value(); };
    WaitFor(s, message, kLimit, "the message");
    WaitFor(s, [&] { return !message(); }, kLimit, "the blank between");
    WaitFor(s, message, kLimit, "the message again");
    f.flash_ms.push_back(Milliseconds(s.LastOutput() - entered));
    WaitQuiet(s, kLongSettle, kLimit);

    s.Send(keys::kEsc);
    shows(s, "Give up (Y/N)?", "give-up prompt");
    measure(s, 2);
    s.Send("y");
    shows(s, "Play again (Y/N)?", "play-again prompt");
    measure(s, 3);
    End(p, s, "n", f);
  }
  Session s(In(p.path, empty_dir));
  Open(p, s);
  s.Send(p.to_entry);
  // Past the report's short pause before its wait for a key.
  shows(s, "Hit any key to return to system", "failure report");
  s.Pump(std::chrono::milliseconds(600));
  measure(s, 4);
  s.Send(" ");
  if (const int status = Finish(s, seconds(5)); status != 255)
    f.notes.push_back("failure report: ended with status " + std::to_string(status) +
                      " (255 expected)");
}

// ---- The player's record.

// The file system a folder is on, by its magic number.
std::string FileSystem(const std::string& dir) {
  struct statfs info;
  if (statfs(dir.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x01021994: return "tmpfs";
    case 0xEF53: return "ext2/3/4";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x794C7630: return "overlayfs";
    default: return Format("type 0x%lx", static_cast<unsigned long>(info.f_type));
  }
}

// What the game does at the end of a game and before the next, timed in this
// process on the scratch folder: the append of one line, then its fsync.
// Then /stats's reading and figures over a record of many games.
void RunRecord(const std::string& dir, int appends, Figures& f) {
  const std::string state = dir + "/state";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  static PosixSystem system;
  UseSystem(&system);
  const FinishedGame game{LocalTimeStamp(), GameResult::kLost, "CRANE",
                          std::vector<Text>(6, "CARTE"), BankIdentity("CRANE"), {}};
  const Text line = RecordLine(game);
  for (int i = 0; i < appends; ++i) {
    const Clock::time_point t0 = Clock::now();
    if (!AppendToRecord(line)) throw BenchError("the record cannot be written under " + state);
    const Clock::time_point t1 = Clock::now();
    SettleRecord();
    const Clock::time_point t2 = Clock::now();
    f.append_us.push_back(Milliseconds(t1 - t0) * 1000);
    f.settle_ms.push_back(Milliseconds(t2 - t1));
  }
  f.record_fs = FileSystem(state);
  {
    std::ofstream more(state + "/zenkapur/record.txt", std::ios::binary | std::ios::app);
    for (int i = appends; i < kStatsGames; ++i) more << line;
  }
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point t0 = Clock::now();
    const RecordContents record = ReadRecord();
    const RecordFigures figures = RecordFiguresOf(record.text, record.cut);
    const std::vector<Text> text = StatsText(figures, record.place, "#", 1);
    f.stats_ms.push_back(Milliseconds(Clock::now() - t0));
    if (figures.played != kStatsGames || text.empty())
      throw BenchError("/stats counted " + std::to_string(figures.played) + " games");
  }
  unsetenv("XDG_STATE_HOME");
}

// ---- The word of the day: the order of the whole bank made for one day's
// word, as /daily does once at its start. Each timing is of 20 days in a
// row, divided by 20.

void RunDaily(const std::string& bank, int runs, Figures& f) {
  std::string largest;
  for (int n = 0; n < 6553; ++n) {
    std::string word(5, 'A');
    for (int i = 4, v = n; i >= 0; --i, v /= 26) word[i] = static_cast<char>('A' + v % 26);
    largest += word;
  }
  const std::pair<const std::string*, std::vector<double>*> banks[] = {
      {&bank, &f.day_word_us}, {&largest, &f.day_word_largest_us}};
  size_t seen = 0;
  for (int run = 0; run < runs; ++run)
    for (const auto& [bytes, into] : banks) {
      const Clock::time_point t0 = Clock::now();
      for (int day = 1; day <= 20; ++day) seen += DayWord(*bytes, run * 20 + day).size();
      into->push_back(Milliseconds(Clock::now() - t0) * 1000 / 20);
    }
  if (seen != static_cast<size_t>(runs) * 2 * 20 * 5) throw BenchError("a day without a word");
}

// ---- Statistics and the table.

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The nearest-rank percentile.
double Percentile(std::vector<double> v, double pct) {
  std::sort(v.begin(), v.end());
  const auto rank = std::clamp<size_t>(
      static_cast<size_t>(std::ceil(pct / 100.0 * static_cast<double>(v.size()))), 1, v.size());
  return v[rank - 1];
}

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::string Number(double x, int digits) { return Format("%.*f", digits, x); }

// "median unit [min-max]"
std::string Spread(const std::vector<double>& v, int digits, const char* unit) {
  if (v.empty()) return "-";
  return Number(Median(v), digits) + unit + " [" + Number(Min(v), digits) + "-" +
         Number(Max(v), digits) + "]";
}

std::string Ratio(double game, double reference) {
  return reference > 0 ? Number(game / reference, 2) : "-";
}

struct Line {
  std::string figure, game, reference, ratio, target, met;
};

const char* Met(bool ok) { return ok ? "yes" : "NO"; }

void PrintTable(const std::vector<Line>& lines) {
  const Line head{"figure", "game", "reference", "game/ref", "target", "met"};
  size_t w[5] = {};
  auto widen = [&](const Line& l) {
    w[0] = std::max(w[0], l.figure.size());
    w[1] = std::max(w[1], l.game.size());
    w[2] = std::max(w[2], l.reference.size());
    w[3] = std::max(w[3], l.ratio.size());
    w[4] = std::max(w[4], l.target.size());
  };
  widen(head);
  for (const Line& l : lines) widen(l);
  auto print = [&](const Line& l) {
    std::printf("%-*s  %-*s  %-*s  %-*s  %-*s  %s\n", static_cast<int>(w[0]), l.figure.c_str(),
                static_cast<int>(w[1]), l.game.c_str(), static_cast<int>(w[2]),
                l.reference.c_str(), static_cast<int>(w[3]), l.ratio.c_str(),
                static_cast<int>(w[4]), l.target.c_str(), l.met.c_str());
  };
  print(head);
  for (const Line& l : lines) print(l);
}

// The game's C++ runtime: linked into the program, or the shared library,
// as a distribution's package has it. Each has its own start-up mark, a
// ratio to the reference: the ratio the build had when first measured, plus
// a tenth, so that a step back shows.
struct Runtime {
  const char* name;
  double startup_mark;
};
constexpr Runtime kLinkedIn{"C++ runtime linked in", 1.47};
constexpr Runtime kShared{"shared C++ runtime", 1.62};

// A program that loads the shared runtime names it among its libraries.
const Runtime& RuntimeOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find("libstdc++.so") != std::string::npos ? kShared : kLinkedIn;
}

Line StartupLine(const Figures& f, const Runtime& runtime, const Figures& r) {
  const double su_f = Median(f.startup_ms), su_r = Median(r.startup_ms);
  return {std::string("start-up to first complete screen, ") + runtime.name,
          Spread(f.startup_ms, 2, " ms"), Spread(r.startup_ms, 2, " ms"), Ratio(su_f, su_r),
          "<= " + Number(runtime.startup_mark, 2) + " x reference (median)",
          Met(su_f <= runtime.startup_mark * su_r)};
}

// g: the game, measured in full; other: the game with the other runtime,
// start-up alone.
std::vector<Line> Table(const Figures& g, const Runtime& g_runtime, const Figures& other,
                        const Runtime& other_runtime, const Figures& r) {
  std::vector<Line> t;
  t.push_back(StartupLine(g, g_runtime, r));
  t.push_back(StartupLine(other, other_runtime, r));
  t.push_back({"opening screen, bytes", Spread(g.opening_bytes, 0, ""),
               Spread(r.opening_bytes, 0, ""),
               Ratio(Median(g.opening_bytes), Median(r.opening_bytes)), "-", "-"});
  t.push_back({"waiting 5 s: processor, % of a core", Spread(g.wait_cpu_pct, 4, ""),
               Spread(r.wait_cpu_pct, 4, ""), Ratio(Median(g.wait_cpu_pct), Median(r.wait_cpu_pct)),
               "< 0.1 (every run)", Met(Max(g.wait_cpu_pct) < 0.1)});
  t.push_back({"waiting 5 s: wake-ups a second", Spread(g.wait_wakeups, 1, ""),
               Spread(r.wait_wakeups, 1, ""),
               Ratio(Median(g.wait_wakeups), Median(r.wait_wakeups)), "0 (every run)",
               Met(Max(g.wait_wakeups) == 0)});
  t.push_back({"waiting 5 s: bytes written", Spread(g.wait_bytes, 0, ""),
               Spread(r.wait_bytes, 0, ""), Ratio(Median(g.wait_bytes), Median(r.wait_bytes)),
               "0 (every run)", Met(Max(g.wait_bytes) == 0)});
  for (size_t i = 0; i < g.place_cpu_pct.size(); ++i) {
    const std::string at = std::string(" at the ") + kPlaces[i];
    t.push_back({"waiting 5 s" + at + ": processor, %", Spread(g.place_cpu_pct[i], 4, ""), "-",
                 "-", "< 0.1 (every run)", Met(Max(g.place_cpu_pct[i]) < 0.1)});
    t.push_back({"waiting 5 s" + at + ": wake-ups a second", Spread(g.place_wakeups[i], 1, ""),
                 "-", "-", "0 (every run)", Met(Max(g.place_wakeups[i]) == 0)});
  }
  const double key_g = Median(g.key_ms), key_r = Median(r.key_ms);
  t.push_back({"typing: key to screen, median", Spread(g.key_ms, 3, " ms"),
               Spread(r.key_ms, 3, " ms"), Ratio(key_g, key_r),
               "<= reference + 0.5 ms (median)", Met(key_g <= key_r + 0.5)});
  const double p99_g = Percentile(g.key_ms, 99), p99_r = Percentile(r.key_ms, 99);
  t.push_back({"typing: key to screen, 99th percentile", Number(p99_g, 3) + " ms",
               Number(p99_r, 3) + " ms", Ratio(p99_g, p99_r), "-", "-"});
  t.push_back({"typing: bytes a letter", Spread(g.key_bytes, 0, ""), Spread(r.key_bytes, 0, ""),
               Ratio(Median(g.key_bytes), Median(r.key_bytes)), "<= reference (median)",
               Met(Median(g.key_bytes) <= Median(r.key_bytes))});
  t.push_back({"typing: Backspace to screen, median", Spread(g.erase_ms, 3, " ms"),
               Spread(r.erase_ms, 3, " ms"), Ratio(Median(g.erase_ms), Median(r.erase_ms)), "-",
               "-"});
  t.push_back({"typing: bytes a Backspace", Spread(g.erase_bytes, 0, ""),
               Spread(r.erase_bytes, 0, ""),
               Ratio(Median(g.erase_bytes), Median(r.erase_bytes)), "-", "-"});
  t.push_back({"closing the help: key to end of update", Spread(g.help_close_ms, 2, " ms"), "-",
               "-", "-", "-"});
  t.push_back({"Enter on tries 1-5: to end of update", Spread(g.enter_ms, 2, " ms"), "-", "-", "-",
               "-"});
  t.push_back({"flash of Not in word bank!: Enter to the last step", Spread(g.flash_ms, 1, " ms"),
               "-", "-", "-", "-"});
  t.push_back({"whole game of six tries: bytes", Spread(g.game_bytes, 0, ""), "-", "-", "-", "-"});
  t.push_back({"whole game of six tries: processor", Spread(g.game_cpu_ms, 2, " ms"), "-", "-",
               "-", "-"});
  const double mem_g = Median(g.peak_mib), mem_r = Median(r.peak_mib);
  t.push_back({"peak memory (VmHWM), after typing", Spread(g.peak_mib, 2, " MiB"),
               Spread(r.peak_mib, 2, " MiB"), Ratio(mem_g, mem_r), "<= 1.2 x reference (median)",
               Met(mem_g <= 1.2 * mem_r)});
  t.push_back({"peak memory (VmHWM), after a game", Spread(g.game_peak_mib, 2, " MiB"), "-", "-",
               "-", "-"});
  // The player's record.
  t.push_back({"Enter on try 6 to end screen, record kept", Spread(g.end_kept_ms, 2, " ms"), "-",
               "-", "-", "-"});
  t.push_back({"Enter on try 6 to end screen, no record", Spread(g.end_unkept_ms, 2, " ms"), "-",
               "-", "-", "-"});
  t.push_back({"record: append of a game's line (" + g.record_fs + ")",
               Spread(g.append_us, 1, " us"), "-", "-", "-", "-"});
  t.push_back({"record: fsync before the next game (" + g.record_fs + ")",
               Spread(g.settle_ms, 3, " ms"), "-", "-", "-", "-"});
  t.push_back({Format("/stats: read and count %d games", kStatsGames), Spread(g.stats_ms, 1, " ms"),
               "-", "-", "-", "-"});
  t.push_back({Format("word of the day: the bank's %zu words", g.day_words),
               Spread(g.day_word_us, 1, " us"), "-", "-", "-", "-"});
  t.push_back({"word of the day: 6553 words", Spread(g.day_word_largest_us, 1, " us"), "-", "-",
               "-", "-"});
  return t;
}

// The figures that count the game against the floor, each as a ratio to it.
std::vector<Line> FloorTable(const Figures& g, const Figures& r, long load) {
  std::vector<Line> t;
  auto first_frame = [&](const char* what, const std::vector<double>& gv,
                         const std::vector<double>& rv) {
    if (gv.empty() || rv.empty()) return;
    t.push_back({std::string("first frame, ") + what, Spread(gv, 2, " ms"), Spread(rv, 2, " ms"),
                 Ratio(Median(gv), Median(rv)), "<= 1.05 x floor (median)",
                 Met(Median(gv) <= 1.05 * Median(rv))});
  };
  first_frame("quiet (a pause before each start)", g.quiet_startup_ms, r.quiet_startup_ms);
  first_frame(Format("loaded (%ld busy processes)", load).c_str(), g.loaded_startup_ms,
              r.loaded_startup_ms);
  first_frame("back to back", g.startup_ms, r.startup_ms);
  if (!g.key_cpu_us.empty() && !r.key_cpu_us.empty())
    t.push_back({"processor per typed key (schedstat)", Spread(g.key_cpu_us, 0, " us"),
                 Spread(r.key_cpu_us, 0, " us"), Ratio(Median(g.key_cpu_us), Median(r.key_cpu_us)),
                 "-", "-"});
  if (!g.calls_per_key.empty() && !r.calls_per_key.empty()) {
    t.push_back({"system calls per typed key (strace)", Spread(g.calls_per_key, 1, ""),
                 Spread(r.calls_per_key, 1, ""),
                 Ratio(Median(g.calls_per_key), Median(r.calls_per_key)), "<= floor + 2",
                 Met(Median(g.calls_per_key) <= Median(r.calls_per_key) + 2)});
    t.push_back({"system calls from exec to the first frame", Spread(g.calls_to_frame, 0, ""),
                 Spread(r.calls_to_frame, 0, ""),
                 Ratio(Median(g.calls_to_frame), Median(r.calls_to_frame)), "-", "-"});
  }
  if (!g.rss_kib.empty() && !r.rss_kib.empty())
    t.push_back({"resident memory waiting (VmRSS, 80 x 25)", Spread(g.rss_kib, 0, " KiB"),
                 Spread(r.rss_kib, 0, " KiB"), Ratio(Median(g.rss_kib), Median(r.rss_kib)),
                 "<= 1.1 x floor (median)", Met(Median(g.rss_kib) <= 1.1 * Median(r.rss_kib))});
  const double mem_g = Median(g.peak_mib), mem_r = Median(r.peak_mib);
  t.push_back({"peak memory (VmHWM), after typing", Spread(g.peak_mib, 2, " MiB"),
               Spread(r.peak_mib, 2, " MiB"), Ratio(mem_g, mem_r), "<= 1.2 x floor (median)",
               Met(mem_g <= 1.2 * mem_r)});
  return t;
}

// The load average when asked, as the kernel gives it.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  in >> one >> five >> fifteen;
  return Format("%.2f %.2f %.2f", one, five, fifteen);
}

// ---- The machine.

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
  }
  return "unknown processor";
}

std::string Machine() {
  struct utsname u {};
  uname(&u);
  return CpuModel() + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " +
         u.sysname + " " + u.release + " " + u.machine;
}

// Bytes as a C string literal would show them, for reading an update.
std::string Escaped(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0x1b)
      out += "\\e";
    else if (b >= 0x20 && b < 0x7f && b != '\\')
      out += ch;
    else
      out += Format("\\x%02x", b);
  }
  return out;
}

// ---- Start.

struct Options {
  bool quick = false;
  bool verbose = false;
  std::string game = ZENKAPUR_BENCH_GAME;
  std::string other_runtime = ZENKAPUR_BENCH_OTHER_RUNTIME_GAME;
  std::string reference = ZENKAPUR_BENCH_REFERENCE;
  std::string bank = ZENKAPUR_BENCH_BANK;
};

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: zenkapur-bench [--quick] [--verbose] [--game PATH] [--other-runtime PATH]\n"
               "                      [--reference PATH] [--bank WORDS.DAT]\n"
               "  --quick          fewer runs, for trying it out\n"
               "  --verbose        also print the bytes of one letter's and one Backspace's update\n"
               "  --other-runtime  the game linked with the other C++ runtime, for its start-up\n");
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--quick") {
      o.quick = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--game") {
      if (!value(o.game)) return false;
    } else if (arg == "--other-runtime") {
      if (!value(o.other_runtime)) return false;
    } else if (arg == "--reference") {
      if (!value(o.reference)) return false;
    } else if (arg == "--bank") {
      if (!value(o.bank)) return false;
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      std::exit(0);
    } else {
      return false;
    }
  }
  return true;
}

// Six words spread over the bank; the secret is one of them only rarely.
std::vector<std::string> Guesses(const std::string& bank) {
  const size_t words = bank.size() / 5;
  std::vector<std::string> out;
  for (size_t i = 0; i < 6; ++i) out.push_back(bank.substr((i * words / 6 + words / 12) * 5, 5));
  return out;
}

// On a terminal only: a log would keep every step.
void Progress(const char* what, int done, int of) {
  if (!isatty(STDERR_FILENO)) return;
  std::fprintf(stderr, "\r%-12s %d/%d", what, done, of);
  if (done == of) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

int Run(const Options& o, const std::string& dir) {
  std::ifstream in(o.bank, std::ios::binary);
  const std::string bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bank.empty() || bank.size() % 5 != 0 || bank.size() / 5 < 6)
    throw BenchError(o.bank + ": not a word bank of at least six words");
  std::ofstream(dir + "/WORDS.DAT", std::ios::binary) << bank;
  for (const std::string& path : {o.game, o.other_runtime, o.reference})
    if (access(path.c_str(), X_OK) != 0) throw BenchError(path + ": no such program");

  // Each runs in the scratch folder, where a relative path would not lead.
  const Program game = Game(fs::absolute(o.game));
  const Program reference = Reference(fs::absolute(o.reference));
  const Program other_game = Game(fs::absolute(o.other_runtime));
  const Runtime& game_runtime = RuntimeOf(o.game);
  const Runtime& other_runtime = RuntimeOf(o.other_runtime);
  const int startups = o.quick ? 3 : 20;
  const int sessions = o.quick ? 1 : 3;
  const int games = o.quick ? 1 : 3;
  const std::vector<std::string> guesses = Guesses(bank);

  Figures g, r, other, warm;
  // Once each untimed, so that no figure holds the first load from disk.
  RunStartup(game, dir, warm);
  RunStartup(other_game, dir, warm);
  RunStartup(reference, dir, warm);
  for (int i = 0; i < startups; ++i) {
    RunStartup(game, dir, g);
    RunStartup(other_game, dir, other);
    RunStartup(reference, dir, r);
    Progress("start-up", i + 1, startups);
  }
  const std::string load_before = LoadAverage();
  const int floor_runs = o.quick ? 3 : 9;
  for (int i = 0; i < floor_runs; ++i) {
    for (const auto& [p, f] : {std::pair{&game, &g}, std::pair{&reference, &r}}) {
      usleep(300 * 1000);
      RunStartup(*p, dir, *f, &Figures::quiet_startup_ms);
    }
    Progress("quiet", i + 1, floor_runs);
  }
  const long busy = sysconf(_SC_NPROCESSORS_ONLN);
  {
    Load load(busy);
    for (int i = 0; i < floor_runs; ++i) {
      RunStartup(game, dir, g, &Figures::loaded_startup_ms);
      RunStartup(reference, dir, r, &Figures::loaded_startup_ms);
      Progress("loaded", i + 1, floor_runs);
    }
  }
  for (int i = 0; i < sessions; ++i) {
    RunInteractive(game, dir, g);
    RunInteractive(reference, dir, r);
    Progress("wait, type", i + 1, sessions);
  }
  const std::string strace = Strace();
  if (!strace.empty()) {
    RunTraced(game, dir, strace, g);
    RunTraced(reference, dir, strace, r);
  }
  const std::string load_after = LoadAverage();
  for (int i = 0; i < games; ++i) {
    RunGame(game, dir, guesses, g);
    Progress("whole game", i + 1, games);
  }
  for (int i = 0; i < games; ++i) {
    RunGame(game, dir, guesses, g, false);
    Progress("no record", i + 1, games);
  }
  RunRecord(dir, o.quick ? 20 : 200, g);
  g.day_words = bank.size() / 5;
  RunDaily(bank, o.quick ? 20 : 200, g);
  const std::string empty_dir = dir + "/empty";
  fs::create_directory(empty_dir);
  std::ofstream(empty_dir + "/WORDS.DAT", std::ios::binary);
  for (int i = 0; i < sessions; ++i) {
    RunWaitingPlaces(game, dir, empty_dir, g);
    Progress("waits", i + 1, sessions);
  }

  std::printf("zenkapur-bench%s: the game against a minimal ncursesw program (reference)\n",
              o.quick ? " --quick" : "");
  std::printf("machine:  %s\n", Machine().c_str());
  std::printf("terminal: 80 x 25 pseudo-terminal, TERM=xterm-256color, LANG=C.UTF-8\n");
  std::printf("bank:     %s, %zu words; guesses", fs::path(o.bank).filename().c_str(),
              bank.size() / 5);
  for (const std::string& w : guesses) std::printf(" %s", w.c_str());
  std::printf("\n");
  std::printf("runs:     start-up %d each, waiting and typing %d each (%d letters a run), "
              "whole game %d, the other waiting places %d\n",
              startups, sessions, kTypedLetters, games, sessions);
  std::printf("figures:  median [min-max]\n");
  std::printf("load:     %s before, %s after (the load average: 1, 5, 15 minutes)\n\n",
              load_before.c_str(), load_after.c_str());
  std::printf("== against the floor (the reference), each run in turn%s\n",
              strace.empty() ? "; no strace here, so no system calls" : "");
  PrintTable(FloorTable(g, r, busy));
  std::printf("\n== all figures\n");
  PrintTable(Table(g, game_runtime, other, other_runtime, r));
  // The reference's usual letter, as a line to see the game's outliers by.
  const double usual = Median(r.key_bytes);
  auto over = [usual](const std::vector<double>& v) {
    return std::count_if(v.begin(), v.end(), [usual](double b) { return b > usual; });
  };
  std::printf("\nletters over %.0f bytes: game %td of %zu, reference %td of %zu\n", usual,
              over(g.key_bytes), g.key_bytes.size(), over(r.key_bytes), r.key_bytes.size());
  for (const Figures* f : {&g, &other, &r})
    for (const std::string& note : f->notes) std::printf("note: %s\n", note.c_str());
  if (o.verbose) {
    std::printf("\n");
    const std::pair<const char*, const std::string*> samples[] = {
        {"one letter, game", &g.first_key_output},
        {"one letter, reference", &r.first_key_output},
        {"Backspace, game", &g.first_erase_output},
        {"Backspace, reference", &r.first_erase_output},
    };
    for (const auto& [what, bytes] : samples)
      std::printf("update for %-22s \"%s\"\n", what, Escaped(*bytes).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage(stderr);
    return 2;
  }
  char scratch[] = "/tmp/zenkapur-bench.XXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    std::perror("zenkapur-bench: mkdtemp");
    return 1;
  }
  int status = 1;
  try {
    status = Run(options, scratch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\nzenkapur-bench: could not run: %s\n", e.what());
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return status;
}
