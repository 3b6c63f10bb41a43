/*
 * Checks how program arguments become one command tail and what the program does with that tail.
 * CommandTail is tested alone on argument lists; the fixture's tests hand tails straight to
 * RunProgram and read the outcome from the scripted system, the device and the global Palette. The
 * about switches must print and end without taking the screen, and "/mono" counts only when it is
 * the whole tail.
 */
#include <vector>

#include "control/control.h"
#include "control/state/state.h"
#include "support/screen_text.h"

namespace {

Text TailOf(std::vector<const char*> args) {
  // An argument list starts with the program's name, which is no part of the tail.
  args.insert(args.begin(), "zenkapur");
  return CommandTail(static_cast<int>(args.size()), args.data());
}

TEST(CommandTail, JoinsSkipsLeadingBlanksCutsAndLowerCases) {
  struct Case {
    std::vector<const char*> args;
    Text tail;
  };
  // An empty first argument would join to " /mono", whose leading blank goes. A tab is kept, and
  // only ASCII letters change case, so Ä stays.
  const Case cases[] = {
      {{}, ""},
      {{"/ABOUT"}, "/about"},
      {{"  /Mono"}, "/mono"},
      {{"/mono", "/about"}, "/mono /about"},
      {{"/about "}, "/about "},
      {{"\t/help"}, "\t/help"},
      {{"-about"}, "-about"},
      {{"/?\rjunk"}, "/?"},
      {{"", "/mono"}, "/mono"},
      {{"ÄBC"}, "Äbc"},
  };
  for (const Case& c : cases) EXPECT_EQ(TailOf(c.args), c.tail) << "for " << c.tail;
}

class StartTest : public ScratchDirTest {};

TEST_F(StartTest, AboutSwitchesPrintFourLinesAndTouchNothing) {
  for (const Text tail : {"/about", "/?", "/help"}) {
    system.plain.clear();
    ResetConsole();
    EXPECT_EQ(RunProgram(tail), 0);
    EXPECT_EQ(system.plain,
              "ZenKAPur 1.0\n"
              "Guess the secret five-letter word in six tries.\n"
              "\n"
              "Use '/mono' when running on a monochrome display\n");
  }
  // The loop never clears these counts, so zero covers all three switches.
  EXPECT_EQ(device.opens, 0);
  EXPECT_EQ(device.closes, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/WORDS.DAT")) << "no file is touched";
}

TEST_F(StartTest, PaletteFromTheTail) {
  struct Case {
    Text tail;
    PaletteRecord palette;
  };
  const Case cases[] = {
      {"/mono", kMonoPalette},      {"", kColorPalette},          {"/mono ", kColorPalette},
      {"/mono x", kColorPalette},  {"/about /mono", kColorPalette}, {"-mono", kColorPalette},
  };
  WriteBank("CRANEHOUSE");
  for (const Case& c : cases) {
    ResetConsole();
    device.PressAfter(1, "x");        // closes the opening help
    device.PressAfter(1, Text(1, 3));  // Ctrl+C in the first guess
    EXPECT_EQ(RunProgram(c.tail), 0);
    EXPECT_EQ(Palette.ColorCorrect, c.palette.ColorCorrect) << "for '" << c.tail << "'";
    EXPECT_EQ(Palette.ColorAbsent, c.palette.ColorAbsent) << "for '" << c.tail << "'";
  }
  EXPECT_EQ(ReadBank(), "CRANEHOUSE");
}

}  // namespace
