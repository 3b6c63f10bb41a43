/*
 * Checks where text lands on a screen of 40 columns by 25 rows: wrapping, line ends, scrolling,
 * colour and clearing, then when the grid goes to the display and how a failure is reported. The
 * GridTest cases start in text mode and read the cells back through Screen() and ScreenRowText().
 * The cases built on ScriptedTest itself call SetTextMode when they need it, and look at the
 * scripted device and system as well. Cursor positions count from 1, but the indexes of
 * Screen().cells count from 0.
 */
#include <cmath>

#include "display/console/console.h"
#include "support/screen_text.h"

namespace {

class GridTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    SetTextMode();
  }
  static std::string At(int row, int col, int len) {
    return ScreenRowText(row).substr(col - 1, len);
  }
};

TEST_F(GridTest, TextEndingInColumn40LeavesTheNextTextOnTheNextRow) {
  // 36 + 5 - 1 = 40, so the letters just fit and the row is full when F comes.
  MoveCursor(1, 36);
  PutText("ABCDE");
  EXPECT_EQ(At(1, 36, 5), "ABCDE");
  PutText("F");
  EXPECT_EQ(At(2, 1, 1), "F");
  EXPECT_EQ(Screen().row, 2);
  EXPECT_EQ(Screen().col, 2);
}

TEST_F(GridTest, LineEndingInColumn40TakesOneRowOnly) {
  MoveCursor(3, 1);
  PutLine(std::string(40, 'x'));
  EXPECT_EQ(Screen().row, 4);
  EXPECT_EQ(Screen().col, 1);
  PutText("y");
  EXPECT_EQ(At(4, 1, 1), "y");
}

TEST_F(GridTest, TextThatDoesNotFitStartsOnTheNextRow) {
  // 38 + 5 - 1 = 42 is past column 40, so the text moves down whole instead of being split.
  MoveCursor(5, 38);
  PutText("ABCDE");
  EXPECT_EQ(At(5, 38, 3), "   ");
  EXPECT_EQ(At(6, 1, 5), "ABCDE");
}

TEST_F(GridTest, TextLongerThanARowGoesOnInTheNext) {
  const std::string long_text = std::string(40, 'a') + "bcd";
  MoveCursor(7, 1);
  PutText(long_text);
  EXPECT_EQ(ScreenRowText(7), std::string(40, 'a'));
  EXPECT_EQ(At(8, 1, 4), "bcd ");
  MoveCursor(10, 10);
  PutText(long_text);
  EXPECT_EQ(ScreenRowText(10), std::string(40, ' ')) << "moved to column 1 of the next row first";
  EXPECT_EQ(ScreenRowText(11), std::string(40, 'a'));
  EXPECT_EQ(At(12, 1, 3), "bcd");
}

TEST_F(GridTest, LineEndsScrollRows1To24AndNeverRow25) {
  // Labels the rows A to Y, so that a scroll shows as a changed letter.
  for (int row = 1; row <= kScreenRows; ++row) {
    MoveCursor(row, 1);
    PutText(std::string(1, static_cast<char>('A' + row - 1)));
  }
  MoveCursor(23, 5);
  PutLine("w");
  EXPECT_EQ(Screen().row, 24) << "row 23: no scroll";
  EXPECT_EQ(At(1, 1, 1), "A");

  MoveCursor(24, 5);
  PutLine("x");
  EXPECT_EQ(Screen().row, 24);
  EXPECT_EQ(Screen().col, 1);
  EXPECT_EQ(At(1, 1, 1), "B") << "rows 1-24 moved up one";
  EXPECT_EQ(At(23, 1, 5), "X   x");
  EXPECT_EQ(ScreenRowText(24), std::string(40, ' '));
  EXPECT_EQ(At(25, 1, 1), "Y") << "row 25 never scrolls";

  // A line end on row 25 scrolls rows 1-24 a second time, which brings C to row 1, and leaves the
  // cursor on row 24.
  MoveCursor(25, 3);
  PutLine("z");
  EXPECT_EQ(Screen().row, 24);
  EXPECT_EQ(At(25, 1, 3), "Y z");
  EXPECT_EQ(At(1, 1, 1), "C");
}

TEST_F(GridTest, TextWrappingOffRow25ScrollsLikeALineEnd) {
  // 39 + 3 - 1 = 41 does not fit and there is no row 26, so rows 1-24 scroll and the whole text
  // goes to row 24.
  MoveCursor(25, 39);
  PutText("abc");
  EXPECT_EQ(At(24, 1, 3), "abc");
  EXPECT_EQ(At(25, 39, 2), "  ");
}

TEST_F(GridTest, ColorAndClear) {
  SetColor(14);
  MoveCursor(2, 2);
  PutText("Q");
  EXPECT_EQ(Screen().cells[1][1].color, 14);
  ClearScreen();
  EXPECT_EQ(ScreenRowText(2), std::string(40, ' '));
  EXPECT_EQ(Screen().row, 1);
  EXPECT_EQ(Screen().col, 1);
  EXPECT_EQ(Screen().color, 14) << "the colour is kept";
}

TEST_F(GridTest, OnlyAChangedGridIsPresented) {
  device.Type("1234");  // a key for each read, so none of them blocks
  MoveCursor(4, 4);
  PutText("abc");
  PollKey();
  const int after_change = device.presents;
  MoveCursor(4, 4);
  PutText("abc");  // the same cells again
  PollKey();
  PollKey();
  EXPECT_EQ(device.presents, after_change);
  PutText("d");
  PollKey();
  EXPECT_EQ(device.presents, after_change + 1);
}

TEST_F(ScriptedTest, OutputBeforeTextModeIsOrdinaryLines) {
  PutText("ab");
  PutLine("c");
  PutLine("");
  EXPECT_EQ(system.plain, "abc\n\n");
  EXPECT_EQ(device.opens, 0);
}

TEST_F(ScriptedTest, NoDisplayIsAFailureReport) {
  device.open_result = false;
  system.redirected = true;
  try {
    SetTextMode();
    FAIL() << "SetTextMode returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 255);
  }
  EXPECT_EQ(system.plain, "\nIllegal function call in module ZENKAPUR at address 0004:0010\n");
}

TEST_F(ScriptedTest, FailureReportOnTheScreenWaitsForAKey) {
  SetTextMode();
  device.Type("k");  // typed before the report: emptied, does not end the wait
  // The half-second pause: a key one clock step before its end is emptied
  // with it, one two steps after it ends the wait. At midnight the clock's
  // 32-bit readings are as fine as its hundredths, so a pause 10 ms short
  // shows too.
  device.SetClock(0.0);
  // Each delay counts from the key before it: j at 0.5 s less one step, x at 0.5 s plus two, y
  // five seconds later. The time measured below therefore tells which key ended the wait.
  device.PressAfter(0.5 - kClockStep, "j");
  device.PressAfter(3 * kClockStep, "x");
  device.PressAfter(5.0, "y");
  const double start = device.Clock();
  EXPECT_THROW(FailureReport("Path not found", FailPlace{0x0002'0120}), ProgramExit);
  EXPECT_NEAR(device.Clock() - start, 0.5 + 2 * kClockStep, 1e-9);
  EXPECT_EQ(device.closes, 1);
  EXPECT_EQ(system.plain, "\nPath not found in module ZENKAPUR at address 0002:0120\n");
  EXPECT_EQ(ScreenRowText(2).substr(0, 14), "Path not found");
  EXPECT_EQ(ScreenRowText(5).substr(0, 31), "Hit any key to return to system");
}

}  // namespace
