// zenkapur.exe, cross-built for Windows, under Wine on the harness's
// pseudo-terminal: Wine's console shows the program's screen buffer on the
// terminal and turns the terminal's keys into console input records, so this
// drives the Windows console device end to end. It plays the scenarios every
// platform shares (e2e/platform.h), and here the ones of the Windows console
// alone. What Wine's console shows is the reference; where it differs from a
// Windows console, a test says so.
//
// Wine in a Unix terminal is a console without a window of its own, as large
// as the terminal, so the game is centred in it as in Windows Terminal. Wine
// does not pass a change of the terminal's size on to the program.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "daily/daily.h"
#include "e2e/checks.h"
#include "e2e/day.h"
#include "e2e/platform.h"
#include "support/files.h"

namespace e2e {
namespace {

Options WindowsOptions(std::vector<std::string> args = {}, int rows = 25, int cols = 80) {
  Options options = GameOptions({}, rows, cols);
  options.program = ZENKAPUR_WINE;
  options.args = {ZENKAPUR_EXE};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.env["WINEPREFIX"] = ZENKAPUR_WINE_PREFIX;
  options.env["WINEDEBUG"] = "-all";
  // Wine's console writes light grey on black, the console's usual
  // attribute, in the terminal's default colours.
  options.default_fg = 7;
  return options;
}

}  // namespace

// What Wine makes of the shared scenarios:
// - The keys are Wine's to read, as an xterm's whatever TERM says, and the
//   game never sees TERM or the locale: no other terminal's keys.
// - Files are reached through Wine's file functions, which make their own
//   sense of FIFOs, links, permissions and sparse files.
// - The process measured is Wine's, so the game's own memory is not.
// - In a Unix terminal Ctrl+C raises a signal, which Wine hands to the
//   program as a console control event even with processed input off, where
//   a Windows console sends the key; the device makes the key of it either
//   way.
// - Wine's console draws every screen buffer on the terminal's main screen.
// - The screen buffer found at start is back at the end with its cursor,
//   but Wine's console does not redraw the terminal for it: what the game
//   writes there is in the terminal's output, not on its screen.
const Platform kPlatform{"windows", &WindowsOptions, /*terminal_device=*/false,
                         /*posix_files=*/false, /*own_process=*/false,
                         /*alternate_screen=*/false};

namespace {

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

// A window smaller than 40 x 24 shows the viewport's notice of both sizes;
// 24 rows will do while row 25 is blank, as it is throughout play.
TEST(WindowsWindow, TooSmallShowsTheNoticeAnd24RowsWillDo) {
  {
    Options options = WindowsOptions();
    options.rows = 20;
    options.cols = 30;
    Session s(options);
    s.WriteFile("WORDS.DAT", kTwoWords);
    ASSERT_TRUE(s.Start());
    // Each line of the notice is a console call of its own.
    ASSERT_TRUE(s.WaitForText("40 x 24 needed") && s.WaitForScreen("30 x 20 now")) << s.ScreenText();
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

// What a run with standard output to a file writes there, once it has
// ended with status 0.
std::string ToFile(Options options) {
  options.out = Stream::kFile;
  Session s(options);
  if (!s.Start()) return "(did not start)";
  if (!s.WaitForExit()) return "(did not end)\n" + s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  return s.StdoutBytes();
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

  const std::string record = FileBytes(local / "ZenKAPur" / "record.txt").value_or("");
  EXPECT_TRUE(std::regex_match(record, std::regex(kRecordLineStart + "won CRANE CARTE,CRANE [0-9a-f]{16}\n")))
      << ::testing::PrintToString(record);

  const std::string path = OnDriveZ(local) + "\\ZenKAPur\\record.txt";
  auto stats = [&](std::string_view bar) {
    return StatsWithoutDays({"Games played         1",
                             "Won                  1 (100%)",
                             "Won in hard mode     0",
                             "Current run of wins  1",
                             "Best run of wins     1",
                             ""},
                            {"Won at try 1  0",
                             "Won at try 2  " + Repeat(bar, 20) + " 1",
                             "Won at try 3  0",
                             "Won at try 4  0",
                             "Won at try 5  0",
                             "Won at try 6  0",
                             "Not won       0",
                             "",
                             "Record file: " + path,
                             "Lines not understood: 0"});
  };
  std::string want;
  for (const std::string& line : stats("#")) want += line + "\r\n";
  EXPECT_EQ(ToFile(WithLocalAppData(local, {"/stats"})), want);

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

// The word of the day's table, as the Windows build reckons it.
TEST(WindowsDaily, TheTableEveryBuildGives) {
  Options options = WindowsOptions();
  options.args = {ZENKAPUR_DAY_WORDS_EXE, ZENKAPUR_SOURCE_DIR "/WORDS.DAT"};
  const std::string said = ToFile(options);
  EXPECT_TRUE(std::regex_match(said, std::regex("([0-9]+) of \\1 cases as the table says\r?\n")))
      << said;
}

// The game plays today's word, the one this system's calendar gives, and a
// second start that day with the same bank plays nothing.
TEST(WindowsDaily, PlaysTodaysWordOnceADay) {
  char pattern[] = "/tmp/zenkapur-local-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path local = pattern;
  const std::string bank = "ABOUTCRANEHOUSELEVELRADIOWORLD";
  const int64_t day = e2e::Today();
  std::string again;
  {
    Session s(WithLocalAppData(local, {"/daily"}));
    ASSERT_TRUE(StartGame(s, bank));
    s.Send(keys::kEsc);
    ASSERT_TRUE(s.WaitForScreen(kGiveUp));
    s.Send("y");
    ASSERT_TRUE(s.WaitForScreen(kPlayAgain));
    EXPECT_TRUE(s.Find("  The word was " + DayWord(bank, day))) << s.ScreenText();
    s.Send("n");
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    // Again with the same bank: the day is done for it.
    Options same_bank = WithLocalAppData(local, {"/daily"});
    same_bank.dir = s.Dir().string();
    again = ToFile(same_bank);
  }
  EXPECT_TRUE(again.starts_with("The word of the day #" + std::to_string(day) +
                                " is done: given up before a guess.\r\n\r\n"))
      << again;
  std::filesystem::remove_all(local);
}

// "/DAILY /hard" from the Windows command line: the day's word in hard
// mode, where a word of the bank that drops the first letter the first try
// found in place is refused, and the line is of a hard game with its day.
TEST(WindowsDaily, TheDaysWordInHardMode) {
  char pattern[] = "/tmp/zenkapur-local-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path local = pattern;
  const std::string bank = "CARTECRANEPOUTYPUTTY";
  const int64_t day = e2e::Today();
  const std::string word = DayWord(bank, day);
  // Each word's first try, and a word that drops its first letter.
  const std::map<std::string, std::pair<std::string, std::string>> plays = {
      {"CARTE", {"crane", "pouty"}}, {"CRANE", {"carte", "pouty"}},
      {"POUTY", {"putty", "crane"}}, {"PUTTY", {"pouty", "crane"}}};
  const auto& [first, dropping] = plays.at(word);
  const std::string message = "1st must be " + word.substr(0, 1);
  Session s(WithLocalAppData(local, {"/DAILY", "/hard"}));
  ASSERT_TRUE(StartGame(s, bank));
  ASSERT_TRUE(Guess(s, 1, first));
  s.Send(dropping);
  ASSERT_TRUE(WaitForEntry(s, 2, Upper(dropping)));
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(message)) << s.ScreenText();
  s.WaitQuiet(Duration{700});
  EXPECT_EQ(s.GameSpan(23, 1, 40), Padded("  " + message, 40));
  EXPECT_TRUE(s.Find("Guess 2/6")) << "a try was used:\n" << s.ScreenText();
  EXPECT_TRUE(WaitForEntry(s, 2, Upper(dropping)));
  ASSERT_TRUE(GiveUp(s, 2));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  const std::string record = FileBytes(local / "ZenKAPur" / "record.txt").value_or("");
  EXPECT_TRUE(std::regex_match(record, std::regex("3" + kRecordLineStart.substr(1) + "gave-up " + word +
                                                  " " + Upper(first) + " [0-9a-f]{16} " +
                                                  std::to_string(day) + "\n")))
      << ::testing::PrintToString(record);
  std::filesystem::remove_all(local);
}

// A record.txt with another name elsewhere is not the player's: /stats says
// so and reads nothing, and a game adds nothing to it.
TEST(WindowsRecord, AHardLinkIsNotThePlayersOwn) {
  char pattern[] = "/tmp/zenkapur-local-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path local = pattern;
  std::filesystem::create_directories(local / "ZenKAPur");
  const std::string victim = "setting=1\n";
  std::ofstream(local / "victim.conf", std::ios::binary) << victim;
  std::filesystem::create_hard_link(local / "victim.conf", local / "ZenKAPur" / "record.txt");

  Session game(WithLocalAppData(local));
  ASSERT_TRUE(StartGame(game, CarteBank()));
  ASSERT_TRUE(GiveUpAndEnd(game));
  EXPECT_EQ(game.ExitCode(), 0);
  EXPECT_EQ(FileBytes(local / "victim.conf"), victim) << "written through a hard link";

  const std::string stats = ToFile(WithLocalAppData(local, {"/stats"}));
  EXPECT_NE(stats.find("Record file: " + OnDriveZ(local) +
                                     "\\ZenKAPur\\record.txt (not read or written: record.txt has 2 "
                                     "hard links, so it is not the player's own)\r\n"),
            std::string::npos)
      << stats;
  std::filesystem::remove_all(local);
}

}  // namespace
}  // namespace e2e
