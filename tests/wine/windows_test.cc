// zenkapur.exe, cross-built for Windows, under Wine on the harness's
// pseudo-terminal: Wine's console shows the program's screen buffer on the
// terminal and turns the terminal's keys into console input records, so this
// drives the Windows console device end to end. What Wine's console shows is
// the reference; where it differs from a Windows console, a test says so.
//
// Wine in a Unix terminal is a console without a window of its own, as large
// as the terminal, so the game is centred in it as in Windows Terminal. Wine
// does not pass a change of the terminal's size on to the program.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>

#include "e2e/checks.h"

namespace e2e {
namespace {

// Wine's console writes light grey on black, the console's usual attribute,
// in the terminal's default colours.
int Pc(int fg) { return fg < 0 ? 7 : fg; }
std::vector<int> Pc(std::vector<int> fgs) {
  for (int& fg : fgs) fg = Pc(fg);
  return fgs;
}
int LetterFg(const Session& s, int row, int col) { return Pc(s.GameCell(row, col).fg); }

Options WindowsOptions(std::vector<std::string> args = {}) {
  Options options = GameOptions();
  options.program = ZENKAPUR_WINE;
  options.args = {ZENKAPUR_EXE};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.env["WINEPREFIX"] = ZENKAPUR_WINE_PREFIX;
  options.env["WINEDEBUG"] = "-all";
  return options;
}

const std::string kAbout[] = {"ZenKAPur 1.0", "Guess the secret five-letter word in six tries.", "",
                              "Use '/mono' when running on a monochrome display"};

TEST(WindowsAbout, RedirectedIsCrLfBytesAndExits0) {
  for (const Stream out : {Stream::kFile, Stream::kPipe}) {
    Options options = WindowsOptions({"/about"});
    options.out = out;
    Session s(options);
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    std::string want;
    for (const std::string& line : kAbout) want += line + "\r\n";
    EXPECT_EQ(s.StdoutBytes(), want) << (out == Stream::kFile ? "file" : "pipe");
    EXPECT_EQ(s.ExitCode(), 0);
  }
}

// With output redirected there is no console to play in: the report as CR LF
// bytes, no wait for a key, exit status 255.
TEST(WindowsReport, RedirectedIsCrLfBytesWithoutAWait) {
  Options options = WindowsOptions();
  options.out = Stream::kFile;
  Session s(options);
  s.WriteFile("WORDS.DAT", kTwoWords);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit()) << "waited for a key?\n" << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_TRUE(std::regex_match(
      s.StdoutBytes(), std::regex(std::string("\r\nIllegal function call") + kReportTail + "\r\n")))
      << ::testing::PrintToString(s.StdoutBytes());
  EXPECT_TRUE(s.Find("zenkapur: standard output is not a console")) << s.ScreenText();
}

TEST(WindowsAbout, InTheConsoleIsFourLinesAndExits0) {
  Session s(WindowsOptions({"/?"}));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(s.RowText(row), Padded(row < 4 ? kAbout[row] : "", 80)) << "row " << row;
}

TEST(WindowsGame, OpensWithTheHelpThenTheFirstTry) {
  Session s(WindowsOptions());
  ASSERT_TRUE(StartToHelp(s, kTwoWords));
  EXPECT_TRUE(HelpIsUp(s));
  // The examples' letters in their colours, the console's own attributes.
  EXPECT_EQ(LetterFg(s, 11, 5), 2) << s.ScreenText();
  EXPECT_EQ(LetterFg(s, 15, 11), 14);
  EXPECT_EQ(LetterFg(s, 19, 14), 8);
  EXPECT_EQ(LetterFg(s, 11, 8), 7);
  ASSERT_TRUE(CloseHelp(s));
  ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
  EXPECT_TRUE(ScreenIs(s, BoardRows({}, 1)));
  EXPECT_EQ(RowColors(s, 1), std::vector<int>(5, 15));
  for (int r = 2; r <= 6; ++r)
    EXPECT_EQ(Pc(RowColors(s, r)), std::vector<int>(5, 7)) << "row " << r;
  EXPECT_EQ(Pc(PanelColor(s, 'Q')), 7);
  EXPECT_FALSE(s.CursorVisible());
}

// A window smaller than 40 x 24 shows the terminal's notice of both sizes;
// 24 rows will do while row 25 is blank, as it is throughout play.
TEST(WindowsWindow, TooSmallShowsTheNoticeAnd24RowsWillDo) {
  {
    Options options = WindowsOptions();
    options.rows = 20;
    options.cols = 30;
    Session s(options);
    s.WriteFile("WORDS.DAT", kTwoWords);
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForScreen("40 x 24 needed")) << s.ScreenText();
    EXPECT_EQ(s.RowText(9), Padded("        40 x 24 needed", 30));
    EXPECT_EQ(s.RowText(10), Padded("         30 x 20 now", 30));
    EXPECT_FALSE(s.Find(kHelpText));
    ASSERT_TRUE(s.PressUntilExit(keys::kCtrlC)) << s.ScreenText();
  }
  Options options = WindowsOptions();
  options.rows = 24;
  Session s(options);
  ASSERT_TRUE(StartToHelp(s, kTwoWords));
  EXPECT_TRUE(HelpIsUp(s));
  ASSERT_TRUE(CloseHelp(s));
  ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
  EXPECT_TRUE(ScreenIs(s, BoardRows({}, 1), 24));
}

