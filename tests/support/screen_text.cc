#include "support/screen_text.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "display/console/cp437.h"
#include "guess/guess.h"
#include "support/files.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string RowGlyphs(int row) { return Cp437ToUtf8(ScreenRowText(row)); }

std::string RowColors(int row) {
  std::string digits;
  for (const ScreenCell& cell : Screen().cells[row - 1]) digits += "0123456789ABCDEF"[cell.color & 15];
  return digits;
}

std::string ScreenAsText() {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += RowGlyphs(row) + "\n";
  text += "\n";
  for (int row = 1; row <= kScreenRows; ++row) text += RowColors(row) + "\n";
  return text;
}

::testing::AssertionResult MatchesGolden(const std::string& name) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = ScreenAsText();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::ofstream(path + ".actual", std::ios::binary) << actual;
    return ::testing::AssertionFailure() << "no golden " << path << "; the screen is in " << path
                                         << ".actual for review";
  }
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  std::ofstream(path + ".actual", std::ios::binary) << actual;
  const auto want = Lines(expected.str());
  const auto got = Lines(actual);
  auto failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << ":\n";
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<none>";
    const std::string g = i < got.size() ? got[i] : "<none>";
    if (w == g) continue;
    const bool colors = i > static_cast<size_t>(kScreenRows);
    const size_t row = colors ? i - kScreenRows : i + 1;
    failure << (colors ? "colour row " : "row ") << row << "\n  want |" << w << "|\n  got  |" << g
            << "|\n";
  }
  return failure;
}

std::string KeysInHex(const std::vector<Text>& keys) {
  std::string out;
  for (const Text& key : keys) {
    for (const char ch : key) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(ch));
      out += hex;
    }
    out += ' ';
  }
  return out;
}

void ScriptedTest::SetUp() {
  ResetConsole();
  UseConsoleDevice(&device);
}

void ScriptedTest::StartPlayScreen(const PaletteRecord& palette) {
  SetTextMode();
  Palette = palette;
  ResetBoard();
}

void ScriptedTest::TearDown() {
  ResetConsole();
  UseConsoleDevice(nullptr);
}

void ScratchDirTest::SetUp() {
  ScriptedTest::SetUp();
  old_dir_ = std::filesystem::current_path();
  char pattern[] = "/tmp/zenkapur-test-XXXXXX";
  dir = mkdtemp(pattern);
  std::filesystem::current_path(dir);
  // The games played here keep their record here too.
  const char* state = std::getenv("XDG_STATE_HOME");
  old_state_ = state != nullptr ? std::optional<std::string>(state) : std::nullopt;
  setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
}

void ScratchDirTest::TearDown() {
  if (old_state_)
    setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
  std::filesystem::current_path(old_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  ScriptedTest::TearDown();
}

void ScratchDirTest::WriteBank(const std::string& bytes) {
  std::ofstream("WORDS.DAT", std::ios::binary) << bytes;
}

std::string ScratchDirTest::ReadBank() { return FileBytes(dir + "/WORDS.DAT").value_or(""); }
