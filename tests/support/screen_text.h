// Screens as readable text: 25 rows of glyphs, a blank line, then 25 rows of
// colour digits (0-9, A-F), as kept in the golden files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "control/state/state.h"
#include "support/scripted/scripted.h"

std::string ScreenAsText();

// Compares the grid with tests/goldens/<name>.txt. A mismatch lists the rows
// that differ; a missing golden fails and writes <name>.txt.actual beside it.
::testing::AssertionResult MatchesGolden(const std::string& name);

// The glyphs of one row as UTF-8, for short assertions.
std::string RowGlyphs(int row);
// The colour digit of each cell of a row.
std::string RowColors(int row);

// Key texts by the names of their keys ("F1", "Shift+F1", "Enter", "a",
// "é"), a blank after each, for readable mismatches. Two different key
// texts never read alike; one no key gives is shown as its bytes.
std::string KeyNames(const std::vector<Text>& keys);
// The key text of an extended key: NUL, then its scan code.
inline Text Scan(int code) { return Text{'\0', static_cast<char>(code)}; }

// Each test starts from program start on a fresh scripted device.
class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The 40 x 25 screen on, the palette chosen, the game state reset.
  static void StartPlayScreen(const PaletteRecord& palette);
  ScriptedSystem system;
  ScriptedDevice device{system};
};

// A test that runs in a fresh temporary directory with the given WORDS.DAT,
// XDG_STATE_HOME its folder "state".
class ScratchDirTest : public ScriptedTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void WriteBank(const std::string& bytes);
  std::string ReadBank();
  std::string dir;

 private:
  std::string old_dir_;
  std::optional<std::string> old_state_;
};
