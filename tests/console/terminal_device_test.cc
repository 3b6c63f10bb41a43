// The terminal device on a real pseudo-terminal: a child process runs the
// device with the pty as its controlling terminal, the test plays the
// terminal at the master side and reads the child's reports from a pipe.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "display/console/terminal.h"
#include "support/screen_text.h"

namespace {

struct PtySetup {
  const char* term = "xterm-256color";  // nullptr: unset
  const char* locale = "C.UTF-8";
  bool tty_stdin = true;
  bool ignore_hangup = false;
  // Runs the device in a job of its own under a session leader, as a shell
  // does, so that it can really be stopped.
  bool job = false;
};

struct Child {
  pid_t pid = -1;     // the process that runs the device
  pid_t waited = -1;  // the one whose status tells how it ended
  int master = -1;
  int slave = -1;  // kept open here to read the terminal modes
  int report = -1;
  std::string out;       // what the child wrote to the terminal
  std::string reported;  // what it wrote to the report pipe
  struct termios found {};

  ~Child() {
    if (waited > 0) {
      kill(waited, SIGKILL);
      if (pid != waited) kill(pid, SIGKILL);
      waitpid(waited, nullptr, 0);
    }
    for (const int fd : {master, slave, report})
      if (fd >= 0) close(fd);
  }
};

using Body = std::function<void(int report)>;

void Report(int fd, std::string_view text) {
  if (write(fd, text.data(), text.size()) < 0) _exit(99);
}

[[noreturn]] void RunBody(const PtySetup& setup, const Body& body, int report) {
  if (setup.term)
    setenv("TERM", setup.term, 1);
  else
    unsetenv("TERM");
  setenv("LC_ALL", setup.locale, 1);
  const struct rlimit no_core {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const int sig : {SIGTERM, SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH})
    signal(sig, SIG_DFL);
  signal(SIGHUP, setup.ignore_hangup ? SIG_IGN : SIG_DFL);
  body(report);
  _exit(0);
}

// The session leader of a job: puts the job in the foreground, tells its pid
// and each stop, and ends as the job ended.
[[noreturn]] void LeadJob(const PtySetup& setup, const Body& body, int report) {
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    for (int i = 0; i < 2000 && tcgetpgrp(STDIN_FILENO) != getpid(); ++i) usleep(1000);
    RunBody(setup, body, report);
  }
  setpgid(job, job);
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDIN_FILENO, job);
  Report(report, "pid:" + std::to_string(job) + ";");
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) _exit(98);
    if (WIFSTOPPED(status)) {
      Report(report, "stopped;");
    } else if (WIFEXITED(status)) {
      _exit(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      signal(WTERMSIG(status), SIG_DFL);
      kill(getpid(), WTERMSIG(status));
      _exit(97);
    }
  }
}

