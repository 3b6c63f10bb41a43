// Closing the opening help and ending with Ctrl+C: exit status 0 and the
// terminal given back exactly as it was found. Ending by a signal is in
// signals_test.cc.
#include <cctype>

#include "e2e/game.h"

namespace e2e {
namespace {

struct EndCase {
  std::vector<std::string> args;
  // Closes the opening help and is discarded: bytes, or a key as the
  // terminal encodes it.
  std::string_view closing_key;
  VTermKey closing_vterm_key = VTERM_KEY_NONE;
  std::string typed;  // letters typed into the first row
  int rows = 25, cols = 80;
  std::map<std::string, std::optional<std::string>> env;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.closing_key)) << " key " << c.closing_vterm_key
      << " then " << ::testing::PrintToString(c.typed) << " at " << c.cols << "x" << c.rows;
  for (const auto& [name, value] : c.env) *os << " " << name << "=" << value.value_or("(unset)");
}

// The letter cell of tile k (1-5) of board row 1.
int LetterCol(int k) { return 5 + 3 * (k - 1); }

EndCase Case(std::vector<std::string> args, std::string_view closing_key, std::string typed,
             int rows = 25, int cols = 80,
             std::map<std::string, std::optional<std::string>> env = {}) {
  return EndCase{std::move(args), closing_key, VTERM_KEY_NONE, std::move(typed), rows, cols,
                 std::move(env)};
}

EndCase Case(VTermKey closing_key, std::string typed) {
  return EndCase{{}, "", closing_key, std::move(typed), 25, 80, {}};
}

class CtrlCEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(CtrlCEnds, ExitsZeroAndGivesTheTerminalBack) {
  const EndCase& c = GetParam();
  Options options = GameOptions(c.args, c.rows, c.cols);
  options.env = c.env;
  Session s(options);
  ASSERT_TRUE(StartToHelp(s));
  if (c.closing_vterm_key != VTERM_KEY_NONE)
    s.PressKey(c.closing_vterm_key);
  else
    s.Send(c.closing_key);
  ASSERT_TRUE(WaitForBoard(s));
  // The key that closed the help never reaches the first guess.
  s.WaitQuiet(Duration{200});
  EXPECT_EQ(s.GameCell(6, LetterCol(1)).ch, " ") << s.ScreenText();

  s.Send(c.typed);
  for (size_t k = 0; k < c.typed.size(); ++k) {
    const std::string letter(1, static_cast<char>(std::toupper(c.typed[k])));
    const int col = LetterCol(static_cast<int>(k) + 1);
    ASSERT_TRUE(s.WaitUntil([&] { return s.GameCell(6, col).ch == letter; })) << s.ScreenText();
    EXPECT_EQ(s.GameCell(6, col).fg, 15);
  }

  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(s.TermSignal(), std::nullopt);
  EXPECT_TRUE(TerminalGivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(Cases, CtrlCEnds,
                         ::testing::Values(Case({}, " ", ""), Case({}, "x", "ab"),
                                           Case({"/mono"}, keys::kEnter, "abcde"),
                                           Case({}, keys::kEsc, "q"), Case({}, keys::kF1, ""),
                                           Case(VTERM_KEY_UP, "zz"), Case({}, " ", "abc", 25, 40),
                                           Case({}, " ", "ab", 30, 100, {{"TERM", "xterm"}}),
                                           Case({}, " ", "w", 25, 80,
                                                {{"LANG", "C"}, {"LC_ALL", "C"}})));

}  // namespace
}  // namespace e2e
