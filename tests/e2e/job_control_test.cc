// Ctrl+Z and the shell: the game stops as the terminal's own suspend key
// would stop it, whatever stands between it and the shell, and an ignored
// stop stays ignored. Stop signals sent from outside are in signals_test.cc.
#include <signal.h>

#include <filesystem>

#include "e2e/checks.h"

namespace e2e {
namespace {

const std::string kBank = "CRANE";
// How xterm-256color's terminfo leaves the alternate screen.
constexpr std::string_view kMainScreen = "\x1b[?1049l";

class CtrlZ : public ::testing::TestWithParam<bool> {};

// Ctrl+Z suspends: the terminal given back while stopped, the whole screen
// again once continued, and typing goes on. In an orphaned process group
// the kernel drops the stop, and the game simply goes on.
TEST_P(CtrlZ, SuspendsAndResumesWithTheLettersTyped) {
  const bool job = GetParam();
  Options options = GameOptions();
  options.job = job;
  Session s(options);
  ASSERT_TRUE(AtEntry(s, kBank));
  const size_t before = s.Output().size();
  s.Send(keys::kCtrlZ);
  if (job) {
    ASSERT_TRUE(s.WaitUntil([&] { return ProcessState(s.Pid()) == 'T'; }))
        << "never stopped; state " << ProcessState(s.Pid());
    s.WaitQuiet();
    EXPECT_TRUE(TerminalGivenBackMeanwhile(s));
    s.Signal(SIGCONT);
  }
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find(kMainScreen, before) != std::string::npos; }))
      << "the terminal was never given back";
  ASSERT_TRUE(s.WaitUntil([&] { return s.AltScreen() && ScreenIs(s, BoardRows({"AB"}, 1)); }))
      << ScreenIs(s, BoardRows({"AB"}, 1));
  // Cells that did not change are written again too.
  EXPECT_NE(s.Output().find("Guess 1/6", s.Output().rfind(kMainScreen)), std::string::npos)
      << "no full repaint";
  s.Send("c");
  EXPECT_TRUE(WaitForEntry(s, 1, "ABC"));
  EXPECT_TRUE(StaysIdle(s));
  EXPECT_TRUE(EndsByCtrlC(s));
}

INSTANTIATE_TEST_SUITE_P(Jobs, CtrlZ, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "job" : "orphaned"; });

class StopKeeps : public ::testing::TestWithParam<const char*> {};

// A palette the player set (a colour theme, the Linux console's own) is the
// terminal's, not the game's: no string that sets the colours back to the
// terminal's defaults (OSC 104, or the Linux console's ESC ] R) goes out
// from the stop to the repaint, as none goes out at start.
TEST_P(StopKeeps, ThePlayersPalette) {
  Options options = GameOptions();
  options.job = true;
  options.env["TERM"] = GetParam();
  Session s(options);
  ASSERT_TRUE(AtEntry(s, kBank));
  const size_t before = s.Output().size();
  s.Send(keys::kCtrlZ);
  ASSERT_TRUE(s.WaitUntil([&] { return ProcessState(s.Pid()) == 'T'; }))
      << "never stopped; state " << ProcessState(s.Pid());
  s.WaitQuiet();
  const size_t stopped = s.Output().size();
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("Guess 1/6", stopped) != std::string::npos; }))
      << "no repaint";
  s.WaitQuiet();
  ASSERT_TRUE(ScreenIs(s, BoardRows({"AB"}, 1)));
  const std::string bytes = s.Output().substr(before);
  EXPECT_EQ(bytes.find("\x1b]104"), std::string::npos) << ::testing::PrintToString(bytes);
  EXPECT_EQ(bytes.find("\x1b]R"), std::string::npos) << ::testing::PrintToString(bytes);
  EXPECT_EQ(s.Output().find("\x1b]104"), std::string::npos) << "at start";
  EXPECT_TRUE(EndsByCtrlC(s));
}

INSTANTIATE_TEST_SUITE_P(Terminals, StopKeeps, ::testing::Values("xterm-256color", "linux"),
                         [](const auto& p) { return std::string(p.param) == "linux" ? "linux" : "xterm"; });