bool Pump(Child& c, int ms, const std::function<bool()>& until = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (until && until()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    struct pollfd fds[2] = {{c.master, POLLIN, 0}, {c.report, POLLIN, 0}};
    poll(fds, 2, static_cast<int>(left.count()));
    char buf[4096];
    if (c.master >= 0 && (fds[0].revents & POLLIN)) {
      const ssize_t n = read(c.master, buf, sizeof buf);
      if (n > 0) c.out.append(buf, static_cast<size_t>(n));
    }
    if (fds[1].revents & POLLIN) {
      const ssize_t n = read(c.report, buf, sizeof buf);
      if (n > 0) c.reported.append(buf, static_cast<size_t>(n));
    }
    if ((fds[1].revents & POLLHUP) && !(fds[1].revents & POLLIN))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool WaitReport(Child& c, const std::string& text, int ms = 5000) {
  return Pump(c, ms, [&] { return c.reported.find(text) != std::string::npos; });
}

// A moment more of output, for what was written just before a report.
void Settle(Child& c) { Pump(c, 100); }

// The child's end: its wait status, or -1 when it is still running.
int WaitExit(Child& c, int ms = 5000) {
  int status = -1;
  Pump(c, ms, [&] {
    int st = 0;
    if (waitpid(c.waited, &st, WNOHANG) != c.waited) return false;
    status = st;
    return true;
  });
  if (status != -1) {
    c.waited = -1;
    // What it wrote just before it ended may still be on the way.
    for (int quiet = 0; quiet < 3;) {
      const size_t before = c.out.size() + c.reported.size();
      Pump(c, 10);
      quiet = c.out.size() + c.reported.size() == before ? quiet + 1 : 0;
    }
  }
  return status;
}

void Type(Child& c, std::string_view bytes) {
  ASSERT_EQ(write(c.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void Resize(Child& c, int rows, int cols) {
  const struct winsize ws {static_cast<unsigned short>(rows), static_cast<unsigned short>(cols),
                           0, 0};
  ioctl(c.master, TIOCSWINSZ, &ws);
}

struct termios Modes(const Child& c) {
  struct termios t {};
  tcgetattr(c.slave, &t);
  return t;
}

bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::unique_ptr<Child> Start(const PtySetup& setup, const Body& body) {
  auto c = std::make_unique<Child>();
  const struct winsize ws {30, 80, 0, 0};
  if (openpty(&c->master, &c->slave, nullptr, nullptr, &ws) != 0) return nullptr;
  tcgetattr(c->slave, &c->found);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return nullptr;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    close(c->master);
    setsid();
    ioctl(c->slave, TIOCSCTTY, 0);
    if (setup.tty_stdin) {
      dup2(c->slave, STDIN_FILENO);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
    }
    dup2(c->slave, STDOUT_FILENO);
    close(c->slave);
    if (setup.job) LeadJob(setup, body, pipe_fds[1]);
    RunBody(setup, body, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  c->report = pipe_fds[0];
  c->pid = c->waited = pid;
  fcntl(c->master, F_SETFL, O_NONBLOCK);
  if (setup.job) {
    if (!WaitReport(*c, ";")) return nullptr;
    c->pid = std::atoi(c->reported.c_str() + 4);
    c->reported.erase(0, c->reported.find(';') + 1);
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
    EXPECT_EQ(child->reported, "refused") << c.why;
    EXPECT_EQ(child->out, "") << c.why;
    EXPECT_TRUE(SameModes(Modes(*child), child->found)) << c.why;
  }
}

TEST(TerminalDevice, FullScreenAndBackExactlyAsFound) {
  auto child = Start({}, ShowHelloUntilQ);
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  const struct termios raw = Modes(*child);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  Type(*child, "q");
  const int status = WaitExit(*child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(child->reported, "upclosed");
  EXPECT_TRUE(SameModes(Modes(*child), child->found));
  EXPECT_TRUE(InOrder(child->out, {kEnterFull, kHideCursor, "HELLO", kShowCursor, kLeaveFull}))
      << child->out;
  EXPECT_NE(child->out.find("48;5;16m"), std::string::npos) << "black, not the theme's colour 0";
}

TEST(TerminalDevice, KeysArriveDecoded) {
  auto child = Start({}, [](int report) {
    TerminalDevice device;
    if (!device.Open()) _exit(90);
    Report(report, "up");
    std::vector<Text> keys;
    for (int i = 0; i < 50 && keys.size() < 7; ++i) device.ReadKeys(100, keys);
    device.Close();
    Report(report, KeysInHex(keys));
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  Type(*child, "\x1bOPa");
  Type(*child, "\x1b");  // alone: Esc once the escape delay has passed
  Pump(*child, 150);
  Type(*child, "\x1b[1;2P");
  Type(*child, "\x1b[99~");  // unknown: nothing
  Type(*child, "\xc3\xa9\r\x03");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_EQ(child->reported, "up003b 61 1b 0054 82 0d 03 ");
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
  const size_t shown = child->out.size();
  ASSERT_TRUE(WaitReport(*child, "2"));
  Settle(*child);
  EXPECT_EQ(child->out.size(), shown) << child->out.substr(shown);
  Type(*child, "x");
  ASSERT_TRUE(WaitReport(*child, "3"));
  Settle(*child);
  const std::string change = child->out.substr(shown);
  EXPECT_NE(change.find('Z'), std::string::npos);
  EXPECT_LT(change.size(), 64u) << change;  // a move, the colour, the glyph
  Type(*child, "x");
  EXPECT_EQ(WaitExit(*child), 0);
}

TEST(TerminalDevice, NoticeWhenTooSmallRepaintWhenItFits) {
  auto child = Start({}, ShowHelloUntilQ);
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  Settle(*child);
  size_t mark = child->out.size();
  auto shows = [&](const char* text) {
    return Pump(*child, 3000, [&] { return child->out.find(text, mark) != std::string::npos; });
  };
  Resize(*child, 20, 39);
  EXPECT_TRUE(shows("40 x 24 needed"));
  EXPECT_TRUE(shows("39 x 20 now"));
  Settle(*child);
  EXPECT_EQ(child->out.find("HELLO", mark), std::string::npos);
  mark = child->out.size();
  Resize(*child, 40, 100);
  EXPECT_TRUE(shows("HELLO"));
  Settle(*child);
  mark = child->out.size();
  kill(child->pid, SIGCONT);
  EXPECT_TRUE(shows("HELLO")) << "SIGCONT repaints";
  Type(*child, "q");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_TRUE(SameModes(Modes(*child), child->found));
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
  size_t mark = child->out.size();
  auto shows = [&](const char* text) {
    return Pump(*child, 3000, [&] { return child->out.find(text, mark) != std::string::npos; });
  };
  Resize(*child, 24, 80);
  EXPECT_TRUE(shows("HELLO"));
  EXPECT_TRUE(shows("LAST")) << "row 24";
  Settle(*child);
  EXPECT_EQ(child->out.find("needed", mark), std::string::npos) << child->out.substr(mark);
  mark = child->out.size();
  Type(*child, "m");
  ASSERT_TRUE(WaitReport(*child, "marked;"));
  EXPECT_TRUE(shows("40 x 25 needed"));
  EXPECT_TRUE(shows("80 x 24 now"));
  Settle(*child);
  EXPECT_EQ(child->out.find("HELLO", mark), std::string::npos);
  mark = child->out.size();
  Type(*child, "c");
  ASSERT_TRUE(WaitReport(*child, "cleared;"));
  EXPECT_TRUE(shows("HELLO"));
  Type(*child, "q");
  EXPECT_EQ(WaitExit(*child), 0);
}

// Stopped from outside: the terminal is given back while stopped, the full
// screen taken again and repainted on SIGCONT.
TEST(TerminalDevice, SuspendAndResume) {
  auto child = Start({.job = true}, ShowHelloUntilQ);
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  Settle(*child);
  const size_t mark = child->out.size();
  kill(child->pid, SIGTSTP);
  ASSERT_TRUE(WaitReport(*child, "stopped;"));
  Settle(*child);
  EXPECT_TRUE(SameModes(Modes(*child), child->found));
  EXPECT_TRUE(InOrder(child->out.substr(mark), {kShowCursor, kLeaveFull}));
  const size_t stopped = child->out.size();
  kill(child->pid, SIGCONT);
  EXPECT_TRUE(Pump(*child, 3000, [&] {
    return InOrder(child->out.substr(stopped), {kEnterFull, kHideCursor, "HELLO"});
  })) << child->out.substr(stopped);
  Type(*child, "q");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_TRUE(SameModes(Modes(*child), child->found));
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
    if (sig != SIGABRT) kill(child->pid, sig);
    const int status = WaitExit(*child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << " " << status;
    Settle(*child);
    EXPECT_TRUE(SameModes(Modes(*child), child->found)) << strsignal(sig);
    EXPECT_TRUE(InOrder(child->out, {kEnterFull, "HELLO", kLeaveFull})) << strsignal(sig);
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
  close(child->master);
  child->master = -1;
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
    Report(report, KeysInHex(keys));
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up"));
  // The read takes the modes only once it runs; a slow machine may need a while.
  EXPECT_TRUE(Pump(*child, 5000, [&] { return (Modes(*child).c_lflag & (ICANON | ECHO)) == 0; }));
  Type(*child, "x");
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_EQ(child->reported, "up78 ");
  EXPECT_EQ(child->out, "") << "no echo";
  EXPECT_TRUE(SameModes(Modes(*child), child->found));
}

TEST(TerminalDevice, PlainOutput) {
  struct {
    const char* locale;
    bool redirected;
    std::string want;
  } cases[] = {
      {"C.UTF-8", false, "\xe2\x95\x90\xe2\x98\xba" "A\r\n"},  // ═☺A, the tty adds the CR
      {"C", false, "=oA\r\n"},
      {"C.UTF-8", true, "\xcd\x01" "A\r\n"},
  };
  for (const auto& c : cases) {
    auto child = Start({.locale = c.locale}, [redirected = c.redirected](int report) {
      if (redirected) dup2(report, STDOUT_FILENO);
      TerminalDevice device;
      device.WritePlain("\xcd\x01", false);
      device.WritePlain("A", true);
    });
    ASSERT_TRUE(child);
    EXPECT_EQ(WaitExit(*child), 0);
    Settle(*child);
    EXPECT_EQ(c.redirected ? child->reported : child->out, c.want) << c.locale << c.redirected;
  }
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
    const std::string& out = child->out;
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
      Report(report, KeysInHex(keys) + ";");
    }
    device.Close();
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitReport(*child, "up;"));
  Settle(*child);
  EXPECT_EQ(child->reported, "up;") << "ended without a key";
  Type(*child, "a");
  ASSERT_TRUE(WaitReport(*child, "up;61 ;"));
  Settle(*child);
  const size_t mark = child->out.size();
  Resize(*child, 40, 100);
  ASSERT_TRUE(WaitReport(*child, "up;61 ;;"));
  EXPECT_TRUE(Pump(*child, 3000, [&] { return child->out.find("HELLO", mark) != std::string::npos; }));
  Type(*child, "\x1b");
  ASSERT_TRUE(WaitReport(*child, "up;61 ;;1b ;"));
  EXPECT_EQ(WaitExit(*child), 0);
  EXPECT_TRUE(SameModes(Modes(*child), child->found));
}

}  // namespace
