// The failure report for a display without 40-column colour text: redirected
// input or output, or a terminal that cannot show colour.
#include <unistd.h>

#include <regex>

#include "e2e/game.h"

namespace e2e {
namespace {

const std::string kReport = std::string("Illegal function call") + kReportTail;

struct RedirectCase {
  Stream in;
  Stream out;
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
  const char* names[] = {"terminal", "null", "pipe", "file"};
  *os << "stdin " << names[static_cast<int>(c.in)] << ", stdout " << names[static_cast<int>(c.out)];
}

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
  switch (GetParam().out) {
    case Stream::kTerminal:
      // The terminal's own output processing may add a CR before each LF.
      EXPECT_TRUE(std::regex_match(s.Output(), std::regex("\r?\r\n" + kReport + "\r?\r\n")))
          << ::testing::PrintToString(s.Output());
      break;
    case Stream::kNull:
      EXPECT_EQ(s.Output(), "");
      break;
    default:
      EXPECT_TRUE(std::regex_match(s.StdoutBytes(), std::regex("\r\n" + kReport + "\r\n")))
          << ::testing::PrintToString(s.StdoutBytes());
      EXPECT_EQ(s.Output(), "");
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

}  // namespace
}  // namespace e2e
