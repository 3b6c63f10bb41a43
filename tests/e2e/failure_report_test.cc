// The failure report for a display without 40-column colour text: redirected
// input or output, or a terminal that cannot show colour.
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "e2e/game.h"

namespace e2e {
namespace {

const std::string kReport = std::string("Illegal function call") + kReportTail;

class ReportRedirected : public ::testing::TestWithParam<RedirectCase> {};

// The report goes to stdout with CR LF ends and the program ends at once,
// without waiting for a key and without touching the terminal.
TEST_P(ReportRedirected, WritesTheReportAndExits255) {
  Options options = GameOptions();
  options.in = GetParam().in;
  options.out = GetParam().out;
  Session s(options);
  s.WriteFile("WORDS.DAT", SmallBank());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit()) << "waited for a key?\n" << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 255);
  // Standard error stays on the terminal and takes the Unix line.
  const std::string unix_line = GetParam().in == Stream::kTerminal
                                    ? "zenkapur: standard output is not a terminal\r\n"
                                    : "zenkapur: standard input is not a terminal\r\n";
  switch (GetParam().out) {
    case Stream::kTerminal:
      // The terminal's own output processing may add a CR before each LF.
      EXPECT_TRUE(std::regex_match(s.Output(),
                                   std::regex("\r?\r\n" + kReport + "\r?\r\n" + unix_line)))
          << ::testing::PrintToString(s.Output());
      break;
    case Stream::kNull:
      EXPECT_EQ(s.Output(), unix_line);
      break;
    default:
      EXPECT_TRUE(std::regex_match(s.StdoutBytes(), std::regex("\r\n" + kReport + "\r\n")))
          << ::testing::PrintToString(s.StdoutBytes());
      EXPECT_EQ(s.Output(), unix_line);
  }
  EXPECT_FALSE(s.AltScreenEverOn());
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_EQ(s.ReadFile("WORDS.DAT"), SmallBank());
}

INSTANTIATE_TEST_SUITE_P(Streams, ReportRedirected,
                         ::testing::Values(RedirectCase{Stream::kNull, Stream::kTerminal},
                                           RedirectCase{Stream::kPipe, Stream::kTerminal},
                                           RedirectCase{Stream::kFile, Stream::kTerminal},
                                           RedirectCase{Stream::kTerminal, Stream::kPipe},
                                           RedirectCase{Stream::kTerminal, Stream::kFile},
                                           RedirectCase{Stream::kTerminal, Stream::kNull},
                                           RedirectCase{Stream::kNull, Stream::kPipe},
                                           RedirectCase{Stream::kPipe, Stream::kFile}));

