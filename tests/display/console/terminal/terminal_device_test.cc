// The terminal device on a real pseudo-terminal: a child process runs the
// device with the pty as its controlling terminal, the test plays the
// terminal at the master side and reads the child's reports from a pipe.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "display/console/terminal/terminal.h"
#include "support/pty/pty_session.h"
#include "support/screen_text.h"

namespace {

using Child = PtySession;
using std::chrono::milliseconds;

struct PtySetup {
  const char* term = "xterm-256color";  // nullptr: unset
  const char* locale = "C.UTF-8";
  bool tty_stdin = true;
  bool ignore_hangup = false;
  // Runs the device in a job of its own under a session leader, as a shell
  // does, so that it can really be stopped.
  bool job = false;
};

using Body = std::function<void(int report)>;

void Report(int fd, std::string_view text) {
  if (write(fd, text.data(), text.size()) < 0) _exit(99);
}

bool WaitReport(Child& c, const std::string& text, int ms = 5000) {
  return c.WaitUntil([&] { return c.Reported().find(text) != std::string::npos; },
                     milliseconds(ms));
}

// A moment more of output, for what was written just before a report.
void Settle(Child& c) { c.Pump(milliseconds(100)); }

// The child's end once all it wrote has been read: its wait status, or -1
// when it is still running.
int WaitExit(Child& c, int ms = 5000) {
  return c.WaitForExit(milliseconds(ms)) ? c.WaitStatus().value_or(-1) : -1;
}

termios Modes(const Child& c) { return c.TermiosNow(); }

bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The body runs in a child that leads a session of its own on a fresh
// 30 x 80 pseudo-terminal.
std::unique_ptr<Child> Start(const PtySetup& setup, const Body& body) {
  PtyOptions options;
  options.rows = 30;
  options.cols = 80;
  options.in = setup.tty_stdin ? PtyStream::kTerminal : PtyStream::kNull;
  options.job = setup.job;
  options.env["TERM"] = setup.term ? std::optional<std::string>(setup.term) : std::nullopt;
  options.env["LC_ALL"] = setup.locale;
  options.body = [ignore_hangup = setup.ignore_hangup, body](int report) {
    const struct rlimit no_core {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (ignore_hangup) signal(SIGHUP, SIG_IGN);
    body(report);
  };
  auto c = std::make_unique<Child>(std::move(options));
  if (!c->Start()) {
    ADD_FAILURE() << c->Error();
    return nullptr;
  }
  return c;
}

ScreenGrid Marked(std::string_view text) {
  ScreenGrid grid;
  for (size_t i = 0; i < text.size(); ++i) grid.cells[0][i] = {static_cast<uint8_t>(text[i]), 14};
  return grid;
}

// Opens, shows HELLO, reports "up", and reads keys until q.
void ShowHelloUntilQ(int report) {
  TerminalDevice device;
  if (!device.Open()) _exit(90);
  device.Present(Marked("HELLO"));
  Report(report, "up");
  std::vector<Text> keys;
  while (std::find(keys.begin(), keys.end(), Text("q")) == keys.end()) device.ReadKeys(100, keys);
  device.Close();
  Report(report, "closed");
}

const char kEnterFull[] = "\x1b[?1049h";  // xterm's alternate screen, as terminfo says
const char kLeaveFull[] = "\x1b[?1049l";
const char kHideCursor[] = "\x1b[?25l";
const char kShowCursor[] = "\x1b[?25h";

// Whether the parts occur in this order.
bool InOrder(const std::string& s, std::initializer_list<std::string_view> parts) {
  size_t at = 0;
  for (const std::string_view part : parts) {
    at = s.find(part, at);
    if (at == std::string::npos) return false;
    at += part.size();
  }
  return true;
}

TEST(TerminalDevice, RefusesWithoutColorTextAndTouchesNothing) {
  struct {
    const char* why;
    PtySetup setup;
  } cases[] = {
      {"TERM unset", {.term = nullptr}},
      {"TERM empty", {.term = ""}},
      {"unknown type", {.term = "no-such-terminal-type"}},
      {"no cursor addressing", {.term = "dumb"}},
      {"no colour", {.term = "vt100"}},
      {"input not a terminal", {.tty_stdin = false}},
  };
  for (const auto& c : cases) {
    auto child = Start(c.setup, [](int report) {
      TerminalDevice device;
      Report(report, device.Open() ? "open" : "refused");
      device.Close();
    });
    ASSERT_TRUE(child) << c.why;
    const int status = WaitExit(*child);
    Settle(*child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.why;
    EXPECT_EQ(child->Reported(), "refused") << c.why;
    EXPECT_EQ(child->Output(), "") << c.why;
    EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart())) << c.why;
  }
}

TEST(TerminalDevice, FullScreenAndBackExactlyAsFound) {
  auto child = Start({}, ShowHelloUntilQ);
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  const struct termios raw = Modes(*child);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  child->Send("q");
  const int status = WaitExit(*child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(child->Reported(), "upclosed");
  EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart()));
  EXPECT_TRUE(InOrder(child->Output(), {kEnterFull, kHideCursor, "HELLO", kShowCursor, kLeaveFull}))
      << child->Output();
  EXPECT_NE(child->Output().find("48;5;16m"), std::string::npos)
      << "black, not the theme's colour 0";
}

