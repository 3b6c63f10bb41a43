// Ordinary output on POSIX, written in a child on a pseudo-terminal of its
// own: as the locale shows it on the terminal, the bytes as they are
// elsewhere.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/pty/pty_session.h"
#include "system/posix/posix_system.h"

// Redirected, the original's lines end with CR LF and the program's own
// with LF; on the terminal both with LF, which it shows as CR LF.
TEST(PosixSystem, PlainOutput) {
  struct {
    const char* locale;
    bool redirected;
    LineEnd end;
    std::string want;
  } cases[] = {
      {"C.UTF-8", false, LineEnd::kCrLf, "\xe2\x95\x90\xe2\x98\xba" "A\r\n"},  // ═☺A
      {"C", false, LineEnd::kCrLf, "=oA\r\n"},
      {"C.UTF-8", false, LineEnd::kSystem, "\xe2\x95\x90\xe2\x98\xba" "A\r\n"},
      {"C.UTF-8", true, LineEnd::kCrLf, "\xcd\x01" "A\r\n"},
      {"C.UTF-8", true, LineEnd::kSystem, "\xcd\x01" "A\n"},
      {"C", true, LineEnd::kSystem, "\xcd\x01" "A\n"},
  };
  for (const auto& c : cases) {
    PtyOptions options;
    options.env["TERM"] = "xterm-256color";
    options.env["LC_ALL"] = c.locale;
    options.body = [redirected = c.redirected, end = c.end](int report) {
      if (redirected) dup2(report, STDOUT_FILENO);
      PosixSystem system;
      system.WritePlain("\xcd\x01", LineEnd::kNone);
      system.WritePlain("A", end);
    };
    PtySession child(std::move(options));
    ASSERT_TRUE(child.Start()) << child.Error();
    ASSERT_TRUE(child.WaitForExit(std::chrono::seconds(5)));
    EXPECT_EQ(child.WaitStatus().value_or(-1), 0);
    child.Pump(std::chrono::milliseconds(100));
    EXPECT_EQ(c.redirected ? child.Reported() : child.Output(), c.want)
        << c.locale << c.redirected << static_cast<int>(c.end);
  }
}
