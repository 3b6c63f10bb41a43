// The about switches: four lines of ordinary output and nothing else, the
// terminal left exactly as it was.
#include "e2e/game.h"

namespace e2e {
namespace {

const std::string kAbout[] = {"ZenKAPur 1.0", "Guess the secret five-letter word in six tries.", "",
                              "Use '/mono' when running on a monochrome display"};

std::string AboutLines() {
  std::string text;
  for (const std::string& line : kAbout) text += line + "\r\n";
  return text;
}

struct AboutCase {
  std::vector<std::string> args;
};

void PrintTo(const AboutCase& c, std::ostream* os) {
  for (const auto& arg : c.args) *os << ::testing::PrintToString(arg) << " ";
}

class AboutSwitch : public ::testing::TestWithParam<AboutCase> {};

TEST_P(AboutSwitch, PrintsFourLinesOnTheTerminalAndTouchesNothingElse) {
  Session s(GameOptions(GetParam().args));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  // Byte for byte: no mode switch, no colour, no cursor movement.
  EXPECT_EQ(s.Output(), AboutLines());
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(s.RowText(row), kAbout[row] + std::string(80 - kAbout[row].size(), ' '));
  }
  EXPECT_FALSE(s.AltScreenEverOn());
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_EQ(s.ReadFile("WORDS.DAT"), std::nullopt) << "the about text reads no word bank";
}

// The command tail is the arguments joined with single blanks, leading blanks
// skipped, letters compared in either case.
INSTANTIATE_TEST_SUITE_P(Tails, AboutSwitch,
                         ::testing::Values(AboutCase{{"/about"}}, AboutCase{{"/ABOUT"}},
                                           AboutCase{{"/AbOuT"}}, AboutCase{{"/?"}},
                                           AboutCase{{"/help"}}, AboutCase{{"/HELP"}},
                                           AboutCase{{"  /about"}}, AboutCase{{"   /?"}},
                                           AboutCase{{" /Help"}}, AboutCase{{"", "/about"}},
                                           AboutCase{{"", "", "/?"}}));

class AboutRedirected : public ::testing::TestWithParam<RedirectCase> {};

// Redirected output gets the lines as bytes with CR LF ends, and the terminal
// gets nothing at all.
TEST_P(AboutRedirected, WritesCrLfLinesToStdout) {
  Options options = GameOptions({"/about"});
  options.in = GetParam().in;
  options.out = GetParam().out;
  Session s(options);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(s.StdoutBytes(), AboutLines());
  EXPECT_EQ(s.Output(), "");
  EXPECT_TRUE(TerminalGivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(Streams, AboutRedirected,
                         ::testing::Values(RedirectCase{Stream::kTerminal, Stream::kPipe},
                                           RedirectCase{Stream::kTerminal, Stream::kFile},
                                           RedirectCase{Stream::kNull, Stream::kPipe}));

// Only output matters to the about text: with input redirected it still goes
// to the terminal as ordinary lines.
TEST(AboutSwitch, IgnoresRedirectedInput) {
  Options options = GameOptions({"/?"});
  options.in = Stream::kNull;
  Session s(options);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(s.Output(), AboutLines());
  EXPECT_TRUE(TerminalGivenBack(s));
}

}  // namespace
}  // namespace e2e