TEST(TerminalDevice, KeysArriveDecoded) {
  auto child = Start({}, [](int report) {
    TerminalDevice device;
    if (!device.Open()) _exit(90);
    Report(report, "up");
    std::vector<Text> keys;
    for (int i = 0; i < 50 && keys.size() < 7; ++i) device.ReadKeys(100, keys);
    device.Close();
    Report(report, KeyNames(keys));
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  child->Send("\x1bOPa");
  child->Send("\x1b");  // alone: Esc once the escape delay has passed
  child->Pump(milliseconds(150));
  child->Send("\x1b[1;2P");
  child->Send("\x1b[99~");  // unknown: nothing
  child->Send("\xc3\xa9\r\x03");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_EQ(child->Reported(), "upF1 a Esc Shift+F1 é Enter Ctrl+C ");
}

// Waiting sends nothing; an unchanged grid sends nothing; one changed cell
// sends little.
TEST(TerminalDevice, OnlyChangedCellsAreSent) {
  auto child = Start({}, [](int report) {
    TerminalDevice device;
    if (!device.Open()) _exit(90);
    ScreenGrid grid = Marked("HELLO");
    device.Present(grid);
    Report(report, "1");
    std::vector<Text> keys;
    device.ReadKeys(300, keys);
    device.Present(grid);
    Report(report, "2");
    while (keys.empty()) device.ReadKeys(100, keys);
    grid.cells[10][20] = {'Z', 10};
    device.Present(grid);
    Report(report, "3");
    keys.clear();
    while (keys.empty()) device.ReadKeys(100, keys);
    device.Close();
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "1"));
  Settle(*child);
  const size_t shown = child->Output().size();
  ASSERT_TRUE(WaitReport(*child, "2"));
  Settle(*child);
  EXPECT_EQ(child->Output().size(), shown) << child->Output().substr(shown);
  child->Send("x");
  ASSERT_TRUE(WaitReport(*child, "3"));
  Settle(*child);
  const std::string change = child->Output().substr(shown);
  EXPECT_NE(change.find('Z'), std::string::npos);
  EXPECT_LT(change.size(), 64u) << change;  // a move, the colour, the glyph
  child->Send("x");
  EXPECT_EQ(WaitExit(*child), 0);
}

TEST(TerminalDevice, NoticeWhenTooSmallRepaintWhenItFits) {
  auto child = Start({}, ShowHelloUntilQ);
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  Settle(*child);
  size_t mark = child->Output().size();
  auto shows = [&](const char* text) {
    return child->WaitUntil(
        [&] { return child->Output().find(text, mark) != std::string::npos; }, milliseconds(3000));
  };
  child->Resize(20, 39);
  EXPECT_TRUE(shows("40 x 24 needed"));
  EXPECT_TRUE(shows("39 x 20 now"));
  Settle(*child);
  EXPECT_EQ(child->Output().find("HELLO", mark), std::string::npos);
  mark = child->Output().size();
  child->Resize(40, 100);
  EXPECT_TRUE(shows("HELLO"));
  Settle(*child);
  mark = child->Output().size();
  kill(child->Pid(), SIGCONT);
  EXPECT_TRUE(shows("HELLO")) << "SIGCONT repaints";
  child->Send("q");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart()));
}

