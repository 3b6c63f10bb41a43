// WORDS.DAT at the edges, end to end: what cannot be loaded ends the game
// with the failure report on its own screen; nothing is ever written to it.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>

#include "e2e/game.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Sorted words AAAAA, AAAAB, ... filling `size` bytes; a short last entry
// when size is not a multiple of 5.
std::string CountingBank(size_t size) {
  std::string bank;
  for (int n = 0; bank.size() < size; ++n) {
    std::string word(5, 'A');
    for (int i = 4, v = n; i >= 0; --i, v /= 26) word[i] = static_cast<char>('A' + v % 26);
    bank += word;
  }
  bank.resize(size);
  return bank;
}

// What the working directory holds: name, type, permissions and, for
// readable regular files, the bytes.
std::string Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::file_status st = fs::symlink_status(entry.path());
    std::string line = std::to_string(static_cast<int>(st.type())) + " " +
                       std::to_string(static_cast<int>(st.permissions()));
    if (st.type() == fs::file_type::symlink)
      line += " -> " + fs::read_symlink(entry.path()).string();
    if (st.type() == fs::file_type::regular && access(entry.path().c_str(), R_OK) == 0) {
      std::ifstream file(entry.path(), std::ios::binary);
      line += " " +
              std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    entries[entry.path().filename().string()] = line;
  }
  std::string text;
  for (const auto& [name, line] : entries) text += name + ": " + line + "\n";
  return text;
}

// Ends a failure report: the wait for a key, then exit status 255.
void ExpectReportThenExit(Session& s, const std::string& text) {
  ASSERT_TRUE(s.WaitForScreen("Hit any key to return to system")) << s.ScreenText();
  const std::string game = s.GameText();
  EXPECT_TRUE(std::regex_search(game, std::regex(text + kReportTail))) << s.ScreenText();
  s.WaitQuiet(Duration{300});
  EXPECT_FALSE(s.Exited()) << "ended without a key";
  ASSERT_TRUE(s.PressUntilExit("x")) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_TRUE(TerminalGivenBack(s));
}

struct BrokenBank {
  const char* name;
  std::function<void(Session&)> make;
  const char* report;
  bool needs_non_root = false;
};

void PrintTo(const BrokenBank& c, std::ostream* os) { *os << c.name; }

class BankCannotLoad : public ::testing::TestWithParam<BrokenBank> {};

TEST_P(BankCannotLoad, ReportsOnTheGameScreen) {
  const BrokenBank& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) GTEST_SKIP() << "root reads any file";
  Session s(GameOptions());
  c.make(s);
  const std::string before = Snapshot(s.Dir());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen(c.report)) << s.ScreenText();
  EXPECT_TRUE(s.AltScreen()) << "the report belongs on the game's screen";
  ExpectReportThenExit(s, std::regex_replace(c.report, std::regex("[.]"), "\\$&"));
  EXPECT_EQ(Snapshot(s.Dir()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BankCannotLoad,
    ::testing::Values(
        BrokenBank{"directory", [](Session& s) { fs::create_directory(s.Dir() / "WORDS.DAT"); },
                   "Path/File access error"},
        BrokenBank{"fifo",
                   [](Session& s) { ASSERT_EQ(mkfifo((s.Dir() / "WORDS.DAT").c_str(), 0644), 0); },
                   "Path/File access error"},
        BrokenBank{"dangling_symlink",
                   [](Session& s) { fs::create_symlink("elsewhere.dat", s.Dir() / "WORDS.DAT"); },
                   "Path/File access error"},
        BrokenBank{"unreadable",
                   [](Session& s) {
                     s.WriteFile("WORDS.DAT", SmallBank());
                     fs::permissions(s.Dir() / "WORDS.DAT", fs::perms::none);
                   },
                   "Path/File access error", true},
        BrokenBank{"size_32768", [](Session& s) { s.WriteFile("WORDS.DAT", CountingBank(32768)); },
                   "Illegal function call"},
        BrokenBank{"size_65535", [](Session& s) { s.WriteFile("WORDS.DAT", CountingBank(65535)); },
                   "Illegal function call"}),
    [](const auto& p) { return std::string(p.param.name); });

// A missing bank is created empty, an empty one stays so; the game gets as
// far as drawing the first secret.
class BankEmpty : public ::testing::TestWithParam<bool> {};

TEST_P(BankEmpty, FailsAtTheFirstSecret) {
  const bool exists = GetParam();
  Session s(GameOptions());
  if (exists) s.WriteFile("WORDS.DAT", "");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen(kHelpText)) << s.ScreenText();
  EXPECT_EQ(s.ReadFile("WORDS.DAT"), "");
  EXPECT_TRUE(fs::is_regular_file(s.Dir() / "WORDS.DAT"));
  s.Send(" ");
  ASSERT_TRUE(s.WaitForScreen("No words in WORDS.DAT")) << s.ScreenText();
  ExpectReportThenExit(s, "No words in WORDS\\.DAT");
  EXPECT_EQ(s.ReadFile("WORDS.DAT"), "");
}

INSTANTIATE_TEST_SUITE_P(Files, BankEmpty, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "empty" : "missing"; });

struct GoodBank {
  const char* name;
  std::string bytes;
  fs::perms perms = fs::perms::owner_read | fs::perms::owner_write;
};

void PrintTo(const GoodBank& c, std::ostream* os) { *os << c.name; }

class BankLoads : public ::testing::TestWithParam<GoodBank> {};

// The largest banks that fit, a read-only one and the game's own load and
// stay as they were.
TEST_P(BankLoads, PlaysAndLeavesTheFileAlone) {
  const GoodBank& c = GetParam();
  Session s(GameOptions());
  s.WriteFile("WORDS.DAT", c.bytes);
  fs::permissions(s.Dir() / "WORDS.DAT", c.perms);
  const std::string before = Snapshot(s.Dir());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen(kHelpText)) << s.ScreenText();
  ASSERT_TRUE(CloseHelp(s));
  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_EQ(Snapshot(s.Dir()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BankLoads,
                         ::testing::Values(GoodBank{"words_6553", CountingBank(32765)},
                                           GoodBank{"bytes_32767", CountingBank(32767)},
                                           GoodBank{"read_only", SmallBank(),
                                                    fs::perms::owner_read},
                                           GoodBank{"game_bank", GameBank()}),
                         [](const auto& p) { return std::string(p.param.name); });

// Bank bytes reach the screen only as code page 437 glyphs: a secret made of
// BEL and ESC shows as "•←•←•" at the end of the game, and neither byte is
// ever written to the terminal.
TEST(BankBytes, NeverReachTheTerminalRaw) {
  std::string bank;
  for (int i = 0; i < 20; ++i) bank += "\x07\x1b\x07\x1b\x07";
  Session s(GameOptions());
  ASSERT_TRUE(StartToHelp(s, bank));
  ASSERT_TRUE(CloseHelp(s));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForText("Give up (Y/N)?")) << s.ScreenText();
  s.Send("y");
  ASSERT_TRUE(s.WaitForScreen("The word was")) << s.ScreenText();
  EXPECT_EQ(s.GameSpan(23, 1, 20), "  The word was •←•←•");
  EXPECT_EQ(s.Output().find('\x07'), std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b\x07"), std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b\x1b"), std::string::npos);
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
}

}  // namespace
}  // namespace e2e