// ABOUTCRANE: once a first ABOUT misses, CRANE is the secret; ABOUT again,
// then CRANE wins at the third try.
TEST(WindowsGame, AWholeGameWonAtTheThirdTry) {
  Session s(WindowsOptions());
  ASSERT_TRUE(StartGame(s, kTwoWords));
  ASSERT_TRUE(FirstGuessMisses(s));
  ASSERT_TRUE(Guess(s, 2, "about"));
  ASSERT_TRUE(Guess(s, 3, "CRANE"));
  ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
  EXPECT_TRUE(
      ScreenIs(s, EndRows({"ABOUT", "ABOUT", "CRANE"}, 3, "  Impressive! The word was CRANE")));
  const std::vector<int> about = {14, 8, 8, 8, 8};
  EXPECT_EQ(RowColors(s, 1), about);
  EXPECT_EQ(RowColors(s, 2), about);
  EXPECT_EQ(RowColors(s, 3), std::vector<int>(5, 2));
  EXPECT_EQ(PanelColor(s, 'A'), 2);
  EXPECT_EQ(PanelColor(s, 'B'), 8);
  EXPECT_EQ(Pc(PanelColor(s, 'Z')), 7);
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
}

struct HelpCase {
  const char* name;
  std::string_view key;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class WindowsHelpKey : public ::testing::TestWithParam<HelpCase> {};

// The terminal's F1 forms reach the program as VK_F1 records with the
// modifier state, which the device turns into the PC's four help keys.
TEST_P(WindowsHelpKey, ShowsTheHelpWhileTypingAndTheLettersStay) {
  Session s(WindowsOptions());
  ASSERT_TRUE(StartGame(s, kTwoWords));
  s.Send("cr");
  ASSERT_TRUE(WaitForEntry(s, 1, "CR"));
  s.Send(GetParam().key);
  ASSERT_TRUE(WaitForHelp(s));
  ASSERT_TRUE(CloseHelp(s, "x"));
  ASSERT_TRUE(WaitForEntry(s, 1, "CR"));
  s.Send("a");
  ASSERT_TRUE(WaitForEntry(s, 1, "CRA"));
}

INSTANTIATE_TEST_SUITE_P(Forms, WindowsHelpKey,
                         ::testing::Values(HelpCase{"f1", keys::kF1},
                                           HelpCase{"shift_f1", keys::kShiftF1},
                                           HelpCase{"ctrl_f1", keys::kCtrlF1},
                                           HelpCase{"alt_f1", keys::kAltF1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WindowsGame, EscAsksToGiveUpAndNGoesBack) {
  Session s(WindowsOptions());
  ASSERT_TRUE(StartGame(s, kTwoWords));
  s.Send("cr");
  ASSERT_TRUE(WaitForEntry(s, 1, "CR"));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen(kGiveUp)) << s.ScreenText();
  s.Send("n");
  ASSERT_TRUE(s.WaitForGone("Give up")) << s.ScreenText();
  s.Send("a");
  ASSERT_TRUE(WaitForEntry(s, 1, "CRA"));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen(kGiveUp)) << s.ScreenText();
  s.Send("y");
  ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
  const std::regex end("^  The word was (ABOUT|CRANE) *$");
  EXPECT_TRUE(std::regex_match(s.GameRow(23), end)) << s.ScreenText();
  EXPECT_EQ(RowLetters(s, 1), "CRA  ");
}

// In a Unix terminal Ctrl+C raises a signal, which Wine hands to the program
// as a console control event even with processed input off, where a Windows
// console sends the key; the device makes the key of it either way.
TEST(WindowsGame, CtrlCEndsWithStatus0) {
  Session s(WindowsOptions());
  ASSERT_TRUE(AtEntry(s, kTwoWords));
  // The screen buffer found at start is back with its cursor, the terminal
  // in its modes. Wine's console does not redraw the terminal for that
  // buffer, where a Windows console shows it.
  EXPECT_TRUE(EndsByCtrlC(s));
}

// WORDS.DAT that cannot be loaded: the report on the screen, a key, exit
// status 255.
struct BankCase {
  const char* name;
  std::function<void(const Session&)> make;
  const char* text;
  const char* reason;               // on standard error, after the report
  std::optional<std::string> left;  // WORDS.DAT afterwards, where it is a file
  bool at_first_game = false;       // the opening help comes first
};

void PrintTo(const BankCase& c, std::ostream* os) { *os << c.name; }

class WindowsBank : public ::testing::TestWithParam<BankCase> {};

TEST_P(WindowsBank, IsReportedAndExits255) {
  const BankCase& c = GetParam();
  Session s(WindowsOptions());
  c.make(s);
  ASSERT_TRUE(s.Start());
  if (c.at_first_game) {
    ASSERT_TRUE(s.WaitForScreen(kHelpLastLine)) << s.ScreenText();
    s.Send(" ");
  }
  ASSERT_TRUE(s.WaitForScreen("Hit any key to return to system")) << s.ScreenText();
  const std::regex report(std::string(c.text) + kReportTail);
  EXPECT_TRUE(std::regex_search(s.GameText(), report)) << s.ScreenText();
  s.WaitQuiet(Duration{300});
  EXPECT_FALSE(s.Exited()) << "ended without a key";
  ASSERT_TRUE(s.PressUntilExit("x")) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 255);
  // The report once more on the screen buffer found at start, where it
  // stays: after the full screen's last output, once its cursor shows again.
  // (Wine's console does not redraw the terminal for that buffer.)
  EXPECT_TRUE(s.CursorVisible());
  const std::string& out = s.Output();
  const size_t back = out.find("\x1b[?25h", out.rfind("Hit any key"));
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(out.find(c.text, back), std::string::npos);
  EXPECT_TRUE(s.Find(std::string("zenkapur: ") + c.reason)) << s.ScreenText();
  if (c.left) {
    EXPECT_EQ(s.ReadFile("WORDS.DAT"), c.left);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowsBank,
    ::testing::Values(
        BankCase{"directory",
                 [](const Session& s) { std::filesystem::create_directory(s.Dir() / "WORDS.DAT"); },
                 "Path/File access error", "WORDS.DAT: Is a directory", std::nullopt},
        // Decided from the size alone.
        BankCase{"too_long",
                 [](const Session& s) { s.WriteFile("WORDS.DAT", Repeat("ABACK", 6553) + "ABC"); },
                 "Illegal function call",
                 "WORDS.DAT: File too large: 32768 bytes; a bank holds at most 32765",
                 Repeat("ABACK", 6553) + "ABC"},
        // Created empty and left so; a bank of no words has no secret.
        BankCase{"missing", [](const Session&) {}, "No words in WORDS.DAT",
                 "WORDS.DAT: no words in its 0 bytes; zenkapur-bank build makes a bank",
                 std::string(), true}),
    [](const auto& p) { return std::string(p.param.name); });

// The Windows path of a Unix one, through Wine's Z: drive.
std::string OnDriveZ(const std::filesystem::path& path) {
  std::string windows = "Z:" + path.string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// The program run by cmd with LOCALAPPDATA set to `local`: Wine gives a
// program started from Unix the prefix's own, whatever the environment.
Options WithLocalAppData(const std::filesystem::path& local, std::vector<std::string> args = {}) {
  Options options = WindowsOptions();
  std::string command = "set LOCALAPPDATA=" + OnDriveZ(local) + "&& " + OnDriveZ(ZENKAPUR_EXE);
  for (const std::string& arg : args) command += " " + arg;
  options.args = {"cmd", "/c", command};
  return options;
}

// One game won at the second try, kept in %LOCALAPPDATA%\ZenKAPur, and its
// figures from /stats, in the console and redirected.
TEST(WindowsRecord, AWonGameAndItsFigures) {
  char pattern[] = "/tmp/zenkapur-local-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path local = pattern;
  std::unique_ptr<Session> played;
  for (int attempt = 1;; ++attempt) {
    std::filesystem::remove_all(local / "ZenKAPur");
    played = std::make_unique<Session>(WithLocalAppData(local));
    ASSERT_TRUE(StartGame(*played, CarteBank()));
    ASSERT_TRUE(Guess(*played, 1, "carte"));
    // CARTE is the secret once in 6553 games.
    if (!played->Find(kPlayAgain)) break;
    ASSERT_LT(attempt, 3);
  }
  Session& game = *played;
  ASSERT_TRUE(Guess(game, 2, "crane"));
  EXPECT_TRUE(ScreenIs(game, EndRows({"CARTE", "CRANE"}, 2, "  Magnificent! The word was CRANE")));
  game.Send("n");
  ASSERT_TRUE(game.WaitForExit()) << game.ScreenText();
  EXPECT_EQ(game.ExitCode(), 0);

  std::ifstream in(local / "ZenKAPur" / "record.txt", std::ios::binary);
  std::stringstream record;
  record << in.rdbuf();
  EXPECT_TRUE(std::regex_match(
      record.str(), std::regex("1 \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d "
                               "won CRANE CARTE,CRANE [0-9a-f]{16}\n")))
      << ::testing::PrintToString(record.str());

  const std::string path = OnDriveZ(local) + "\\ZenKAPur\\record.txt";
  auto stats = [&](std::string_view bar) {
    return std::vector<std::string>{"Games played         1",
                                    "Won                  1 (100%)",
                                    "Current run of wins  1",
                                    "Best run of wins     1",
                                    "",
                                    "Won at try 1  0",
                                    "Won at try 2  " + Repeat(bar, 20) + " 1",
                                    "Won at try 3  0",
                                    "Won at try 4  0",
                                    "Won at try 5  0",
                                    "Won at try 6  0",
                                    "Not won       0",
                                    "",
                                    "Record file: " + path,
                                    "Lines not understood: 0"};
  };
  Options redirected = WithLocalAppData(local, {"/stats"});
  redirected.out = Stream::kFile;
  Session to_file(redirected);
  ASSERT_TRUE(to_file.Start());
  ASSERT_TRUE(to_file.WaitForExit()) << to_file.ScreenText();
  EXPECT_EQ(to_file.ExitCode(), 0);
  std::string want;
  for (const std::string& line : stats("#")) want += line + "\r\n";
  EXPECT_EQ(to_file.StdoutBytes(), want);

  Session in_console(WithLocalAppData(local, {"/STATS"}));
  ASSERT_TRUE(in_console.Start());
  ASSERT_TRUE(in_console.WaitForExit()) << in_console.ScreenText();
  EXPECT_EQ(in_console.ExitCode(), 0);
  const std::vector<std::string> lines = stats("█");
  for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
    std::string shown = in_console.RowText(row);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, lines[row]) << "row " << row;
  }
  std::filesystem::remove_all(local);
}

}  // namespace
}  // namespace e2e