// A 24-row window shows rows 1-24 while row 25 is blank, and the notice
// while row 25 holds a character.
TEST(TerminalDevice, TwentyFourRowsWhileRowTwentyFiveIsBlank) {
  auto child = Start({}, [](int report) {
    TerminalDevice device;
    if (!device.Open()) _exit(90);
    ScreenGrid grid = Marked("HELLO");
    for (int c = 0; c < 4; ++c) grid.cells[23][c] = {static_cast<uint8_t>("LAST"[c]), 7};
    grid.cells[24][1] = {0, 7};    // shows nothing, as a blank does
    grid.cells[24][2] = {255, 7};
    device.Present(grid);
    Report(report, "up;");
    for (const char* step : {"marked;", "cleared;"}) {
      std::vector<Text> keys;
      while (keys.empty()) device.ReadKeys(100, keys);
      grid.cells[24][39] = step[0] == 'm' ? ScreenCell{'Z', 7} : ScreenCell{};
      device.Present(grid);
      Report(report, step);
    }
    std::vector<Text> keys;
    while (keys.empty()) device.ReadKeys(100, keys);
    device.Close();
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up;"));
  Settle(*child);
  size_t mark = child->Output().size();
  auto shows = [&](const char* text) {
    return child->WaitUntil(
        [&] { return child->Output().find(text, mark) != std::string::npos; }, milliseconds(3000));
  };
  child->Resize(24, 80);
  EXPECT_TRUE(shows("HELLO"));
  EXPECT_TRUE(shows("LAST")) << "row 24";
  Settle(*child);
  EXPECT_EQ(child->Output().find("needed", mark), std::string::npos)
      << child->Output().substr(mark);
  mark = child->Output().size();
  child->Send("m");
  ASSERT_TRUE(WaitReport(*child, "marked;"));
  EXPECT_TRUE(shows("40 x 25 needed"));
  EXPECT_TRUE(shows("80 x 24 now"));
  Settle(*child);
  EXPECT_EQ(child->Output().find("HELLO", mark), std::string::npos);
  mark = child->Output().size();
  child->Send("c");
  ASSERT_TRUE(WaitReport(*child, "cleared;"));
  EXPECT_TRUE(shows("HELLO"));
  child->Send("q");
  EXPECT_EQ(WaitExit(*child), 0);
}

// Stopped from outside: the terminal is given back while stopped, the full
// screen taken again and repainted on SIGCONT.
TEST(TerminalDevice, SuspendAndResume) {
  auto child = Start({.job = true}, ShowHelloUntilQ);
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  Settle(*child);
  const size_t mark = child->Output().size();
  kill(child->Pid(), SIGTSTP);
  ASSERT_TRUE(child->WaitUntil([&] { return ProcessState(child->Pid()) == 'T'; }));
  Settle(*child);
  EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart()));
  EXPECT_TRUE(InOrder(child->Output().substr(mark), {kShowCursor, kLeaveFull}));
  const size_t stopped = child->Output().size();
  kill(child->Pid(), SIGCONT);
  EXPECT_TRUE(child->WaitUntil(
      [&] { return InOrder(child->Output().substr(stopped), {kEnterFull, kHideCursor, "HELLO"}); },
      milliseconds(3000)))
      << child->Output().substr(stopped);
  child->Send("q");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart()));
}

// Asked to end, or crashing: the terminal back, then the death by signal.
TEST(TerminalDevice, SignalsEndWithTheTerminalGivenBack) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    auto child = Start({}, [sig](int report) {
      TerminalDevice device;
      if (!device.Open()) _exit(90);
      device.Present(Marked("HELLO"));
      Report(report, "up");
      if (sig == SIGABRT) {
        usleep(100000);
        std::abort();
      }
      std::vector<Text> keys;
      for (;;) device.ReadKeys(100, keys);
    });
    ASSERT_TRUE(child) << strsignal(sig);
    ASSERT_TRUE(WaitReport(*child, "up")) << strsignal(sig);
    if (sig != SIGABRT) kill(child->Pid(), sig);
    const int status = WaitExit(*child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << " " << status;
    Settle(*child);
    EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart())) << strsignal(sig);
    EXPECT_TRUE(InOrder(child->Output(), {kEnterFull, "HELLO", kLeaveFull})) << strsignal(sig);
  }
}

