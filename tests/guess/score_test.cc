/*
 * Scores guesses against known secrets and checks the tiles, the count of letters in place and the
 * letter panel, then the message for a guess that breaks hard mode. The scoring and reset tests
 * work through the shared Palette and GameState: they set the palette and the secret, let
 * ScoreGuess or ResetBoard change the board, and turn the resulting colours back into role
 * letters. Those letters have meaning just for the palette in force, so it must be set before the
 * board is filled or read. The hard mode tests pass everything as arguments and leave that state
 * alone.
 */
#include "control/state/state.h"
#include "guess/guess.h"
#include "support/screen_text.h"

namespace {

// Tile and panel colours as letters: C correct, P present, A absent, B blank.
char Role(int16_t color) {
  // The first match wins, so two roles sharing a colour would read as the earlier one. A colour
  // outside the four becomes '?', which no expected string contains, so it fails the comparison.
  if (color == Palette.ColorCorrect) return 'C';
  if (color == Palette.ColorPresent) return 'P';
  if (color == Palette.ColorAbsent) return 'A';
  if (color == Palette.ColorBlank) return 'B';
  return '?';
}

// Takes the row as GameState.Row counts it, from 1, while TileColor counts from 0.
std::string Tiles(int row) {
  std::string roles;
  for (const int16_t color : GameState.TileColor[row - 1]) roles += Role(color);
  return roles;
}

char Letter(char letter) { return Role(GameState.LetterColor[letter - 'A']); }

struct ScoreCase {
  const char* name;
  const char* secret;
  std::vector<const char*> guesses;  // scored one after another
  const char* last_tiles;
  int last_count;
  // Each pair takes four characters with its blank, the last one included: the test steps by four
  // and must land on the terminator, not beyond it.
  const char* letters;  // "X=R" pairs: the panel role of letter X afterwards
};
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class ScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreTest, TilesCountAndPanel) {
  const ScoreCase& c = GetParam();
  for (const PaletteRecord palette : {kColorPalette, kMonoPalette}) {
    // ResetBoard comes after the palette because the blanks it paints are later compared with that
    // palette's colours.
    Palette = palette;
    ResetBoard();
    GameState.Secret = c.secret;
    int count = -1;
    for (const char* guess : c.guesses) {
      GameState.Guesses[GameState.Row - 1] = guess;
      count = ScoreGuess();
      // The test moves to the next row itself, so after the loop the last scored guess sits at Row
      // - 1.
      ++GameState.Row;
    }
    EXPECT_EQ(Tiles(GameState.Row - 1), c.last_tiles);
    EXPECT_EQ(count, c.last_count);
    for (const char* p = c.letters; *p; p += 4) EXPECT_EQ(Letter(p[0]), p[2]) << "letter " << p[0];
  }
}

// EERIE against CRANE shows that copies are judged one by one: the last E is in place, yet the
// first two still count as present although the secret has one E, giving PPPAC and a count of 1.
// With CRONY and then RACER, the second row is all present, but C and R keep the correct colour on
// the panel that CRONY earned them.
INSTANTIATE_TEST_SUITE_P(
    Guesses, ScoreTest,
    ::testing::Values(
        ScoreCase{"TheSecretItself", "CRANE", {"CRANE"}, "CCCCC", 5, "C=C R=C A=C N=C E=C "},
        ScoreCase{"NoSharedLetter", "CRANE", {"POUTY"}, "AAAAA", 0, "P=A O=A U=A T=A Y=A B=B "},
        ScoreCase{"RepeatedGuessLetters", "CRANE", {"EERIE"}, "PPPAC", 1, "E=C R=P I=A "},
        ScoreCase{"DoubleInSecretMisplaced", "LEVEL", {"EXTRA"}, "PAAAA", 0, "E=P X=A "},
        ScoreCase{"DoubleInSecretInPlace", "LEVEL", {"BEGIN"}, "ACAAA", 1, "E=C "},
        ScoreCase{"CorrectNowMisplacedStaysCorrect", "CRANE", {"CRONY", "RACER"}, "PPPPP", 0,
                  "R=C C=C A=P E=P "},
        ScoreCase{"PresentNowInPlaceTurnsCorrect", "CRANE", {"ARISE", "CRAMP"}, "CCCAA", 3,
                  "A=C R=C E=C I=A S=A M=A "}),
    [](const auto& test) { return std::string(test.param.name); });

