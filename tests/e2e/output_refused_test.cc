// Ordinary output that the system refuses: the about text and /stats on a
// full device, on a closed standard output or past a file size limit, and
// the last line on standard error refused. Each says so on standard error
// where it can and ends with status 1; the failure report keeps its 255,
// and no limit's signal ends the program.
#include "e2e/checks.h"
#include "e2e/play.h"

namespace e2e {
namespace {

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  std::string prepare;  // the shell's, before the program
  int status;
  std::string said;  // on the terminal, once; empty: nothing at all
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class OutputRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(OutputRefused, SaysSoAndEndsWithItsStatus) {
  const RefusedCase& c = GetParam();
  Options options = GameOptions(c.args);
  options.After(c.prepare);
  Session s(options);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), c.status) << "signal " << s.TermSignal().value_or(0);
  EXPECT_TRUE(TerminalGivenBack(s));
  if (c.said.empty()) {
    EXPECT_EQ(s.Output(), "");
  } else {
    EXPECT_EQ(s.Output(), c.said + "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputRefused,
    ::testing::Values(
        RefusedCase{"about_full_device", {"/about"}, "exec >/dev/full", 1,
                    "zenkapur: standard output: No space left on device"},
        RefusedCase{"stats_full_device", {"/stats"}, "exec >/dev/full", 1,
                    "zenkapur: standard output: No space left on device"},
        RefusedCase{"share_full_device", {"/share"}, "exec >/dev/full", 1,
                    "zenkapur: standard output: No space left on device"},
        RefusedCase{"about_output_closed", {"/about"}, "exec >&-", 1,
                    "zenkapur: standard output: Bad file descriptor"},
        RefusedCase{"stats_output_closed", {"/stats"}, "exec >&-", 1,
                    "zenkapur: standard output: Bad file descriptor"},
        RefusedCase{"stats_past_a_file_size_limit", {"/stats"}, "ulimit -f 0 && exec >out.txt", 1,
                    "zenkapur: standard output: File too large"},
        // The report goes to standard output as well, which refuses it; the
        // line on standard error says why it failed, and that it was refused.
        RefusedCase{"report_full_device", {}, "exec >/dev/full </dev/null", 255,
                    "zenkapur: standard input is not a terminal\r\n"
                    "zenkapur: standard output: No space left on device"},
        // Standard error itself refuses: nothing to say it with.
        RefusedCase{"about_and_its_line_refused", {"/about"}, "exec >/dev/full 2>/dev/full", 1, ""},
        // The report's reason past the limit on standard error: 255, not the
        // limit's signal. Descriptor 9 holds the terminal, which would hang
        // up with none left open.
        RefusedCase{"report_reason_past_a_file_size_limit", {},
                    "ulimit -f 0 && exec 2>err.txt </dev/null >out.txt 9>/dev/tty", 255, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A game that could not be kept, its closing line refused: status 1.
TEST(ClosingLine, RefusedEndsWithStatusOne) {
  Options options = GameOptions();
  options.env["HOME"] = std::nullopt;
  options.After("exec 2>/dev/full");
  Session s(options);
  ASSERT_TRUE(StartGame(s, CarteBank()));
  ASSERT_TRUE(GiveUpAndEnd(s));
  EXPECT_EQ(s.ExitCode(), 1);
  EXPECT_TRUE(TerminalGivenBack(s));
}

}  // namespace
}  // namespace e2e
