/*
 * Draws the board from GameState and checks the resulting screen cells. The parameterized tests
 * compare whole screens with golden files in both palettes; the others draw over a screen filled
 * with dots, so that each cell DrawBoard leaves alone can be told from one it writes.
 */
#include "control/state/state.h"
#include "display/console/cp437.h"
#include "display/display.h"
#include "guess/guess.h"
#include "support/screen_text.h"

namespace {

class BoardTest : public ScriptedTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    StartPlayScreen(GetParam() ? kMonoPalette : kColorPalette);
  }
  std::string Suffix() const { return GetParam() ? "_mono" : "_colour"; }
};

TEST_P(BoardTest, EmptyBoard) {
  DrawBoard();
  EXPECT_TRUE(MatchesGolden("board_empty" + Suffix()));
  EXPECT_EQ(Screen().row, 23);
  EXPECT_EQ(Screen().col, 1);
  EXPECT_EQ(Screen().color, 7);
}

TEST_P(BoardTest, SecondRowInPlayAfterRadio) {
  GameState.Secret = "AUDIO";
  GameState.Guesses[0] = "RADIO";
  ScoreGuess();
  GameState.Row = 2;
  GameState.Guesses[1] = "PL";  // a guess partly typed
  DrawBoard();
  EXPECT_TRUE(MatchesGolden("board_radio" + Suffix()));
}

INSTANTIATE_TEST_SUITE_P(Palettes, BoardTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Mono" : "Color"; });

class BoardOverTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    StartPlayScreen(kColorPalette);
    SetColor(1);
    for (int row = 1; row <= kScreenRows; ++row) {
      MoveCursor(row, 1);
      PutText(std::string(40, '.'));
    }
  }
  // Rows and columns count from 1, the cells array from 0. A dot in another colour counts as
  // written.
  static bool Untouched(int row, int col) {
    const ScreenCell& cell = Screen().cells[row - 1][col - 1];
    return cell.ch == '.' && cell.color == 1;
  }
};

TEST_F(BoardOverTest, CellsOutsideTheBoardAreLeftAlone) {
  DrawBoard();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      // Guess n fills the three screen rows from 3n+2 to 3n+4. Its middle row, 3n+3, is the one
      // divisible by 3 and alone has the row number in columns 2 and 3: guess 4 has its number on
      // row 15.
      const bool never_written =
          row == 1 || row == 3 || row == 4 || row >= 23 || (row == 2 && (col < 15 || col > 24)) ||
          (row >= 5 && row <= 22 &&
           (col == 1 || col == 19 || col == 20 || col >= 39 ||
            (col <= 3 && row % 3 != 0) || (row >= 17 && row <= 19 && col >= 27)));
      EXPECT_EQ(Untouched(row, col), never_written) << "row " << row << ", column " << col;
    }
  }
}

TEST_F(BoardOverTest, RowsAfterTheRowInPlayShowNoLettersAndTwoCallsAgree) {
  // The stale word must stay hidden while Row is 3 and appear once Row reaches 6, so Row decides
  // what shows, not whether a guess is stored.
  GameState.Guesses[3] = "STALE";  // row 4, not in play yet
  GameState.Guesses[2] = "ABC";    // row 3, partly typed
  GameState.Row = 3;
  DrawBoard();
  const std::string first = ScreenAsText();
  DrawBoard();
  EXPECT_EQ(ScreenAsText(), first);
  EXPECT_EQ(ScreenRowText(12).substr(0, 19), Cp437(". 3│A││B││C││ ││ │."));
  EXPECT_EQ(ScreenRowText(15).substr(0, 19), Cp437(". 4│ ││ ││ ││ ││ │."));
  EXPECT_NE(RowGlyphs(21).find("Guess 3/6"), std::string::npos);
  GameState.Row = 6;
  DrawBoard();
  EXPECT_EQ(ScreenRowText(15).substr(0, 19), Cp437(". 4│S││T││A││L││E│."));
  EXPECT_NE(RowGlyphs(21).find("Guess 6/6"), std::string::npos);
}

}  // namespace
