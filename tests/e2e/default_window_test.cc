// The default window of most terminal emulators, 80 x 24: nothing the game
// draws reaches row 25, so the whole game is played on rows 1-24.
#include <fstream>

#include "e2e/checks.h"

namespace e2e {
namespace {

// The text rows and the colour rows (one hex digit a cell) of a golden screen.
struct Golden {
  std::vector<std::string> text, colors;
};

Golden ReadGolden(const std::string& name) {
  std::ifstream file(std::string(ZENKAPUR_SOURCE_DIR) + "/tests/goldens/" + name + ".txt");
  Golden golden;
  std::string line;
  for (int row = 0; row < 25 && std::getline(file, line); ++row) golden.text.push_back(line);
  std::getline(file, line);
  for (int row = 0; row < 25 && std::getline(file, line); ++row) golden.colors.push_back(line);
  return golden;
}

// The opening help, a miss and a win, the end-of-game line and the prompt,
// each screen in full on 24 rows, and never the notice.
TEST(DefaultWindow, WholeGameOnTwentyFourRows) {
  Session s(GameOptions({}, 24, 80));
  const std::string bank = CarteBank();
  ASSERT_TRUE(StartToHelp(s, bank));
  EXPECT_TRUE(HelpIsUp(s));
  const Golden opening = ReadGolden("opening_colour");
  ASSERT_EQ(opening.colors.size(), 25u);
  EXPECT_TRUE(ScreenIs(s, opening.text, 24));
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 40; ++col)
      EXPECT_EQ(s.GameCell(row, col).fg,
                std::stoi(opening.colors[row - 1].substr(col - 1, 1), nullptr, 16))
          << "colour at " << row << "," << col;
  const TermPos title = s.Find(kTitle).value_or(TermPos{-1, -1});
  EXPECT_EQ(title.row, 1);
  EXPECT_EQ(title.col, 20 + 14);

  ASSERT_TRUE(CloseHelp(s));
  for (int game = 1;; ++game) {
    ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
    s.WaitQuiet(Duration{300});
    EXPECT_TRUE(ScreenIs(s, BoardRows({}, 1), 24));
    ASSERT_TRUE(Guess(s, 1, "carte"));
    if (!s.Find(kPlayAgain)) break;
    ASSERT_LT(game, 3) << "CARTE drawn three times running";
    s.Send("y");
  }
  EXPECT_TRUE(ScreenIs(s, BoardRows({"CARTE"}, 2), 24));
  EXPECT_EQ(RowColors(s, 1), (std::vector<int>{2, 14, 14, 8, 2}));
  EXPECT_EQ(RowColors(s, 2), std::vector<int>(5, 15));
  ASSERT_TRUE(Guess(s, 2, "crane"));
  EXPECT_TRUE(
      ScreenIs(s, EndRows({"CARTE", "CRANE"}, 2, "  Magnificent! The word was CRANE"), 24));
  EXPECT_EQ(RowColors(s, 2), std::vector<int>(5, 2));
  EXPECT_EQ(s.Output().find("needed"), std::string::npos) << "the notice was shown";

  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_TRUE(BankUnchanged(s, bank));
}

}  // namespace
}  // namespace e2e
