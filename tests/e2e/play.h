// What the suites of play share: starting a game, guessing, reading the
// board back tile by tile, and the text the play screen should show.
//
// Board row r (1-6) has its tiles on game rows 3r + 2 to 3r + 4, tile k (1-5)
// in columns 3k + 1 to 3k + 3, so its letters on row 3r + 3, columns 5, 8,
// 11, 14, 17. Panel letter n (0-25 for A-Z) has its tile on rows
// 5 + 3(n div 6) to 7 + 3(n div 6), columns 21 + 3(n mod 6) to 23 + 3(n mod 6).
#pragma once

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game.h"
#include "support/strings.h"

namespace e2e {

inline constexpr std::string_view kGiveUp = "Give up (Y/N)?   ";
inline constexpr std::string_view kNotInBank = "Not in word bank!";
inline constexpr std::string_view kPlayAgain = "  Play again (Y/N)?";

inline std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// `text` padded with blanks to `width`.
inline std::string Padded(std::string text, size_t width = 5) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// The colour of a 3 x 3 tile when all nine cells share it, else -1.
inline int TileFg(const Session& s, int top, int left) {
  const int fg = s.GameCell(top, left).fg;
  for (int dr = 0; dr < 3; ++dr)
    for (int dc = 0; dc < 3; ++dc)
      if (s.GameCell(top + dr, left + dc).fg != fg) return -1;
  return fg;
}

// Board row r's tiles, left to right.
inline std::vector<int> RowColors(const Session& s, int r) {
  std::vector<int> colors;
  for (int k = 1; k <= 5; ++k) colors.push_back(TileFg(s, 3 * r + 2, 3 * k + 1));
  return colors;
}

inline int PanelColor(const Session& s, char letter) {
  const int n = letter - 'A';
  return TileFg(s, 5 + 3 * (n / 6), 21 + 3 * (n % 6));
}

// The five letter cells of board row r.
inline std::string RowLetters(const Session& s, int r) {
  std::string letters;
  for (int k = 1; k <= 5; ++k) letters += s.GameCell(3 * r + 3, 3 * k + 2).ch;
  return letters;
}

// Waits until board row r reads `letters` (padded) painted as the row in
// play, white frames and letters.
inline ::testing::AssertionResult WaitForEntry(Session& s, int r, const std::string& letters) {
  const std::string want = Padded(letters);
  const std::vector<int> white(5, 15);
  if (s.WaitUntil([&] { return RowLetters(s, r) == want && RowColors(s, r) == white; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << r << " never read \"" << want << "\" in colour 15; the screen:\n"
         << s.ScreenText();
}

// Empties board row r with Backspace, so that the next keys meet the row as
// a fresh game's first try does.
inline ::testing::AssertionResult ClearEntry(Session& s, int r) {
  s.Send(Repeat(keys::kBackspace, 5));
  return WaitForEntry(s, r, "");
}

// The 25 rows of the play screen as a board drawn on a cleared screen shows
// it: `guesses` on board rows 1, 2, ..., the counter at try `row`.
inline std::vector<std::string> BoardRows(const std::vector<std::string>& guesses, int row) {
  std::vector<std::string> rows(25, std::string(40, ' '));
  rows[1] = std::string(14, ' ') + std::string(kTitle) + std::string(16, ' ');
  for (int r = 1; r <= 6; ++r) {
    const std::string letters = Padded(r <= static_cast<int>(guesses.size()) ? guesses[r - 1] : "");
    std::string top = "   " + Repeat("╒═╕", 5) + "  ";
    std::string middle = "  " + std::to_string(r);
    for (const char c : letters) middle += "│" + std::string(1, c) + "│";
    middle += "  ";
    std::string bottom = "   " + Repeat("╘═╛", 5) + "  ";
    if (r < 6) {
      const int first = 6 * (r - 1), count = std::min(6, 26 - first);
      const std::string pad(3 * (6 - count) + 2, ' ');
      top += Repeat("╒═╕", count) + pad;
      for (int n = first; n < first + count; ++n)
        middle += "│" + std::string(1, static_cast<char>('A' + n)) + "│";
      middle += pad;
      bottom += Repeat("╘═╛", count) + pad;
    } else {
      top += "╒" + Repeat("═", 16) + "╕  ";
      middle += "│   Guess " + std::to_string(row) + "/6    │  ";
      bottom += "╘" + Repeat("═", 16) + "╛  ";
    }
    rows[3 * r + 1] = top;
    rows[3 * r + 2] = middle;
    rows[3 * r + 3] = bottom;
  }
  return rows;
}

// The board rows with the end-of-game line on row 23 and the prompt on 24.
inline std::vector<std::string> EndRows(const std::vector<std::string>& guesses, int row,
                                        const std::string& end_line) {
  std::vector<std::string> rows = BoardRows(guesses, row);
  rows[22] = Padded(end_line, 40);
  rows[23] = Padded(std::string(kPlayAgain), 40);
  return rows;
}

// Rows 1 to `rows` of the screen against `want`, row by row; the rows that
// differ are named.
inline ::testing::AssertionResult ScreenIs(const Session& s, const std::vector<std::string>& want,
                                           int rows = 25) {
  std::ostringstream diff;
  for (int row = 1; row <= rows; ++row) {
    const std::string got = s.GameRow(row);
    if (got != want[row - 1])
      diff << "row " << row << ":\n  got  \"" << got << "\"\n  want \"" << want[row - 1] << "\"\n";
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff.str() << "the screen:\n" << s.ScreenText();
}

// The help box over rows 3-22: its frame, first line and first example.
inline ::testing::AssertionResult HelpIsUp(const Session& s) {
  std::ostringstream wrong;
  if (s.GameSpan(3, 1, 39) != " ╒" + Repeat("═", 36) + "╕") wrong << "row 3\n";
  if (s.GameSpan(4, 1, 39) != " │ Guess the ZenKAPur in six tries.   │") wrong << "row 4\n";
  if (s.GameSpan(11, 2, 17) != "│ │W││U││M││B││O│") wrong << "row 11\n";
  for (int row = 5; row <= 21; ++row)
    if (s.GameSpan(row, 2, 1) != "│" || s.GameSpan(row, 39, 1) != "│")
      wrong << "row " << row << "\n";
  if (s.GameSpan(22, 1, 39) != " ╘" + Repeat("═", 36) + "╛") wrong << "row 22\n";
  if (s.GameSpan(2, 15, 10) != kTitle) wrong << "the title\n";
  if (wrong.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no help box, wrong at:\n"
                                       << wrong.str() << s.ScreenText();
}

// Waits for the help to be drawn to its last line, then checks it.
inline ::testing::AssertionResult WaitForHelp(Session& s) {
  if (s.WaitForText(kHelpText) && s.WaitForText(kHelpLastLine) && WaitForHelpBottom(s))
    return HelpIsUp(s);
  return ::testing::AssertionFailure() << "no help; the screen:\n" << s.ScreenText();
}

// CARTE once and CRANE 6552 times: the secret is CRANE but about once in
// 6553 games, and CARTE scores every colour against it.
inline std::string CarteBank() {
  std::string bank = "CARTE";
  while (bank.size() < 32765) bank += "CRANE";
  return bank;
}

// Starts the game on `bank`, closes the opening help and waits for the
// first try's board, the output settled.
inline ::testing::AssertionResult StartGame(Session& s, const std::string& bank) {
  if (auto help = StartToHelp(s, bank); !help) return help;
  if (auto board = CloseHelp(s); !board) return board;
  if (!s.WaitForScreen("Guess 1/6"))
    return ::testing::AssertionFailure() << "no first try; the screen:\n" << s.ScreenText();
  return ::testing::AssertionSuccess();
}

// Types `word` into board row r, enters it and waits for what follows: the
// next try's board, or the end of the game. `row`: what the row reads before
// Enter, when letters were there already.
inline ::testing::AssertionResult Guess(Session& s, int r, const std::string& word,
                                        const std::string& row = "") {
  s.Send(word);
  if (auto typed = WaitForEntry(s, r, row.empty() ? Upper(word) : row); !typed) return typed;
  s.Send(keys::kEnter);
  const std::string next = "Guess " + std::to_string(r + 1) + "/6";
  if (s.WaitUntil([&] { return s.Find(kPlayAgain) || (r < 6 && s.Find(next)); }) && s.WaitQuiet())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no board after guessing " << word << "; the screen:\n"
                                       << s.ScreenText();
}

// Gives up at the row in play, `typed` there first and not entered, and
// waits for the play-again prompt.
inline ::testing::AssertionResult GiveUp(Session& s, int row, const std::string& typed = "") {
  if (!typed.empty()) {
    s.Send(typed);
    if (auto entry = WaitForEntry(s, row, Upper(typed)); !entry) return entry;
  }
  s.Send(keys::kEsc);
  if (!s.WaitForScreen(kGiveUp)) return ::testing::AssertionFailure() << s.ScreenText();
  s.Send("y");
  if (s.WaitForScreen(kPlayAgain)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no end after giving up:\n" << s.ScreenText();
}

// Gives up the first try and answers N: the game ends.
inline ::testing::AssertionResult GiveUpAndEnd(Session& s) {
  if (auto given = GiveUp(s, 1); !given) return given;
  s.Send("n");
  if (s.WaitForExit()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "N did not end the game:\n" << s.ScreenText();
}

// Two words: a first guess of ABOUT that does not win tells that the secret
// is CRANE, and ABOUT can then be guessed again and again.
inline const std::string kTwoWords = "ABOUTCRANE";

// Plays kTwoWords until a game's first guess, ABOUT, does not win:
// the secret is then CRANE. A game that ABOUT wins is answered with Y.
inline ::testing::AssertionResult FirstGuessMisses(Session& s) {
  for (int game = 1; game <= 30; ++game) {
    if (auto guessed = Guess(s, 1, "about"); !guessed) return guessed;
    if (!s.Find(kPlayAgain)) return ::testing::AssertionSuccess();
    if (s.GameSpan(23, 1, 28) != "  Genius! The word was ABOUT")
      return ::testing::AssertionFailure() << "a win at try 1 without Genius:\n" << s.ScreenText();
    s.Send("y");
    if (!s.WaitForGone(kPlayAgain) || !s.WaitForScreen("Guess 1/6"))
      return ::testing::AssertionFailure() << "no new game after Y:\n" << s.ScreenText();
  }
  return ::testing::AssertionFailure() << "ABOUT was the secret of 30 games in a row";
}

}  // namespace e2e