// A real terminal that cannot show colour text: the report on the ordinary
// screen, then a wait for a key.
class ReportNoColor : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(ReportNoColor, ReportsWaitsForAKeyAndExits255) {
  const std::optional<std::string> term = GetParam();
  if (term == "vt100" && access("/usr/share/terminfo/v/vt100", R_OK) != 0 &&
      access("/lib/terminfo/v/vt100", R_OK) != 0)
    GTEST_SKIP() << "no terminfo entry for vt100";
  Options options = GameOptions();
  options.env["TERM"] = term;
  Session s(options);
  s.WriteFile("WORDS.DAT", SmallBank());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen("Hit any key to return to system")) << s.ScreenText();
  std::smatch report;
  const std::string screen = s.ScreenText();
  ASSERT_TRUE(std::regex_search(screen, report, std::regex(kReport))) << screen;
  EXPECT_LT(s.Find("Illegal function call")->row, s.Find("Hit any key")->row);

  s.WaitQuiet(Duration{300});
  EXPECT_FALSE(s.Exited()) << "ended without a key";
  ASSERT_TRUE(s.PressUntilExit("x")) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_FALSE(s.AltScreenEverOn());
  EXPECT_TRUE(TerminalGivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(Terms, ReportNoColor,
                         ::testing::Values(std::optional<std::string>("dumb"), std::nullopt,
                                           std::optional<std::string>("vt100"),
                                           std::optional<std::string>("no-such-terminal")));

void NoChange(Options&) {}
void NoFile(Session&) {}

struct UnixLineCase {
  const char* name;
  std::function<void(Session&)> make;  // the working folder
  const char* report;                  // the failure's text
  const char* line;                    // on standard error, after the end
  std::function<void(Options&)> run = NoChange;
  bool waits = true;  // for a key, where standard input is the terminal
};

void PrintTo(const UnixLineCase& c, std::ostream* os) { *os << c.name; }

// Replaces the bank of the working folder by what `make` leaves there.
std::function<void(Session&)> Bank(std::function<void(const std::filesystem::path&)> make) {
  return [make](Session& s) {
    std::filesystem::remove(s.Dir() / "WORDS.DAT");
    make(s.Dir() / "WORDS.DAT");
  };
}

// The game run by a shell that first does `prepare`.
std::function<void(Options&)> After(std::string prepare) {
  return [prepare](Options& o) { o.After(prepare); };
}

// The game in a folder that is gone by the time it starts.
const auto InRemovedFolder = After("mkdir gone && cd gone && rmdir ../gone");

class UnixLine : public ::testing::TestWithParam<UnixLineCase> {};

// Once the game has ended and the terminal is the shell's again, the last
// line on it says why, the Unix way, right below the report or the wait
// that followed it.
TEST_P(UnixLine, FollowsTheReportOnTheOrdinaryScreen) {
  const UnixLineCase& c = GetParam();
  Options options = GameOptions();
  c.run(options);
  Session s(options);
  s.WriteFile("WORDS.DAT", SmallBank());
  c.make(s);
  const std::regex report(c.report + std::string(kReportTail));
  ASSERT_TRUE(s.Start());
  const bool waits = options.in == Stream::kTerminal && c.waits;
  if (waits) {
    ASSERT_TRUE(s.WaitForText("Hit any key to return to system")) << s.ScreenText();
    // Typed during the report's half-second pause: dropped, and never on
    // the screen. Sent at once, well inside it; by the end of the pump the
    // pause is over.
    s.Send("x");
    s.Pump(PtyDuration{20});
    s.Send("x");
    s.Pump(PtyDuration{700});
    EXPECT_TRUE(std::regex_search(s.AltScreen() ? s.GameText() : s.ScreenText(), report)) << s.ScreenText();
    ASSERT_TRUE(s.PressUntilExit("x")) << s.ScreenText();
  } else {
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  }
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_TRUE(TerminalGivenBack(s));

  std::vector<std::string> rows;
  for (int row = 0; row < s.Rows(); ++row) {
    const std::string text = s.RowText(row);
    const size_t end = text.find_last_not_of(' ');
    if (end != std::string::npos) rows.push_back(text.substr(0, end + 1));
  }
  ASSERT_GE(rows.size(), 2u) << s.ScreenText();
  EXPECT_EQ(rows.back(), c.line) << s.ScreenText();
  const std::string& before = rows[rows.size() - 2];
  if (s.AltScreenEverOn() || !waits)
    EXPECT_TRUE(std::regex_search(before, report)) << s.ScreenText();
  else
    EXPECT_EQ(before, "Hit any key to return to system") << s.ScreenText();
  const std::string& output = s.Output();
  const size_t first = output.find(c.line);
  EXPECT_EQ(output.find(c.line, first + 1), std::string::npos) << "said more than once";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UnixLine,
    ::testing::Values(
        UnixLineCase{"bank_directory", Bank([](const auto& path) { std::filesystem::create_directory(path); }),
                     "Path/File access error", "zenkapur: WORDS.DAT: Is a directory"},
        UnixLineCase{"bank_fifo", Bank([](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }),
                     "Path/File access error", "zenkapur: WORDS.DAT: Is a FIFO, not a regular file"},
        UnixLineCase{"bank_dangling_link",
                     Bank([](const auto& path) { std::filesystem::create_symlink("elsewhere.dat", path); }),
                     "Path/File access error",
                     "zenkapur: WORDS.DAT: symbolic link to elsewhere.dat, which does not exist"},
        UnixLineCase{"bank_32768_bytes", [](Session& s) { s.WriteFile("WORDS.DAT", std::string(32768, 'A')); },
                     "Illegal function call",
                     "zenkapur: WORDS.DAT: File too large: 32768 bytes; a bank holds at most 32765"},
        UnixLineCase{"bank_folder_removed", NoFile, "Path not found",
                     "zenkapur: cannot create WORDS.DAT: the current folder no longer exists", InRemovedFolder},
        UnixLineCase{"bank_in_a_folder_that_takes_no_files", NoFile, "Path not found",
                     "zenkapur: cannot create WORDS.DAT: No such file or directory", After("cd /proc")},
        UnixLineCase{"term_dumb", NoFile, "Illegal function call",
                     "zenkapur: TERM=dumb cannot show 40 x 25 colour text",
                     [](Options& o) { o.env["TERM"] = "dumb"; }},
        UnixLineCase{"input_not_a_terminal", NoFile, "Illegal function call",
                     "zenkapur: standard input is not a terminal",
                     [](Options& o) { o.in = Stream::kNull; }},
        UnixLineCase{"input_the_terminal_write_only", NoFile, "Illegal function call",
                     "zenkapur: standard input is not a terminal", After("exec 0>/dev/tty"), false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
