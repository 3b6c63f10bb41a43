// End-to-end harness: runs a real program (zenkapur by default) on a fresh
// pseudo-terminal and reads the screen back through libvterm, the way a
// player's terminal would show it. The session itself is the shared one of
// support/pty/pty_session.h; here are what the game's suites add to it.
//
// Terminal positions are 0-based (row, col) over the whole terminal. Game
// positions are 1-based (row, col) on the 40 x 25 play screen, which the game
// centres at ((cols - 40) / 2, (rows - 25) / 2).
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <string_view>

#include "support/key_texts.h"
#include "support/pty/pty_session.h"

namespace e2e {

using Duration = PtyDuration;
using Stream = PtyStream;

// Where standard input and output go, as a test case.
struct RedirectCase {
  Stream in;
  Stream out;
};
inline void PrintTo(const RedirectCase& c, std::ostream* os) {
  *os << "stdin " << StreamName(c.in) << ", stdout " << StreamName(c.out);
}

// The game unless another program is named.
struct Options : PtyOptions {
  Options() { program = ZENKAPUR_BINARY; }
  // The PC colour that cells in the terminal's default colours stand for
  // on the play screen; -1: none, they read back as -1.
  int default_fg = -1;
  // The program run by a shell that does `prepare` first (limits, modes,
  // ignored signals); the program then takes the shell's place.
  void After(const std::string& prepare) {
    args.insert(args.begin(), {"-c", prepare + " && exec \"$0\" \"$@\"", program});
    program = "/bin/sh";
  }
};

// A session whose failures to set up are test failures, and which knows
// where the game's 40 x 25 play screen sits.
class Session : public PtySession {
 public:
  explicit Session(Options options = {});

  void WriteFile(const std::string& name, std::string_view bytes) const;
  ::testing::AssertionResult Start();

  // The play screen.
  TermPos GameOrigin() const;
  // Its colour, where it is the terminal's default, as Options::default_fg.
  TermCell GameCell(int row, int col) const;
  std::string GameRow(int row) const;
  // `count` cells of a game row from `col`.
  std::string GameSpan(int row, int col, int count) const;
  // Rows 1-25 back to back, so a line that wrapped at column 40 reads on.
  std::string GameText() const;

 private:
  int default_fg_;
};

// Equal c_iflag, c_oflag, c_cflag, c_lflag and c_cc; the differences named.
::testing::AssertionResult SameTermios(const termios& before, const termios& after);

// The child is gone and left the terminal as it found it: the alternate
// screen left, the cursor shown, the modes unchanged.
::testing::AssertionResult TerminalGivenBack(const Session& session);

// Sorted five-letter capitals without separators, enough words that a draw
// of the secret has plenty to choose from.
std::string SmallBank();
// The game's own WORDS.DAT when it is there and well-formed, else SmallBank.
std::string GameBank();

}  // namespace e2e