struct ShellCase {
  const char* name;
  std::string command;  // typed at the shell's prompt
  bool after = true;    // it says "after" once the game has ended
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.name; }

constexpr std::string_view kPrompt = "zk$ ";

class UnderAShell : public ::testing::TestWithParam<ShellCase> {};

// An interactive shell runs the game with something in between that waits
// for it: Ctrl+Z stops the whole job, so the prompt is back within a second,
// and fg brings the game back as it was, repainted, to go on typing.
TEST_P(UnderAShell, CtrlZGivesThePromptBackAndFgTheGame) {
  const ShellCase& c = GetParam();
  Options options;
  options.program = "/bin/sh";
  options.args = {"-i"};
  options.env["PS1"] = std::string(kPrompt);
  options.env["ENV"] = std::nullopt;
  options.env["GAME"] = ZENKAPUR_BINARY;
  Session s(options);
  s.WriteFile("WORDS.DAT", kBank);
  s.WriteFile("play", "#!/bin/sh\n\"$GAME\"\necho after\n");
  std::filesystem::permissions(s.Dir() / "play", std::filesystem::perms::owner_all);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText(kPrompt)) << s.ScreenText();
  s.Send(c.command + "\r");
  ASSERT_TRUE(WaitForHelp(s));
  ASSERT_TRUE(CloseHelp(s));
  s.Send("ab");
  ASSERT_TRUE(WaitForEntry(s, 1, "AB"));

  const size_t before = s.Output().size();
  const auto pressed = s.Send(keys::kCtrlZ);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find(kPrompt, before) != std::string::npos; }))
      << "no prompt after Ctrl+Z:\n" << s.ScreenText();
  EXPECT_LT(PtyClock::now() - pressed, Duration{1000});
  s.WaitQuiet();
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(s.Find("Stopped")) << s.ScreenText();

  s.Send("fg\r");
  ASSERT_TRUE(s.WaitUntil([&] { return s.AltScreen() && ScreenIs(s, BoardRows({"AB"}, 1)); }))
      << ScreenIs(s, BoardRows({"AB"}, 1));
  s.Send("c");
  EXPECT_TRUE(WaitForEntry(s, 1, "ABC"));
  const size_t playing = s.Output().size();
  s.Send(keys::kCtrlC);
  // The prompt once the job is over, the terminal the shell's again.
  EXPECT_TRUE(s.WaitUntil([&] { return s.Output().find(kPrompt, playing) != std::string::npos; }))
      << s.ScreenText();
  if (c.after) {
    EXPECT_NE(s.Output().find("after", playing), std::string::npos) << s.ScreenText();
  }
  EXPECT_TRUE(BankUnchanged(s, kBank));
  s.Send("exit\r");
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Jobs, UnderAShell,
                         ::testing::Values(ShellCase{"sh_c", "sh -c '\"$GAME\"; echo after'"},
                                           ShellCase{"script_without_exec", "./play"},
                                           ShellCase{"the_shells_own_job", "\"$GAME\"", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Started with the stop signal ignored (a program that wants no stops):
// Ctrl+Z is then a key like any other that means nothing, and the game
// neither stops nor leaves the full screen.
TEST(CtrlZ, IsAnIgnoredKeyWhereStopsAreIgnored) {
  Options options = GameOptions();
  options.job = true;
  options.program = "/usr/bin/env";
  options.args = {"--ignore-signal=TSTP", ZENKAPUR_BINARY};
  Session s(options);
  ASSERT_TRUE(AtEntry(s, kBank));
  const size_t before = s.Output().size();
  s.Send(keys::kCtrlZ);
  s.Send("c");
  ASSERT_TRUE(WaitForEntry(s, 1, "ABC"));
  s.WaitQuiet(Duration{300});
  EXPECT_NE(ProcessState(s.Pid()), 'T');
  EXPECT_EQ(s.Output().find(kMainScreen, before), std::string::npos) << "left the full screen";
  EXPECT_TRUE(ScreenIs(s, BoardRows({"ABC"}, 1)));
  EXPECT_TRUE(EndsByCtrlC(s));
}

}  // namespace
}  // namespace e2e
