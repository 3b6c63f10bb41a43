/*
 * Adapts the shared pseudo-terminal session to the game's tests: set-up errors become test
 * failures, and cells are read by their place on the play screen. The text readers all build on
 * GameCell, the one place where game positions turn into terminal positions. The checks on modes
 * and cursor serve for after the child's exit, and the word banks are the data a test can hand to
 * the game.
 */
#include "e2e/harness.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/files.h"

namespace e2e {
namespace {

std::string Hex(unsigned long v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

}  // namespace

// Moving into the base takes no more than the PtyOptions part, so default_fg, which Options adds,
// can still be read afterwards.
Session::Session(Options options)
    : PtySession(std::move(options)), default_fg_(options.default_fg) {
  if (!Error().empty()) ADD_FAILURE() << Error();
}

void Session::WriteFile(const std::string& name, std::string_view bytes) const {
  // The qualified name matters: unqualified, the call would find this method again and recurse.
  if (!PtySession::WriteFile(name, bytes)) ADD_FAILURE() << "cannot write " << (Dir() / name);
}

::testing::AssertionResult Session::Start() {
  if (PtySession::Start()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Error();
}

TermPos Session::GameOrigin() const {
  // Halves round down, and a terminal smaller than the play screen gets origin 0, never a negative
  // one.
  return TermPos{std::max(0, (Rows() - 25) / 2), std::max(0, (Cols() - 40) / 2)};
}

TermCell Session::GameCell(int row, int col) const {
  const TermPos origin = GameOrigin();
  TermCell cell = Cell(origin.row + row - 1, origin.col + col - 1);
  if (cell.fg < 0) cell.fg = default_fg_;
  return cell;
}

std::string Session::GameRow(int row) const { return GameSpan(row, 1, 40); }

std::string Session::GameSpan(int row, int col, int count) const {
  std::string text;
  for (int k = 0; k < count; ++k) text += GameCell(row, col + k).ch;
  return text;
}

std::string Session::GameText() const {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += GameRow(row);
  return text;
}

::testing::AssertionResult SameTermios(const termios& before, const termios& after) {
  std::ostringstream diff;
  auto flag = [&](const char* name, tcflag_t a, tcflag_t b) {
    if (a != b) diff << " " << name << " " << Hex(a) << " -> " << Hex(b) << ";";
  };
  flag("c_iflag", before.c_iflag, after.c_iflag);
  flag("c_oflag", before.c_oflag, after.c_oflag);
  flag("c_cflag", before.c_cflag, after.c_cflag);
  flag("c_lflag", before.c_lflag, after.c_lflag);
  for (size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i])
      diff << " c_cc[" << i << "] " << int{before.c_cc[i]} << " -> " << int{after.c_cc[i]} << ";";
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal modes changed:" << diff.str();
}

::testing::AssertionResult TerminalGivenBack(const Session& session) {
  if (!session.Exited()) return ::testing::AssertionFailure() << "still running";
  if (session.AltScreen()) return ::testing::AssertionFailure() << "left in the alternate screen";
  if (!session.CursorVisible()) return ::testing::AssertionFailure() << "cursor left hidden";
  return SameTermios(session.TermiosAtStart(), session.TermiosNow());
}

std::string SmallBank() {
  return "ABOUTBEACHCRANEDANCEEARTHFLAMEGRAPEHOUSEIVORYJOLLYKNIFELEMONMANGO"
         "NOBLEOCEANPIANOQUEENRADIOSUGARTIGERUNCLEVOICEWORLDYOUTHZEBRA";
}

std::string GameBank() {
  // A file that fails a check is passed over without a message. The checks want 2 to 6553 whole
  // words, capitals only, in ascending order; equal neighbours pass. Each loop runs only while
  // `ok` holds, so the five-letter compares never meet a partial word.
  if (const std::optional<std::string> read = FileBytes(ZENKAPUR_SOURCE_DIR "/WORDS.DAT")) {
    const std::string& bank = *read;
    bool ok = bank.size() >= 10 && bank.size() % 5 == 0 && bank.size() <= 32765;
    for (size_t i = 0; ok && i < bank.size(); ++i) ok = bank[i] >= 'A' && bank[i] <= 'Z';
    for (size_t i = 5; ok && i < bank.size(); i += 5) ok = bank.compare(i - 5, 5, bank, i, 5) <= 0;
    if (ok) return bank;
  }
  return SmallBank();
}

}  // namespace e2e