// The board is dirtied first, including the last tile of row 5 and the panel's Z, so that a reset
// which skipped them would show.
TEST(ResetBoard, EmptiesGuessesColorsAndRowButKeepsTheSecret) {
  Palette = kColorPalette;
  GameState.Secret = "CRANE";
  GameState.Guesses[2] = "ABC";
  GameState.TileColor[4][4] = 2;
  GameState.LetterColor[25] = 8;
  GameState.Row = 5;
  ResetBoard();
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(GameState.Guesses[r], "");
    EXPECT_EQ(Tiles(r + 1), "BBBBB");
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(Letter(letter), 'B');
  EXPECT_EQ(GameState.Row, 1);
  EXPECT_EQ(GameState.Secret, "CRANE");
}

struct HardCase {
  const char* name;
  const char* secret;
  std::vector<Text> earlier;  // the game's guesses so far, scored against the secret
  const char* guess;
  const char* broken;  // the message, or "" where the guess keeps to hard mode
};
void PrintTo(const HardCase& c, std::ostream* os) { *os << c.name; }

class HardModeTest : public ::testing::TestWithParam<HardCase> {};

TEST_P(HardModeTest, FirstBrokenRule) {
  const HardCase& c = GetParam();
  EXPECT_EQ(HardModeBreak(c.earlier, c.secret, c.guess), c.broken);
  // The longest wording, "Guess must hold A", fills the 17 columns exactly.
  EXPECT_LE(std::string(c.broken).size(), 17u) << "wider than the message line";
}

// Spots are checked from first to fifth, and within a spot the earlier guess speaks first. After
// ARISE and CRAMP, ZZZZE is told of the missing A, from ARISE's first spot, before the C that
// CRAMP fixed there; AZZZE holds the A, so it hears "1st must be C".
INSTANTIATE_TEST_SUITE_P(
    Guesses, HardModeTest,
    ::testing::Values(
        HardCase{"NoEarlierGuess", "CRANE", {}, "POUTY", ""},
        HardCase{"RightSpotsKeptAbsentReused", "CRANE", {"CRONY"}, "CRONE", ""},
        HardCase{"RightSpotMoved", "CRANE", {"CRONY"}, "RCANE", "1st must be C"},
        HardCase{"RightSpotDropped", "CRANE", {"CRONY"}, "CLANK", "2nd must be R"},
        HardCase{"ElsewhereHeldAnywhere", "CRANE", {"ARISE"}, "BRAVE", ""},
        HardCase{"ElsewhereHeldInItsOwnSpot", "CRANE", {"ARISE"}, "ARENE", ""},
        HardCase{"ElsewhereMissing", "CRANE", {"ARISE"}, "TRUCE", "Guess must hold A"},
        HardCase{"ElsewhereSpotComesBeforeALaterRightSpot", "CRANE", {"ARISE"}, "BLOKE",
                 "Guess must hold A"},
        HardCase{"LastSpotLast", "CRANE", {"ARISE"}, "BRAVO", "5th must be E"},
        HardCase{"EarlierGuessFirstWithinASpot", "CRANE", {"ARISE", "CRAMP"}, "ZZZZE",
                 "Guess must hold A"},
        HardCase{"LaterGuessesCountToo", "CRANE", {"ARISE", "CRAMP"}, "AZZZE", "1st must be C"},
        // EERIE: E elsewhere twice and in place once; one E in the last
        // spot keeps all three.
        HardCase{"RepeatedLettersEachByItself", "CRANE", {"EERIE"}, "ROUTE", ""},
        HardCase{"RepeatedLetterInPlaceStillBinds", "CRANE", {"EERIE"}, "RAVEN", "5th must be E"},
        HardCase{"RepeatedLetterElsewhereNeedsNoSecondCopy", "LEVEL", {"EXTRA"}, "BELOW", ""},
        HardCase{"InPlaceCopyDoesNotExcuseAMissingOther", "CRANE", {"NANNY"}, "ZZZNZ",
                 "Guess must hold A"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
