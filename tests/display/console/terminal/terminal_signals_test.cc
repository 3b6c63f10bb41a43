// The signal handling under the terminal device, each case in a child of
// its own: what a signal leaves behind stays there.
#include "display/console/terminal/terminal_signals.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "support/pty/pty_session.h"
#include "support/sanitizer.h"

namespace {

struct Ended {
  int status = 0;
  std::string written;  // what the child wrote to its report pipe
};

// Runs body in a child with standard input on /dev/null, so that no mode
// it sets can reach a terminal the tests run on.
Ended RunChild(const std::function<void(int report)>& body) {
  PtyOptions options;
  options.in = PtyStream::kNull;
  options.body = [&body](int report) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    body(report);
  };
  PtySession child(std::move(options));
  if (!child.Start()) {
    ADD_FAILURE() << child.Error();
    return {};
  }
  if (!child.WaitForExit()) {
    ADD_FAILURE() << "the child did not end";
    return {};
  }
  return {child.WaitStatus().value_or(0), child.Reported()};
}

[[gnu::noinline]] int Deeper(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return Deeper(depth + 1) + frame[0];
}

// A stack overflow leaves no stack to run a handler on: the crash handler
// has one of its own, writes the restore text and lets the fault end the
// process.
TEST(CrashHandler, StackOverflowStillGivesTheTerminalBack) {
  const Ended ended = RunChild([](int report) {
    struct termios modes {};
    KeepFoundModes(modes, "restored");
    KeepOutput(report);
    CatchSignals(false);
    Deeper(0);
  });
  EXPECT_EQ(ended.written, "restored");
  if (kSanitized) {
    // After ours, the sanitizer's report and its own way of ending.
    EXPECT_TRUE(WIFSIGNALED(ended.status) || WEXITSTATUS(ended.status) == 1) << ended.status;
  } else {
    ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
    EXPECT_EQ(WTERMSIG(ended.status), SIGSEGV);
  }
}

// The restore text is kept whole however long terminfo makes it.
TEST(CrashHandler, WritesTheWholeRestoreText) {
  const std::string text(5000, 'r');
  const Ended ended = RunChild([&](int report) {
    struct termios modes {};
    KeepFoundModes(modes, text);
    KeepOutput(report);
    CatchSignals(false);
    raise(SIGBUS);
  });
  EXPECT_EQ(ended.written, text);
  EXPECT_TRUE(WIFSIGNALED(ended.status) || (kSanitized && WEXITSTATUS(ended.status) == 1))
      << ended.status;
}

// A signal that came before the wait began ends it at once: the wait can
// never sleep on a request it has not seen.
TEST(WaitForEvents, EndsAtOnceForASignalThatCameBefore) {
  const Ended ended = RunChild([](int report) {
    CatchSignals(false);
    raise(SIGTERM);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const int ready = WaitForEvents(nullptr, 0, 5000, false);
    const int err = errno;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long ms = (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
    const std::string line = std::to_string(ready) + " " + (err == EINTR ? "EINTR" : "other") +
                             " " + (ms < 1000 ? "at once" : "late") + " " +
                             std::to_string(EndRequested());
    if (write(report, line.data(), line.size()) < 0) _exit(2);
    EndIfAsked();
  });
  EXPECT_EQ(ended.written, "-1 EINTR at once " + std::to_string(SIGTERM));
  ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
  EXPECT_EQ(WTERMSIG(ended.status), SIGTERM);
}

// While only a request to end counts, other signals neither end the wait
// nor get lost.
TEST(WaitForEvents, OtherSignalsWaitTheirTurn) {
  const Ended ended = RunChild([](int report) {
    CatchSignals(true);
    raise(SIGWINCH);
    const int ready = WaitForEvents(nullptr, 0, 50, false);
    std::string line = std::to_string(ready) + (SignalsPending() ? " pending" : " none");
    TakeSignals();
    if (SignalsPending()) line += " kept";
    if (write(report, line.data(), line.size()) < 0) _exit(2);
  });
  EXPECT_EQ(ended.written, "0 pending");
  EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << ended.status;
}

// What is ready comes back as poll() says it, whichever call waits: input
// to read, room to write, a descriptor of -1 passed over.
TEST(WaitForEvents, AnswersAsPollDoes) {
  const Ended ended = RunChild([](int report) {
    CatchSignals(false);
    int empty[2], full[2];
    if (pipe(empty) != 0 || pipe(full) != 0 || write(full[1], "x", 1) != 1) _exit(2);
    struct pollfd fds[4] = {{empty[0], POLLIN, 0}, {full[0], POLLIN, 0}, {-1, POLLIN, 0},
                            {empty[1], POLLOUT, 0}};
    const int ready = WaitForEvents(fds, 4, 1000, true);
    const int none = WaitForEvents(fds, 1, 20, true);
    std::string line = std::to_string(ready) + " " + std::to_string(none);
    for (const pollfd& fd : fds) line += " " + std::to_string(fd.revents);
    if (write(report, line.data(), line.size()) < 0) _exit(2);
  });
  EXPECT_EQ(ended.written, "2 0 0 " + std::to_string(POLLIN) + " 0 " + std::to_string(POLLOUT));
}

}  // namespace
