// WORDS.DAT that cannot be loaded, on every platform (platform.h): the
// failure report on the game's own screen, a key, exit status 255, the
// report once more where it stays, and nothing in the folder written.
#include <sys/stat.h>

#include <functional>
#include <regex>

#include "e2e/bank_files.h"
#include "e2e/platform.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The report of `text` (a pattern) waits for a key; then exit status 255,
// the terminal given back, the report once more after the full screen's
// last output (once the cursor shows again), and `reason` where it is known.
void ExpectReportThenExit(Session& s, const std::string& text, const char* reason) {
  ASSERT_TRUE(s.WaitForScreen("Hit any key to return to system")) << s.ScreenText();
  if (kPlatform.own_process) {
    EXPECT_TRUE(MemoryBounded(s));
  }
  const std::string game = s.GameText();
  EXPECT_TRUE(std::regex_search(game, std::regex(text + kReportTail))) << s.ScreenText();
  s.WaitQuiet(Duration{300});
  EXPECT_FALSE(s.Exited()) << "ended without a key";
  ASSERT_TRUE(s.PressUntilExit("x")) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_TRUE(TerminalGivenBack(s));
  const std::string& out = s.Output();
  const size_t back = out.find("\x1b[?25h", out.rfind("Hit any key"));
  ASSERT_NE(back, std::string::npos);
  EXPECT_TRUE(std::regex_search(out.substr(back), std::regex(text + kReportTail)))
      << ::testing::PrintToString(out.substr(back));
  if (reason != nullptr) {
    EXPECT_TRUE(s.Find(std::string("zenkapur: ") + reason)) << s.ScreenText();
  }
}

// A pattern for the text itself.
std::string Literally(const std::string& text) {
  return std::regex_replace(text, std::regex("[.]"), "\\$&");
}

// A WORDS.DAT of `size` bytes that takes no room on the disk: CRANE, then
// zero bytes.
void Sparse(Session& s, std::uintmax_t size) {
  s.WriteFile("WORDS.DAT", "CRANE");
  std::error_code ec;
  fs::resize_file(s.Dir() / "WORDS.DAT", size, ec);
  if (ec) GTEST_SKIP() << "no sparse file of " << size << " bytes here: " << ec.message();
}

struct BrokenBank {
  const char* name;
  std::function<void(Session&)> make;
  const char* report;
  const char* reason = nullptr;  // on standard error, where the same on every platform
  Needs needs = Needs::kNothing;
  bool needs_non_root = false;
};

void PrintTo(const BrokenBank& c, std::ostream* os) { *os << c.name; }

class BankCannotLoad : public ::testing::TestWithParam<BrokenBank> {};

TEST_P(BankCannotLoad, ReportsOnTheGameScreen) {
  const BrokenBank& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) GTEST_SKIP() << "root reads any file";
  Session s(PlatformOptions());
  c.make(s);
  if (IsSkipped()) return;
  const std::string before = Snapshot(s.Dir());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen(c.report)) << s.ScreenText();
  EXPECT_EQ(s.AltScreen(), kPlatform.alternate_screen) << "the report belongs on the game's screen";
  ExpectReportThenExit(s, Literally(c.report), c.reason);
  EXPECT_EQ(Snapshot(s.Dir()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BankCannotLoad,
    ::testing::ValuesIn(ForPlatform(std::vector<BrokenBank>{
        {"directory", [](Session& s) { fs::create_directory(s.Dir() / "WORDS.DAT"); },
         "Path/File access error", "WORDS.DAT: Is a directory"},
        {"fifo", [](Session& s) { ASSERT_EQ(mkfifo((s.Dir() / "WORDS.DAT").c_str(), 0644), 0); },
         "Path/File access error", nullptr, Needs::kPosixFiles},
        {"dangling_symlink",
         [](Session& s) { fs::create_symlink("elsewhere.dat", s.Dir() / "WORDS.DAT"); },
         "Path/File access error", nullptr, Needs::kPosixFiles},
        // A device, a FIFO or a directory behind a link is refused at once:
        // nothing is read from it and nothing waits for a writer.
        {"symlink_to_dev_zero",
         [](Session& s) { fs::create_symlink("/dev/zero", s.Dir() / "WORDS.DAT"); },
         "Path/File access error", nullptr, Needs::kPosixFiles},
        {"symlink_to_fifo",
         [](Session& s) {
           ASSERT_EQ(mkfifo((s.Dir() / "pipe").c_str(), 0644), 0);
           fs::create_symlink("pipe", s.Dir() / "WORDS.DAT");
         },
         "Path/File access error", nullptr, Needs::kPosixFiles},
        {"symlink_to_directory",
         [](Session& s) {
           fs::create_directory(s.Dir() / "words");
           fs::create_symlink("words", s.Dir() / "WORDS.DAT");
         },
         "Path/File access error", nullptr, Needs::kPosixFiles},
        {"unreadable",
         [](Session& s) {
           s.WriteFile("WORDS.DAT", SmallBank());
           fs::permissions(s.Dir() / "WORDS.DAT", fs::perms::none);
         },
         "Path/File access error", nullptr, Needs::kPosixFiles, true},
        // Decided from the size alone.
        {"size_32768", [](Session& s) { s.WriteFile("WORDS.DAT", CountingBank(32768)); },
         "Illegal function call",
         "WORDS.DAT: File too large: 32768 bytes; a bank holds at most 32765"},
        {"size_65535", [](Session& s) { s.WriteFile("WORDS.DAT", CountingBank(65535)); },
         "Illegal function call"},
        // Sparse: the size alone refuses them, and none of it is read.
        {"sparse_2g", [](Session& s) { Sparse(s, std::uintmax_t{2} << 30); },
         "Illegal function call", nullptr, Needs::kPosixFiles},
        {"sparse_past_32_bits", [](Session& s) { Sparse(s, (std::uintmax_t{5} << 30) + 3); },
         "Illegal function call", nullptr, Needs::kPosixFiles}})),
    [](const auto& p) { return std::string(p.param.name); });

// A missing bank is created empty, an empty one stays so; the game gets as
// far as drawing the first secret.
class BankEmpty : public ::testing::TestWithParam<bool> {};

TEST_P(BankEmpty, FailsAtTheFirstSecret) {
  const bool exists = GetParam();
  Session s(PlatformOptions());
  if (exists) s.WriteFile("WORDS.DAT", "");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen(kHelpText)) << s.ScreenText();
  EXPECT_EQ(s.ReadFile("WORDS.DAT"), "");
  EXPECT_TRUE(fs::is_regular_file(s.Dir() / "WORDS.DAT"));
  s.Send(" ");
  ASSERT_TRUE(s.WaitForScreen("No words in WORDS.DAT")) << s.ScreenText();
  ExpectReportThenExit(s, "No words in WORDS\\.DAT",
                       "WORDS.DAT: no words in its 0 bytes; zenkapur-bank build makes a bank");
  EXPECT_EQ(s.ReadFile("WORDS.DAT"), "");
}

INSTANTIATE_TEST_SUITE_P(Files, BankEmpty, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "empty" : "missing"; });

}  // namespace
}  // namespace e2e
