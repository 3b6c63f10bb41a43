// The harness itself, against /bin/sh: what the game suites rely on it to see.
#include "e2e/checks.h"

#include <signal.h>

namespace e2e {
namespace {

// Options starts out naming the game, so the program is replaced here; a test may still change
// streams, size or environment before it makes the Session.
Options Shell(const std::string& script) {
  Options options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  return options;
}

struct ColorCase {
  // Holds a backslash and octal digits, not a real escape byte: the shell's printf decodes it.
  const char* sgr;
  int fg;
  int bg;
};

// Goes through std::string because gtest prints a char pointer with its address as well.
void PrintTo(const ColorCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.sgr));
}

class HarnessColor : public ::testing::TestWithParam<ColorCase> {};

// Both ways a bright colour reaches the screen (16-colour SGR, bold on the
// 8-colour set) read as the same PC colour; PC and ANSI order red and blue
// differently.
TEST_P(HarnessColor, ReadsPcColor) {
  const ColorCase c = GetParam();
  Session s(Shell(std::string("printf '") + c.sgr + "X\\033[0m'"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit());
  const TermCell cell = s.Cell(0, 0);
  EXPECT_EQ(cell.ch, "X");
  EXPECT_EQ(cell.fg, c.fg);
  EXPECT_EQ(cell.bg, c.bg);
}

// ANSI counts red as 1 and blue as 4, PC colours the other way round. So SGR 33, red and green, is
// ANSI 3 but PC 6, and SGR 34 is ANSI 4 but PC 1; bright adds 8, which makes 1;33 colour 14. -1 is
// a colour left at the terminal's default. The last case is reverse video: green on black reads as
// 0 on 2.
INSTANTIATE_TEST_SUITE_P(
    Sgr, HarnessColor,
    ::testing::Values(ColorCase{"", -1, -1}, ColorCase{"\\033[32m", 2, -1},
                      ColorCase{"\\033[1;32m", 10, -1}, ColorCase{"\\033[92m", 10, -1},
                      ColorCase{"\\033[33m", 6, -1}, ColorCase{"\\033[1;33m", 14, -1},
                      ColorCase{"\\033[93m", 14, -1}, ColorCase{"\\033[34m", 1, -1},
                      ColorCase{"\\033[90m", 8, -1}, ColorCase{"\\033[1;37m", 15, -1},
                      ColorCase{"\\033[38;5;11m", 14, -1}, ColorCase{"\\033[38;5;226m", 14, -1},
                      ColorCase{"\\033[38;2;255;255;255m", 15, -1}, ColorCase{"\\033[37;40m", 7, 0},
                      ColorCase{"\\033[38;5;248;48;5;16m", 7, 0}, ColorCase{"\\033[38;5;240m", 8, -1},
                      ColorCase{"\\033[1;37;44m", 15, 1}, ColorCase{"\\033[32;40;7m", 0, 2}));

TEST(Harness, TracksAlternateScreenAndCursor) {
  // The `read` holds the child in the alternate screen until Enter comes, so the first checks
  // can't race with its leaving.
  Session s(
      Shell("printf 'main'; printf '\\033[?1049h\\033[?25lalt'; read x;"
            "printf '\\033[?25h\\033[?1049l'"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("alt"));
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_FALSE(s.Find("main"));
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.AltScreenEverOn());
  EXPECT_TRUE(TerminalGivenBack(s));
  // Mode 1049 brings back the main screen's contents, so the text hidden a moment ago must be
  // found again.
  EXPECT_TRUE(s.Find("main"));
}

// A character whose bytes the child wrote apart reads whole, here after
// plain text and over three reads; the child writes the next part once the
// first has been seen.
TEST(Harness, ReadsACharacterWrittenInParts) {
  // Echo is off because an echoed Enter would itself lengthen the output and end the wait below
  // before the child's next byte arrives. The three bytes 342, 225 and 220 together are U+2550 in
  // UTF-8.
  Session s(Shell("stty -echo; printf 'ab\\342'; read x; printf '\\225'; read x; printf '\\220cd'; read x"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("ab"));
  for (int part = 2; part <= 3; ++part) {
    // Measured before the key is sent; taken later, the size could already include the awaited
    // byte, and the wait would then run out.
    const size_t before = s.Output().size();
    s.Send(keys::kEnter);
    ASSERT_TRUE(s.WaitUntil([&] { return s.Output().size() > before; })) << "part " << part;
  }
  ASSERT_TRUE(s.WaitForText("cd")) << s.ScreenText();
  // Seven bytes: two letters, three for the box character, two letters.
  EXPECT_EQ(s.RowText(0).substr(0, 7), "ab\u2550cd");
  s.Send(keys::kEnter);
  EXPECT_TRUE(s.WaitForExit());
}

// The first script touches neither the alternate screen nor the cursor, so the modes alone must
// make TerminalGivenBack fail. The second makes the same change and undoes it from the `stty -g`
// copy, which must pass.
TEST(Harness, SeesTerminalModesLeftChanged) {
  Session changed(Shell("stty raw -echo"));
  ASSERT_TRUE(changed.Start());
  ASSERT_TRUE(changed.WaitForExit());
  EXPECT_FALSE(SameTermios(changed.TermiosAtStart(), changed.TermiosNow()));
  EXPECT_FALSE(TerminalGivenBack(changed));

  Session restored(Shell("saved=$(stty -g); stty raw -echo; stty \"$saved\""));
  ASSERT_TRUE(restored.Start());
  ASSERT_TRUE(restored.WaitForExit());
  EXPECT_TRUE(TerminalGivenBack(restored));
}

TEST(Harness, ReportsExitStatusAndSignals) {
  Session status(Shell("exit 3"));
  ASSERT_TRUE(status.Start());
  ASSERT_TRUE(status.WaitForExit());
  EXPECT_EQ(status.ExitCode(), 3);
  EXPECT_EQ(status.TermSignal(), std::nullopt);

  // With `exec`, sleep takes over the shell's process, so the signal ends the very process whose
  // status is read. An exit code and a signal exclude each other: whichever did not happen is
  // nullopt.
  Session killed(Shell("echo ready; exec sleep 30"));
  ASSERT_TRUE(killed.Start());
  ASSERT_TRUE(killed.WaitForText("ready"));
  killed.Signal(SIGTERM);
  ASSERT_TRUE(killed.WaitForExit());
  EXPECT_EQ(killed.TermSignal(), SIGTERM);
  EXPECT_EQ(killed.ExitCode(), std::nullopt);

  Options nowhere;
  nowhere.program = "/no/such/program";
  Session missing(nowhere);
  // A program that can't be run shows as a failed result from Start, which the test can expect.
  EXPECT_FALSE(missing.Start());
}

struct StreamCase {
  Stream in;
  Stream out;
  const char* ttys;  // what `test -t` says of fds 0 and 1
};

void PrintTo(const StreamCase& c, std::ostream* os) {
  PrintTo(RedirectCase{c.in, c.out}, os);
}

class HarnessStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(HarnessStreams, RedirectsStdinAndStdout) {
  // The T and F letters go to stderr, which stays on the terminal in every case; so they reach
  // Output even when stdout is sent elsewhere.
  Options options = Shell(
      "for fd in 0 1; do if [ -t $fd ]; then printf T >&2; else printf F >&2; fi; done;"
      "printf 'out\\r\\n'");
  options.in = GetParam().in;
  options.out = GetParam().out;
  Session s(options);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit());
  const std::string ttys = GetParam().ttys;
  if (GetParam().out == Stream::kTerminal) {
    EXPECT_EQ(s.Output(), ttys + "out\r\r\n");  // the terminal adds CR to LF
  } else {
    EXPECT_EQ(s.Output(), ttys);
    // What goes to the null device can't be read back. A pipe or file must hold the bytes as
    // written, with one CR, since no terminal has processed them.
    if (GetParam().out != Stream::kNull) {
      EXPECT_EQ(s.StdoutBytes(), "out\r\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, HarnessStreams,
                         ::testing::Values(StreamCase{Stream::kTerminal, Stream::kTerminal, "TT"},
                                           StreamCase{Stream::kNull, Stream::kTerminal, "FT"},
                                           StreamCase{Stream::kPipe, Stream::kTerminal, "FT"},
                                           StreamCase{Stream::kFile, Stream::kTerminal, "FT"},
                                           StreamCase{Stream::kTerminal, Stream::kPipe, "TF"},
                                           StreamCase{Stream::kTerminal, Stream::kFile, "TF"},
                                           StreamCase{Stream::kNull, Stream::kNull, "FF"}));

// `read` needs the newline to finish the line. Input from a pipe is not echoed, so Output holds
// the child's answer and nothing else.
TEST(Harness, PipesStdinThrough) {
  Options options = Shell("read line; printf '<%s>' \"$line\"");
  options.in = Stream::kPipe;
  Session s(options);
  ASSERT_TRUE(s.Start());
  s.SendStdin("piped\n");
  s.CloseStdin();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Output(), "<piped>");
}

TEST(Harness, ResizeReachesTheChild) {
  // A shell runs a trap only after its foreground command ends, so the short sleeps let the new
  // size print soon. The trap is set before the first `stty size`, so once "25 80" shows, a resize
  // can't come too early.
  Session s(Shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.05; done"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("25 80"));
  s.Resize(30, 100);
  ASSERT_TRUE(s.WaitForText("30 100"));
  EXPECT_EQ(s.Rows(), 30);
  EXPECT_EQ(s.Cols(), 100);
}

// Keys as raw bytes, split, and as the terminal encodes them in the mode the
// program asked for (application cursor keys after DECCKM).
TEST(Harness, DeliversKeys) {
  // dd stops after exactly ten bytes: three each for F1, Left and Up, and one for Ctrl-C. Raw mode
  // hands Ctrl-C over as byte 003, where it would otherwise interrupt the child. "go" is printed
  // after the mode switches, so waiting for it ensures that they are in force.
  Session s(
      Shell("stty raw -echo; printf '\\033[?1hgo';"
            "dd bs=1 count=10 2>/dev/null | od -An -c; stty sane"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("go"));
  s.Send(keys::kF1);
  s.SendSlowly(keys::kLeft, Duration{20});
  // Only this key is encoded by the terminal: application mode gives ESC O A, while Left, sent as
  // raw bytes, stays ESC [ D.
  s.PressKey(VTERM_KEY_UP);
  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Find("033   O   P 033   [   D 033   O   A 003")) << s.ScreenText();
}

TEST(Harness, RunsInItsOwnDirectoryAndEnvironment) {
  Options options =
      Shell("cat WORDS.DAT; printf '|%s|%s|%s' \"$LANG\" \"${TERM-unset}\" \"$EXTRA\"");
  // nullopt removes TERM from the environment, and `${TERM-unset}` tells that apart from an empty
  // value. LANG is not set here, so its value comes from the harness.
  options.env = {{"TERM", std::nullopt}, {"EXTRA", "x"}};
  Session s(options);
  s.WriteFile("WORDS.DAT", "CRANE\x1b[2J");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Output(), "CRANE\x1b[2J|C.UTF-8|unset|x");
  EXPECT_FALSE(s.Find("CRANE"));  // the raw bytes did clear the screen
}

TEST(Harness, LocatesTheGameArea) {
  // Cursor addresses count from 1. The origin is (31 - 25) / 2 = 3 and (101 - 40) / 2 = 30, so
  // 4;31 is game cell (1, 1) and 28;70 is game cell (25, 40).
  Options options = Shell("printf '\\033[4;31HZ\\033[28;70H\\342\\225\\222\\342\\225\\220ab'");
  options.rows = 31;
  options.cols = 101;
  Session s(options);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.GameOrigin().row, 3);
  EXPECT_EQ(s.GameOrigin().col, 30);
  EXPECT_EQ(s.GameCell(1, 1).ch, "Z");
  // The span starts in the last game column and reads on past the play screen's edge.
  EXPECT_EQ(s.GameSpan(25, 40, 4), "╒═ab");
  const auto at = s.Find("ab");
  ASSERT_TRUE(at);
  EXPECT_EQ(at->row, 27);
  // Columns count cells, not bytes: the two box characters fill 69 and 70, so "ab" starts at 71.
  EXPECT_EQ(at->col, 71);
}

// Only a job (its parent in the terminal's session) can be stopped by
// SIGTSTP; an orphaned process group does not stop. Either way the status
// and the processor time come back.
TEST(Harness, RunsAJobThatStopSignalsStop) {
  for (const bool job : {true, false}) {
    SCOPED_TRACE(job ? "job" : "orphaned");
    Options options = Shell("echo ready; exec sleep 30");
    options.job = job;
    Session s(options);
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForText("ready"));
    ASSERT_TRUE(s.WaitUntil([&] { return ProcessState(s.Pid()) == 'S'; }));
    s.Signal(SIGTSTP);
    // For the orphan the expected answer is false, so this wait runs its full length.
    EXPECT_EQ(s.WaitUntil([&] { return ProcessState(s.Pid()) == 'T'; }, Duration{1000}), job);
    // A stopped process acts on SIGTERM only once it is continued; without SIGCONT the job would
    // not end.
    s.Signal(SIGCONT);
    s.Signal(SIGTERM);
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.TermSignal(), SIGTERM);
  }
  Options failing = Shell("exit 7");
  failing.job = true;
  Session status(failing);
  ASSERT_TRUE(status.Start());
  ASSERT_TRUE(status.WaitForExit());
  EXPECT_EQ(status.ExitCode(), 7);
}

// Closing the terminal hangs it up: the session's leader gets SIGHUP, and
// the harness sees the end of the output.
TEST(Harness, ClosesTheTerminal) {
  // `exec` keeps the process id, so sleep itself is the session's leader and dies of the hangup.
  Session s(Shell("echo ready; exec sleep 30"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("ready"));
  s.CloseTerminal();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.TermSignal(), SIGHUP);
}

TEST(Harness, MeasuresChildCpuTime) {
  for (const bool job : {false, true}) {
    // The loop uses only what the shell does itself, so the time is spent in the measured process.
    // It is read after the exit, for a direct child and for a job alike.
    Options options = Shell("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done");
    options.job = job;
    Session s(options);
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForExit(Duration{60000}));
    EXPECT_GT(s.CpuSeconds(), 0.0) << (job ? "job" : "child");
  }
}

}  // namespace
}  // namespace e2e
