/*
 * Turns the console grid into text that can be compared and read, and sets up the fixtures that
 * run the program against scripted input. A golden check renders the whole screen once, compares
 * it as a single string and splits it into lines only to report a difference. Key texts are named
 * through a table of scan codes or by their single byte. The fixtures install pointers to their
 * own members, so teardown must detach them before the object dies.
 */
#include "support/screen_text.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "display/console/cp437.h"
#include "display/console/pc_keys.h"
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
  // Only the low four bits count, so a colour of 0x1F reads as F.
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
  // A mismatch keeps the whole screen too, as the list below shows only differing rows.
  std::ofstream(path + ".actual", std::ios::binary) << actual;
  const auto want = Lines(expected.str());
  const auto got = Lines(actual);
  auto failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << ":\n";
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<none>";
    const std::string g = i < got.size() ? got[i] : "<none>";
    if (w == g) continue;
    // Line index 25 is the blank separator, so colour rows start at index 26, which gives row 1.
    const bool colors = i > static_cast<size_t>(kScreenRows);
    const size_t row = colors ? i - kScreenRows : i + 1;
    failure << (colors ? "colour row " : "row ") << row << "\n  want |" << w << "|\n  got  |" << g
            << "|\n";
  }
  // A difference in the last line end alone lists no rows, but still fails.
  return failure;
}

namespace {

// Each scan code a PC key gives, by the name of the first key that gives it,
// so that two different key texts never read alike.
const std::map<int, std::string>& ScanNames() {
  // Built on first use and never freed, so references to it stay valid until exit.
  static const auto* names = [] {
    auto* m = new std::map<int, std::string>;
    static constexpr const char* kKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
                                            "F9", "F10", "F11", "F12", "Up", "Down", "Left",
                                            "Right", "Home", "End", "PageUp", "PageDown",
                                            "Insert", "Delete", "Shift+Tab"};
    static constexpr std::pair<uint8_t, const char*> kMods[] = {
        {0, ""}, {pc::kShift, "Shift+"}, {pc::kCtrl, "Ctrl+"}, {pc::kAlt, "Alt+"}};
    for (const auto& [mods, prefix] : kMods)
      for (int k = pc::kF1; k < pc::kKeyEnd; ++k) {
        const Text text = pc::KeyText(static_cast<pc::Key>(k), mods);
        // emplace keeps the name already there, so unmodified keys, tried first, win over modified
        // ones with the same code.
        m->emplace(static_cast<uint8_t>(text[1]), prefix + std::string(kKeys[k - pc::kF1]));
      }
    // The unshifted characters name the keys of the letter and digit rows.
    for (const char ch : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789-=[];'`\\,./"))
      if (const int scan = pc::AltScan(static_cast<uint8_t>(ch)))
        m->emplace(scan, "Alt+" + std::string(1, static_cast<char>(std::toupper(ch))));
    m->emplace(pc::AltScan('\b'), "Alt+Backspace");
    m->emplace(pc::AltScan('\r'), "Alt+Enter");
    m->emplace(pc::AltScan('\t'), "Alt+Tab");
    // Added by hand, as the loops above try Ctrl only with the function and editing keys.
    m->emplace(3, "Ctrl+2");
    return m;
  }();
  return *names;
}

std::string ByteName(unsigned char b) {
  switch (b) {
    case '\r':
      return "Enter";
    case '\n':
      return "Ctrl+Enter";
    case '\b':
      return "Backspace";
    case 0x7F:
      return "Ctrl+Backspace";
    case '\t':
      return "Tab";
    case 0x1B:
      return "Esc";
    case ' ':
      return "Space";
    default:
      break;
  }
  // 3 gives Ctrl+C; 8, 9, 10 and 13 never get here, since the switch names them Backspace, Tab,
  // Ctrl+Enter and Enter.
  if (b >= 1 && b <= 26) return "Ctrl+" + std::string(1, static_cast<char>('A' + b - 1));
  if (b > 0x20 && b < 0x7F) return std::string(1, static_cast<char>(b));
  if (b >= 0x80) return Cp437ToUtf8(std::string(1, static_cast<char>(b)));
  char hex[8];
  // Left over are 0 and 0x1C to 0x1F.
  std::snprintf(hex, sizeof hex, "0x%02x", b);
  return hex;
}

std::string KeyName(const Text& key) {
  if (key.empty()) return "(a press alone)";
  if (key.size() == 1) return ByteName(static_cast<unsigned char>(key[0]));
  // A code missing from the table falls through to the hex form, so it can't be taken for a named
  // key.
  if (key.size() == 2 && key[0] == '\0') {
    const auto& names = ScanNames();
    if (const auto it = names.find(static_cast<uint8_t>(key[1])); it != names.end())
      return it->second;
  }
  std::string hex = "bytes";
  for (const char ch : key) {
    char byte[4];
    // Where char is signed, the cast keeps a byte such as 0x82 from being sign-extended past two
    // digits.
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(ch));
    (hex += ' ') += byte;
  }
  return "(" + hex + ")";
}

}  // namespace

std::string KeyNames(const std::vector<Text>& keys) {
  std::string out;
  for (const Text& key : keys) out += KeyName(key) + ' ';
  return out;
}

void ScriptedTest::SetUp() {
  ResetConsole();
  UseSystem(&system);
  UseConsoleDevice(&device);
  UseConsoleTestHooks(&device);
}

void ScriptedTest::StartPlayScreen(const PaletteRecord& palette) {
  SetTextMode();
  Palette = palette;
  ResetBoard();
}

void ScriptedTest::TearDown() {
  ResetConsole();
  UseConsoleTestHooks(nullptr);
  UseConsoleDevice(nullptr);
  UseSystem(nullptr);
}

void ScratchDirTest::SetUp() {
  ScriptedTest::SetUp();
  old_dir_ = std::filesystem::current_path();
  // mkdtemp writes the name it chose over the X's, so the pattern must be a writable array.
  char pattern[] = "/tmp/zenkapur-test-XXXXXX";
  dir = mkdtemp(pattern);
  std::filesystem::current_path(dir);
  // The games played here keep their record here too.
  const char* state = std::getenv("XDG_STATE_HOME");
  // Unset and empty are kept apart, so that teardown restores exactly what was there.
  old_state_ = state != nullptr ? std::optional<std::string>(state) : std::nullopt;
  setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
}

void ScratchDirTest::TearDown() {
  if (old_state_)
    setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
  // Leave the directory before it is removed; a failed removal is ignored and does not fail the
  // test.
  std::filesystem::current_path(old_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  ScriptedTest::TearDown();
}

void ScratchDirTest::WriteBank(const std::string& bytes) {
  std::ofstream("WORDS.DAT", std::ios::binary) << bytes;
}

// A missing file reads as empty, like a bank of no bytes.
std::string ScratchDirTest::ReadBank() { return FileBytes(dir + "/WORDS.DAT").value_or(""); }
