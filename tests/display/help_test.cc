/*
 * Draws the help box with ShowHelp and checks the screen it leaves. Two tests run once per
 * palette, chosen by the bool parameter, true for mono: one compares the screen with a golden
 * copy, the other the colours of single example tiles. The last fills 40 columns with '#' first,
 * so covered cells can be told from those left alone.
 */
#include "control/state/state.h"
#include "display/console/cp437.h"
#include "display/display.h"
#include "guess/guess.h"
#include "support/screen_text.h"

namespace {

class HelpTest : public ScriptedTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    StartPlayScreen(GetParam() ? kMonoPalette : kColorPalette);
  }
};

TEST_P(HelpTest, OpeningScreenIsTheHelpOverTheEmptyBoard) {
  DrawBoard();
  ShowHelp();
  EXPECT_TRUE(MatchesGolden(GetParam() ? "opening_mono" : "opening_colour"));
  EXPECT_EQ(Screen().row, 21);
  EXPECT_EQ(Screen().col, 1);
  EXPECT_EQ(Screen().color, Palette.ColorAbsent);
}

TEST_P(HelpTest, ExampleTilesShowTheScoringColors) {
  ShowHelp();
  // Rows and columns count from 1 on the screen but cells from 0, so color(11, 5) reads
  // cells[10][4].
  const auto color = [](int row, int col) { return Screen().cells[row - 1][col - 1].color; };
  EXPECT_EQ(color(11, 5), Palette.ColorCorrect);   // W of WUMBO
  EXPECT_EQ(color(15, 11), Palette.ColorPresent);  // D of RADIO
  EXPECT_EQ(color(19, 14), Palette.ColorAbsent);   // A of GREAT
  EXPECT_EQ(color(19, 11), Palette.ColorBlank);    // E of GREAT
  EXPECT_EQ(color(4, 10), 15);                     // the box text
}

INSTANTIATE_TEST_SUITE_P(Palettes, HelpTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Mono" : "Color"; });

TEST_F(ScriptedTest, HelpLeavesTitleColumn40AndRows23To25Alone) {
  SetTextMode();
  Palette = kColorPalette;
  SetColor(3);
  for (int row = 1; row <= kScreenRows; ++row) {
    MoveCursor(row, 1);
    PutText(std::string(40, '#'));
  }
  ShowHelp();
  for (const int row : {1, 2, 23, 24, 25}) EXPECT_EQ(ScreenRowText(row), std::string(40, '#'));
  // Index 39 is column 40, which keeps its '#', and index 0 is column 1, which the box must have
  // blanked.
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(ScreenRowText(row)[39], '#') << "row " << row;
    EXPECT_EQ(ScreenRowText(row)[0], ' ') << "row " << row;
  }
}

}  // namespace