// The terminal closed under a game that ignores SIGHUP (nohup): it still ends.
TEST(TerminalDevice, EndOfInputEndsTheProcess) {
  auto child = Start({.ignore_hangup = true}, [](int report) {
    TerminalDevice device;
    if (!device.Open()) _exit(90);
    Report(report, "up");
    std::vector<Text> keys;
    for (;;) device.ReadKeys(1000, keys);
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  Settle(*child);
  child->CloseTerminal();
  const int status = WaitExit(*child, 3000);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
}

// Outside full-screen mode a read takes single keys without echo, and the
// terminal's own mode comes back after it.
TEST(TerminalDevice, ReadOutsideFullScreen) {
  auto child = Start({}, [](int report) {
    TerminalDevice device;
    Report(report, "up");
    std::vector<Text> keys;
    while (keys.empty()) device.ReadKeys(1000, keys);
    Report(report, KeyNames(keys));
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  // The read takes the modes only once it runs; a slow machine may need a while.
  EXPECT_TRUE(child->WaitUntil([&] { return (Modes(*child).c_lflag & (ICANON | ECHO)) == 0; },
                               milliseconds(5000)));
  child->Send("x");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_EQ(child->Reported(), "upx ");
  EXPECT_EQ(child->Output(), "") << "no echo";
  EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart()));
}

// Box glyphs as Unicode in UTF-8; outside it, the terminal's line drawing
// and ASCII stand-ins, never a raw byte.
TEST(TerminalDevice, GlyphsInEachLocale) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    auto child = Start({.locale = locale}, [](int report) {
      TerminalDevice device;
      if (!device.Open()) _exit(90);
      device.Present(Marked("\xcd\x82\x0d\x1b"));  // ═ é ♪ ←
      device.Close();
      Report(report, "done");
    });
    ASSERT_TRUE(child);
    EXPECT_EQ(WaitExit(*child), 0);
    Settle(*child);
    const std::string& out = child->Output();
    if (std::string_view(locale) == "C") {
      EXPECT_TRUE(InOrder(out, {"\x1b(0", "q", "e*"})) << out;
      EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char ch) { return ch & 0x80; }), 0);
    } else {
      EXPECT_TRUE(InOrder(out, {"\xe2\x95\x90\xc3\xa9\xe2\x99\xaa\xe2\x86\x90"})) << out;
    }
  }
}

// A wait without a timeout ends at a key, at a resize once it is repainted
// (with no key), and at a lone Esc once its delay has passed.
TEST(TerminalDevice, WaitWithoutATimeout) {
  auto child = Start({}, [](int report) {
    TerminalDevice device;
    if (!device.Open()) _exit(90);
    device.Present(Marked("HELLO"));
    Report(report, "up;");
    for (int wait = 0; wait < 3; ++wait) {
      std::vector<Text> keys;
      device.ReadKeys(-1, keys);
      Report(report, KeyNames(keys) + ";");
    }
    device.Close();
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up;"));
  Settle(*child);
  EXPECT_EQ(child->Reported(), "up;") << "ended without a key";
  child->Send("a");
  ASSERT_TRUE(WaitReport(*child, "up;a ;"));
  Settle(*child);
  const size_t mark = child->Output().size();
  child->Resize(40, 100);
  ASSERT_TRUE(WaitReport(*child, "up;a ;;"));
  EXPECT_TRUE(child->WaitUntil(
      [&] { return child->Output().find("HELLO", mark) != std::string::npos; },
      milliseconds(3000)));
  child->Send("\x1b");
  ASSERT_TRUE(WaitReport(*child, "up;a ;;Esc ;"));
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_TRUE(SameModes(Modes(*child), child->TermiosAtStart()));
}

}  // namespace
