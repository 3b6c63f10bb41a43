// The player's record: its lines written and read back, the figures of files
// made for each case, and what the file access refuses.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include "record/record.h"
#include "system/system.h"
#include "support/files.h"
#include "support/screen_text.h"

namespace {

namespace fs = std::filesystem;

const Text kBank = "8c6e2a1f0b3d9e47";
const Text kWhen = "2026-12-30T14:05:09+01:00";

Text Line(const Text& fields) { return "1 " + kWhen + " " + fields + " " + kBank; }

const Text kWonAt2 = Line("won CRANE CARTE,CRANE");
const Text kLost = Line("lost CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CARTE");
const Text kGaveUp = Line("gave-up CRANE CARTE");

TEST(RecordLine, EachResultWrittenAndReadBack) {
  struct Case {
    FinishedGame game;
    Text line;
  };
  const Case cases[] = {
      {{kWhen, GameResult::kWon, "CRANE", {"CARTE", "CRANE"}, kBank, {}}, kWonAt2 + "\n"},
      {{kWhen, GameResult::kLost, "CRANE", std::vector<Text>(6, "CARTE"), kBank, {}}, kLost + "\n"},
      {{kWhen, GameResult::kGaveUp, "CRANE", {"CARTE"}, kBank, {}}, kGaveUp + "\n"},
      {{kWhen, GameResult::kGaveUp, "CRANE", {}, kBank, {}}, Line("gave-up CRANE -") + "\n"},
      // A bank's bytes are whatever it holds: none of them can break a line.
      {{"1999-01-02T03:04:05-09:30", GameResult::kGaveUp, Text("a \n\0%", 5), {}, kBank, {}},
       "1 1999-01-02T03:04:05-09:30 gave-up %61%20%0A%00%25 - " + kBank + "\n"},
      // A TZ may put the clock up to 24:59 off UTC, and seconds too.
      {{"2026-12-31T14:23:04+24:59", GameResult::kWon, "CRANE", {"CRANE"}, kBank, {}},
       "1 2026-12-31T14:23:04+24:59 won CRANE CRANE " + kBank + "\n"},
      {{"2026-12-31T14:23:04-00:44:30", GameResult::kWon, "CRANE", {"CRANE"}, kBank, {}},
       "1 2026-12-31T14:23:04-00:44:30 won CRANE CRANE " + kBank + "\n"},
      // A clock set far off: years past 9999 and before 0.
      {{"10057-01-01T00:00:00+00:00", GameResult::kWon, "CRANE", {"CRANE"}, kBank, {}},
       "1 10057-01-01T00:00:00+00:00 won CRANE CRANE " + kBank + "\n"},
      {{"-0044-03-15T12:00:00+00:00", GameResult::kWon, "CRANE", {"CRANE"}, kBank, {}},
       "1 -0044-03-15T12:00:00+00:00 won CRANE CRANE " + kBank + "\n"},
      // A word of the day says its day, in a line of version 2.
      {{kWhen, GameResult::kWon, "CRANE", {"CRANE"}, kBank, 12},
       "2 " + kWhen + " won CRANE CRANE " + kBank + " 12\n"},
      {{kWhen, GameResult::kLost, "CRANE", std::vector<Text>(6, "CARTE"), kBank, 0},
       "2 " + kWhen + " lost CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CARTE " + kBank + " 0\n"},
      {{kWhen, GameResult::kGaveUp, "CRANE", {}, kBank, -40},
       "2 " + kWhen + " gave-up CRANE - " + kBank + " -40\n"},
      // A clock set far off: every day the writer can write is read back.
      {{kWhen, GameResult::kGaveUp, "CRANE", {}, kBank, 1000000001},
       "2 " + kWhen + " gave-up CRANE - " + kBank + " 1000000001\n"},
      {{kWhen, GameResult::kGaveUp, "CRANE", {}, kBank, INT64_MAX},
       "2 " + kWhen + " gave-up CRANE - " + kBank + " 9223372036854775807\n"},
      {{kWhen, GameResult::kGaveUp, "CRANE", {}, kBank, INT64_MIN},
       "2 " + kWhen + " gave-up CRANE - " + kBank + " -9223372036854775808\n"},
      // A game in hard mode is of version 3, with its day or "-" for none.
      {{kWhen, GameResult::kWon, "CRANE", {"CARTE", "CRANE"}, kBank, {}, true},
       "3 " + kWhen + " won CRANE CARTE,CRANE " + kBank + " -\n"},
      {{kWhen, GameResult::kGaveUp, "CRANE", {}, kBank, 5, true},
       "3 " + kWhen + " gave-up CRANE - " + kBank + " 5\n"},
      {{kWhen, GameResult::kWon, "CRANE", {"CRANE"}, kBank, -3, true},
       "3 " + kWhen + " won CRANE CRANE " + kBank + " -3\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordLine(c.game), c.line);
    FinishedGame back;
    ASSERT_TRUE(ReadRecordLine(std::string_view(c.line).substr(0, c.line.size() - 1), back))
        << c.line;
    EXPECT_EQ(back.when, c.game.when);
    EXPECT_EQ(back.result, c.game.result);
    EXPECT_EQ(back.secret, c.game.secret);
    EXPECT_EQ(back.guesses, c.game.guesses);
    EXPECT_EQ(back.bank, c.game.bank);
    EXPECT_EQ(back.day, c.game.day);
    EXPECT_EQ(back.hard, c.game.hard) << c.line;
  }
}

TEST(RecordLine, AnythingElseIsNotALine) {
  const Text bad[] = {
      "",
      "4 " + kWhen + " won CRANE CRANE " + kBank + " 12",  // a newer version
      "3 " + kWhen + " won CRANE CRANE " + kBank,  // hard mode without its day or "-"
      "3 " + kWhen + " won CRANE CRANE " + kBank + " --",
      "3 " + kWhen + " won CRANE CRANE " + kBank + " - ",
      "2 " + kWhen + " won CRANE CRANE " + kBank,  // a day's line without its day
      "1 " + kWhen + " won CRANE CRANE " + kBank + " 12",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " 012",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " -0",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " -",
      // Past what a day's number holds.
      "2 " + kWhen + " won CRANE CRANE " + kBank + " 9223372036854775808",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " -9223372036854775809",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " 9999999999999999999",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " 12345678901234567890",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " --1",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " 12x",
      "2 " + kWhen + " won CRANE CRANE " + kBank + " 12 ",
      "10 " + kWhen + " won CRANE CRANE " + kBank,
      Line("won CRANE CRANE x"),
      Line("won CRANE"),
      "1 " + kWhen + "  won CRANE CRANE " + kBank,
      "1 2026-13-30T14:05:09+01:00 won CRANE CRANE " + kBank,
      "1 2026-12-30 14:05:09+01:00 won CRANE CRANE " + kBank,
      "1 2026-12-30T14:05:09 won CRANE CRANE " + kBank,
      "1 999-12-30T14:05:09+01:00 won CRANE CRANE " + kBank,
      "1 +2026-12-30T14:05:09+01:00 won CRANE CRANE " + kBank,
      "1 --2026-12-30T14:05:09+01:00 won CRANE CRANE " + kBank,
      "1 2026-12-30T14:05:09+01:00:60 won CRANE CRANE " + kBank,
      "1 2026-12-30T14:05:09+01:00:5 won CRANE CRANE " + kBank,
      "1 2026-12-30T14:05:09+01:00: won CRANE CRANE " + kBank,
      "1 2026-12-30T14:05:09+01 won CRANE CRANE " + kBank,
      Line("drew CRANE CRANE"),
      Line("won CRAN CRAN"),
      Line("won crane crane"),
      Line("won %43RANE %43RANE"),  // a letter is never escaped
      Line("won CRAN%4 CRAN%4"),
      Line("won CRAN%zz CRAN%zz"),
      Line("won CRANE CARTE"),  // a win ends with the secret
      Line("won CRANE -"),
      Line("lost CRANE CARTE,CARTE,CARTE,CARTE,CARTE"),
      Line("gave-up CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CARTE"),
      Line("won CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CARTE,CRANE"),
      Line("gave-up CRANE CARTE,"),
      "1 " + kWhen + " won CRANE CRANE 8C6E2A1F0B3D9E47",
      "1 " + kWhen + " won CRANE CRANE 8c6e2a1f0b3d9e4",
  };
  for (const Text& line : bad) {
    FinishedGame game;
    EXPECT_FALSE(ReadRecordLine(line, game)) << line;
  }
}

TEST(RecordLine, TimeAndBank) {
  struct Case {
    int64_t year;
    int offset_seconds;
    Text when;
  };
  const Case cases[] = {
      {2026, 3600, "2026-01-02T03:04:05+01:00"},
      {2026, -570 * 60, "2026-01-02T03:04:05-09:30"},
      {2026, 0, "2026-01-02T03:04:05+00:00"},
      {2026, -(44 * 60 + 30), "2026-01-02T03:04:05-00:44:30"},
      {2026, 24 * 3600 + 59 * 60 + 59, "2026-01-02T03:04:05+24:59:59"},
      {0, 0, "0000-01-02T03:04:05+00:00"},
      {9999, 0, "9999-01-02T03:04:05+00:00"},
      {10057, 0, "10057-01-02T03:04:05+00:00"},
      {2147485547, 0, "2147485547-01-02T03:04:05+00:00"},  // the last year a 32-bit tm holds
      {-1, 0, "-0001-01-02T03:04:05+00:00"},
      {-12345, 0, "-12345-01-02T03:04:05+00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeStamp(c.year, 1, 2, 3, 4, 5, c.offset_seconds), c.when);
    FinishedGame game;
    EXPECT_TRUE(ReadRecordLine("1 " + c.when + " won CRANE CRANE " + kBank, game)) << c.when;
  }
  // The published FNV-1a test values.
  EXPECT_EQ(BankIdentity(""), "cbf29ce484222325");
  EXPECT_EQ(BankIdentity("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(BankIdentity("foobar"), "85944171f73967e8");
  FinishedGame game;
  ScriptedSystem system;
  UseSystem(&system);
  EXPECT_TRUE(ReadRecordLine(
      "1 " + LocalTimeStamp() + " won CRANE CRANE " + BankIdentity("CRANE"), game));
  UseSystem(nullptr);
}

// The stamp of the system's instant, 2027-01-05 12:00 UTC, as TZ has it.
TEST(RecordLine, StampOfTheSystemsInstant) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the zone is node's";
#endif
  ScriptedSystem system;
  UseSystem(&system);
  const std::optional<std::string> old_tz =
      std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
  const struct {
    const char* tz;
    Text when;
  } zones[] = {
      {"UTC0", "2027-01-05T12:00:00+00:00"},
      {"IST-5:30", "2027-01-05T17:30:00+05:30"},
      {"<-0930>9:30", "2027-01-05T02:30:00-09:30"},
      {"<+1345>-13:45", "2027-01-06T01:45:00+13:45"},
  };
  for (const auto& zone : zones) {
    setenv("TZ", zone.tz, 1);
    tzset();
    EXPECT_EQ(LocalTimeStamp(), zone.when) << zone.tz;
  }
  if (old_tz)
    setenv("TZ", old_tz->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  UseSystem(nullptr);
}

// The game to share is the last one that can be read, wherever the text
// starts and whatever follows it.
TEST(RecordLine, LastRecordedGame) {
  struct Case {
    std::string text;
    bool cut;
    bool found;
    GameResult result;
  };
  const Case cases[] = {
      {"", false, false, GameResult::kWon},
      {"garbage\n\n", false, false, GameResult::kWon},
      {kWonAt2 + "\n" + kLost + "\r\n" + "2 a newer line\n" + kGaveUp.substr(0, 20), false, true,
       GameResult::kLost},
      {kGaveUp + "\n" + kWonAt2 + "\n", false, true, GameResult::kWon},
      // The first line of a cut text is the end of one not read.
      {kWonAt2 + "\n", true, false, GameResult::kWon},
      {kWonAt2 + "\n" + kGaveUp + "\n", true, true, GameResult::kGaveUp},
      {kWonAt2 + "\n" + std::string(kLongestRecordLine, 'x') + "\n", false, true, GameResult::kWon},
  };
  for (const Case& c : cases) {
    FinishedGame last;
    ASSERT_EQ(LastRecordedGame(c.text, c.cut, last), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(last.result, c.result) << c.text;
    }
  }
}

// The rules every form of the record shares.
TEST(RecordRules, WindowTornLinesAndNotes) {
  EXPECT_EQ(RecordReadStart(0), 0);
  EXPECT_EQ(RecordReadStart(kLongestRecordRead), 0);
  // Past the window, from the byte before it.
  EXPECT_EQ(RecordReadStart(kLongestRecordRead + 1), 0);
  EXPECT_EQ(RecordReadStart(kLongestRecordRead + 2), 1);
  EXPECT_EQ(RecordReadStart(3 * kLongestRecordRead), 2 * kLongestRecordRead - 1);

  // A cut text: up to its first LF is a line's end; a line end first keeps
  // the line right after it.
  EXPECT_EQ(RecordFiguresOf("\n" + kWonAt2 + "\n", true).played, 1);
  EXPECT_EQ(RecordFiguresOf("E\n" + kWonAt2 + "\n", true).played, 1);
  EXPECT_EQ(RecordFiguresOf(kWonAt2 + "\n" + kWonAt2 + "\n", true).played, 1);
  EXPECT_EQ(RecordFiguresOf(kWonAt2 + "\n" + kWonAt2 + "\n", false).played, 2);

  struct Append {
    int64_t size;
    int last;
    Text bytes;
  };
  const Append appends[] = {
      {0, -1, "L\n"},   // a new record
      {10, '\n', "L\n"},
      {10, 'x', "\nL\n"},  // a torn line ended first
      {10, -1, "\nL\n"},   // unknown: ended first all the same; an empty line costs nothing
  };
  for (const Append& a : appends) EXPECT_EQ(RecordAppendBytes("L\n", a.size, a.last), a.bytes);
  // A torn line that could not be seen, then the next game: each counted.
  const RecordFigures torn = RecordFiguresOf(kWonAt2 + "\n1 torn" + RecordAppendBytes(kLost + "\n", 1, -1));
  EXPECT_EQ(torn.played, 2);
  EXPECT_EQ(torn.not_understood, 1);
  const RecordFigures whole = RecordFiguresOf(kWonAt2 + "\n" + RecordAppendBytes(kLost + "\n", 1, -1));
  EXPECT_EQ(whole.played, 2);
  EXPECT_EQ(whole.not_understood, 0);

  EXPECT_EQ(CutRecordNote(), "only its last 16 MiB read");
  EXPECT_EQ(NotKeptText(1, {"/s/zenkapur/record.txt", "Permission denied", ""}),
            "1 game not kept in /s/zenkapur/record.txt: Permission denied");
  EXPECT_EQ(NotKeptText(2, {"", "HOME is not set to an absolute path", ""}),
            "2 games not kept: HOME is not set to an absolute path");
  EXPECT_EQ(NotKeptText(3, {"", "HOME is not set to an absolute path", ""}, true),
            "3 games not kept: HOME is not set to an absolute path; today's word is not kept and "
            "can be played again");
}

// Under node the file system is node's own, without FIFOs (mkfifo makes a
// plain file) or hard links: a case that `needs` them is skipped there, and
// says so.
bool SkippedUnderNode([[maybe_unused]] std::string_view name, [[maybe_unused]] bool needs) {
#ifdef __EMSCRIPTEN__
  if (needs) {
    std::cout << "[  SKIPPED ] " << name << ": not under node's file system\n";
    return true;
  }
#endif
  return false;
}

// Each test keeps its record in a scratch folder of its own.
class RecordFileTest : public ScratchDirTest {
 protected:
  std::string Folder() const { return dir + "/state/zenkapur"; }
  std::string File() const { return Folder() + "/record.txt"; }
  void Make(const std::string& bytes) const {
    fs::create_directories(Folder());
    std::ofstream(File(), std::ios::binary) << bytes;
  }
  std::optional<std::string> Contents() const { return FileBytes(File()); }
  static RecordFigures Figures() {
    const RecordContents record = ReadRecord();
    return RecordFiguresOf(record.text, record.cut);
  }
};

TEST_F(RecordFileTest, FiguresOfFilesMadeForEachCase) {
  struct Want {
    int64_t played, won, lost, gave_up, current_run, best_run, not_understood;
    std::vector<int64_t> won_at;
    int64_t won_hard = 0;
  };
  struct Case {
    const char* name;
    std::string bytes;
    Want want;
  };
  const std::string W = kWonAt2 + "\n", L = kLost + "\n", G = kGaveUp + "\n";
  const std::string W1 = Line("won CRANE CRANE") + "\n";
  const std::string W6 = Line("won CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CRANE") + "\n";
  const Case cases[] = {
      {"empty", "", {0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}}},
      {"a win at try 2", W, {1, 1, 0, 0, 1, 1, 0, {0, 1, 0, 0, 0, 0}}},
      {"a loss", L, {1, 0, 1, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}}},
      {"a give-up", G, {1, 0, 0, 1, 0, 0, 0, {0, 0, 0, 0, 0, 0}}},
      {"runs broken by a loss and a give-up", W1 + W + W6 + L + W + G + W + W,
       {8, 6, 1, 1, 2, 3, 0, {1, 4, 0, 0, 0, 1}}},
      {"a run across lines not understood", W + "garbage\n" + W + "\n\n" + W,
       {3, 3, 0, 0, 3, 3, 1, {0, 3, 0, 0, 0, 0}}},
      {"a torn last line", W + W + kLost.substr(0, 40), {2, 2, 0, 0, 2, 2, 1, {0, 2, 0, 0, 0, 0}}},
      {"a last line whole but for its LF", W + kLost, {2, 1, 1, 0, 0, 1, 0, {0, 1, 0, 0, 0, 0}}},
      {"a newer version's lines",
       W + "2 " + kWhen + " won CRANE CRANE " + kBank + " more\n" + "4 whatever\n" + W,
       {2, 2, 0, 0, 2, 2, 2, {0, 2, 0, 0, 0, 0}}},
      {"wins and a loss in hard mode, one a day's",
       W + "3 " + kWhen + " won CRANE CRANE " + kBank + " -\n" + "3 " + kWhen +
           " won CRANE CARTE,CRANE " + kBank + " 9\n" + "3" + L.substr(1, L.size() - 2) + " -\n",
       {4, 3, 1, 0, 0, 3, 0, {1, 2, 0, 0, 0, 0}, 2}},
      {"CR LF line ends", kWonAt2 + "\r\n" + kLost + "\r\n", {2, 1, 1, 0, 0, 1, 0, {0, 1, 0, 0, 0, 0}}},
      {"an overlong line", W + std::string(kLongestRecordLine + 1, 'x') + "\n" + G,
       {2, 1, 0, 1, 0, 1, 1, {0, 1, 0, 0, 0, 0}}},
      {"a line just too long to be one", W + kWonAt2 + std::string(kLongestRecordLine, ' ') + "\n",
       {1, 1, 0, 0, 1, 1, 1, {0, 1, 0, 0, 0, 0}}},
      {"no line ends at all", std::string(100000, 'x'), {0, 0, 0, 0, 0, 0, 1, {0, 0, 0, 0, 0, 0}}},
      {"NUL bytes", std::string(3, '\0') + "\n" + W, {1, 1, 0, 0, 1, 1, 1, {0, 1, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Make(c.bytes);
    const RecordFigures f = Figures();
    const Want& w = c.want;
    EXPECT_EQ(f.played, w.played) << c.name;
    EXPECT_EQ(f.won, w.won) << c.name;
    EXPECT_EQ(f.lost, w.lost) << c.name;
    EXPECT_EQ(f.gave_up, w.gave_up) << c.name;
    EXPECT_EQ(f.current_run, w.current_run) << c.name;
    EXPECT_EQ(f.best_run, w.best_run) << c.name;
    EXPECT_EQ(f.not_understood, w.not_understood) << c.name;
    EXPECT_EQ(std::vector<int64_t>(f.won_at, f.won_at + 6), w.won_at) << c.name;
    EXPECT_EQ(f.won_hard, w.won_hard) << c.name;
    EXPECT_EQ(Contents(), c.bytes) << c.name << ": reading changes nothing";
  }
}

TEST_F(RecordFileTest, WhatCannotBeReadSaysWhy) {
  EXPECT_EQ(ReadRecord().place.note, "no game kept yet");
  EXPECT_EQ(ReadRecord().place.refused, "");
  EXPECT_EQ(ReadRecord().place.where, File());

  fs::create_directories(Folder());
#ifndef __EMSCRIPTEN__  // under node, mkfifo makes a plain file
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadRecord().place.note, "not read or written: record.txt is not a regular file");
  EXPECT_EQ(ReadRecord().text, "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "a FIFO blocked";
  fs::remove(File());
#endif

  std::ofstream(dir + "/elsewhere", std::ios::binary) << kWonAt2 << "\n";
  fs::create_symlink(dir + "/elsewhere", File());
  EXPECT_EQ(ReadRecord().place.note, "not read or written: record.txt is a symbolic link");
  EXPECT_EQ(Figures().played, 0);
}

// Nothing is followed from the state folder down, and a file with another
// name elsewhere is not the player's: neither read nor written, and said.
TEST_F(RecordFileTest, NoLinkFollowedAndNoOtherFilesName) {
  struct Case {
    const char* name;
    std::function<void()> make;
    Text note;
  };
  const std::string target = dir + "/target";
  const Case cases[] = {
      {"the folder a link to a folder",
       [&] {
         fs::create_directories(target);
         std::ofstream(target + "/record.txt", std::ios::binary) << kWonAt2 << "\n";
         fs::create_directories(dir + "/state");
         fs::create_directory_symlink(target, Folder());
       },
       "not read or written: zenkapur is a symbolic link"},
      {"the file a hard link",
       [&] {
         Make(kWonAt2 + "\n");
         fs::create_hard_link(File(), target);
       },
       "not read or written: record.txt has 2 hard links, so it is not the player's own"},
      {"the folder a file",
       [&] {
         fs::create_directories(dir + "/state");
         std::ofstream(Folder(), std::ios::binary) << kWonAt2 << "\n";
       },
       "not read or written: zenkapur is not a folder"},
  };
  for (const Case& c : cases) {
    if (SkippedUnderNode(c.name, std::string_view(c.name).ends_with("hard link"))) continue;
    fs::remove_all(dir + "/state");
    fs::remove_all(target);
    c.make();
    const std::string before = FileBytes(target + "/record.txt").value_or(FileBytes(target).value_or(""));
    const RecordContents record = ReadRecord();
    EXPECT_EQ(record.place.note, c.note) << c.name;
    EXPECT_EQ(record.text, "") << c.name;
    RecordPlace refused;
    EXPECT_FALSE(AppendToRecord(kLost + "\n", &refused)) << c.name;
    EXPECT_EQ(refused.where, File()) << c.name;
    EXPECT_EQ("not read or written: " + refused.note, c.note) << c.name;
    EXPECT_EQ(FileBytes(target + "/record.txt").value_or(FileBytes(target).value_or("")), before)
        << c.name << ": written through";
  }
}

// A line that starts right at the window's first byte, after a line end
// outside it, is read whole.
TEST_F(RecordFileTest, TheWindowKeepsALineThatStartsAtItsEdge) {
  const std::string line = kWonAt2 + "\n";
  // A line outside; then the window, exactly: a line at its first byte,
  // empty lines (passed over) to make up the size, and more lines.
  const int64_t lines = kLongestRecordRead / static_cast<int64_t>(line.size());
  const auto empty = static_cast<size_t>(kLongestRecordRead - lines * static_cast<int64_t>(line.size()));
  std::string bytes = kLost + "\n" + line + std::string(empty, '\n');
  for (int64_t i = 1; i < lines; ++i) bytes += line;
  Make(bytes);
  const int64_t size = static_cast<int64_t>(bytes.size());
  ASSERT_GT(size, kLongestRecordRead);
  ASSERT_EQ(bytes[static_cast<size_t>(size - kLongestRecordRead - 1)], '\n');
  const RecordContents record = ReadRecord();
  EXPECT_TRUE(record.cut);
  const RecordFigures f = RecordFiguresOf(record.text, record.cut);
  EXPECT_EQ(f.played, lines) << "the window's first line dropped";
  EXPECT_EQ(f.not_understood, 0);
}

// Past its last 16 MiB a record is not read, and the line cut there is not
// counted; the newest games are.
TEST_F(RecordFileTest, AHugeRecordIsReadOnlyToItsLast16MiB) {
  Make("");
  {
    std::ofstream out(File(), std::ios::binary);
    out << kLost << "\n";
    out.seekp(kLongestRecordRead);  // a hole: zero bytes without a line end
    out << "\n" << kWonAt2 << "\n" << kWonAt2 << "\n";
  }
  const RecordContents record = ReadRecord();
  EXPECT_TRUE(record.cut);
  EXPECT_EQ(record.place.note, "only its last 16 MiB read");
  const RecordFigures f = RecordFiguresOf(record.text, record.cut);
  EXPECT_EQ(f.played, 2);
  EXPECT_EQ(f.current_run, 2);
  EXPECT_EQ(f.not_understood, 0);
}

TEST_F(RecordFileTest, NoHomeNoRecord) {
  unsetenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::optional<std::string> old_home =
      home != nullptr ? std::optional<std::string>(home) : std::nullopt;
  for (const char* value : {"", "relative/home"}) {
    setenv("HOME", value, 1);
    EXPECT_FALSE(AppendToRecord(kWonAt2 + "\n"));
    EXPECT_EQ(ReadRecord().place.where, "");
    EXPECT_EQ(ReadRecord().place.note, "HOME is not set to an absolute path");
  }
  // Only an absolute XDG_STATE_HOME counts; otherwise HOME's default.
  setenv("HOME", (dir + "/home/").c_str(), 1);
  setenv("XDG_STATE_HOME", "state", 1);
  EXPECT_TRUE(AppendToRecord(kWonAt2 + "\n"));
  SettleRecord();
  EXPECT_EQ(ReadRecord().place.where, dir + "/home/.local/state/zenkapur/record.txt");
  EXPECT_EQ(Figures().played, 1);
  if (old_home)
    setenv("HOME", old_home->c_str(), 1);
  else
    unsetenv("HOME");
}

TEST_F(RecordFileTest, AppendsWholeLinesInFoldersForThePlayerOnly) {
  ASSERT_TRUE(AppendToRecord(kWonAt2 + "\n"));
  ASSERT_TRUE(AppendToRecord(kLost + "\n"));
  SettleRecord();
  SettleRecord();  // nothing pending: nothing happens
  EXPECT_EQ(Contents(), kWonAt2 + "\n" + kLost + "\n");
  struct stat info;
  ASSERT_EQ(stat((dir + "/state").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(Folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RecordFileTest, ATornLastLineGetsItsLineEndFirst) {
  Make(kWonAt2 + "\n" + kLost.substr(0, 30));
  ASSERT_TRUE(AppendToRecord(kGaveUp + "\n"));
  SettleRecord();
  EXPECT_EQ(Contents(), kWonAt2 + "\n" + kLost.substr(0, 30) + "\n" + kGaveUp + "\n");
  const RecordFigures f = Figures();
  EXPECT_EQ(f.played, 2);
  EXPECT_EQ(f.not_understood, 1);
}

// A record that only takes writes: its last byte cannot be seen, so every
// line gets a line end first, and a torn one swallows nothing.
TEST_F(RecordFileTest, AWriteOnlyRecordEndsItsLastLineFirst) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads it all the same";
  Make(kWonAt2 + "\n1 torn");
  chmod(File().c_str(), 0200);
  ASSERT_TRUE(AppendToRecord(kGaveUp + "\n"));
  SettleRecord();
  chmod(File().c_str(), 0600);
  EXPECT_EQ(Contents(), kWonAt2 + "\n1 torn\n" + kGaveUp + "\n");
}

// Whatever stands in the file's place is neither written nor waited for.
TEST_F(RecordFileTest, RefusesAnythingButAFile) {
  struct Case {
    const char* name;
    // Returns a descriptor the test holds meanwhile, or -1.
    std::function<int(const std::string& file)> make;
  };
  const std::string target = dir + "/target";
  const Case cases[] = {
      {"a FIFO", [](const std::string& file) { return mkfifo(file.c_str(), 0600) - 1; }},
      {"a FIFO being read",
       [](const std::string& file) {
         mkfifo(file.c_str(), 0600);
         // With a reader, an open for writing succeeds.
         return open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
       }},
      {"a link to a file",
       [&](const std::string& file) {
         std::ofstream(target, std::ios::binary) << "precious\n";
         fs::create_symlink(target, file);
         return -1;
       }},
      {"a link to nowhere",
       [&](const std::string& file) {
         fs::create_symlink(target, file);
         return -1;
       }},
      {"a folder",
       [](const std::string& file) {
         fs::create_directory(file);
         return -1;
       }},
  };
  for (const Case& c : cases) {
    if (SkippedUnderNode(c.name, std::string_view(c.name).starts_with("a FIFO"))) continue;
    fs::remove_all(dir + "/state");
    fs::remove(target);
    fs::create_directories(Folder());
    const int held = c.make(File());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(AppendToRecord(kWonAt2 + "\n")) << c.name;
    SettleRecord();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    const std::string bytes = FileBytes(target).value_or("");
    EXPECT_TRUE(bytes.empty() || bytes == "precious\n") << c.name;
    if (held >= 0) close(held);
  }
  // A file in the folder's place.
  fs::remove_all(dir + "/state");
  fs::create_directories(dir + "/state");
  std::ofstream(Folder(), std::ios::binary) << "x";
  EXPECT_FALSE(AppendToRecord(kWonAt2 + "\n"));
}

// A record at the file size limit is no more kept, and the game goes on.
TEST_F(RecordFileTest, AFileSizeLimitEndsNothing) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "no processes to fork and no file size limit under node";
#endif
  Make(kWonAt2 + "\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{40, 40};  // below the record's size
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(AppendToRecord(kLost + "\n") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(Contents(), kWonAt2 + "\n");
}

TEST(StatsText, FiguresBarsAndPlace) {
  RecordFigures f;
  f.played = 7;
  f.won = 5;
  f.won_hard = 2;
  f.won_at[0] = 1;
  f.won_at[1] = 4;
  f.lost = 1;
  f.gave_up = 1;
  f.current_run = 0;
  f.best_run = 3;
  f.not_understood = 2;
  const std::vector<Text> want = StatsWithoutDays(
      {"Games played         7", "Won                  5 (71%)", "Won in hard mode     2",
       "Current run of wins  0", "Best run of wins     3", ""},
      {"Won at try 1  ##### 1",
       "Won at try 2  #################### 4",
       "Won at try 3  0",
       "Won at try 4  0",
       "Won at try 5  0",
       "Won at try 6  0",
       "Not won       ########## 2 (lost 1, given up 1)",
       "",
       "Record file: /home/ö/.local/state/zenkapur/record.txt",
       "Lines not understood: 2"});
  EXPECT_EQ(StatsText(f, {"/home/ö/.local/state/zenkapur/record.txt", "", ""}, "#", 1), want);

  const std::vector<Text> none = StatsText(RecordFigures{}, {"", "HOME is not set", ""}, "█", 1);
  EXPECT_EQ(none[1], "Won                  0");
  EXPECT_EQ(none[2], "Won in hard mode     0");
  EXPECT_EQ(none[18], "Not won       0");
  EXPECT_EQ(none[20], "Record file: none (HOME is not set)");

  // That no game can be kept is said, and "no game kept yet" is then not.
  struct Place {
    RecordPlace place;
    Text line;
  };
  const Place places[] = {
      {{"/r", kNoGameKept, ""}, "Record file: /r (no game kept yet)"},
      {{"/r", kNoGameKept, "Permission denied"}, "Record file: /r (cannot be written: Permission denied)"},
      {{"/r", "", "Read-only file system"}, "Record file: /r (cannot be written: Read-only file system)"},
      {{"/r", CutRecordNote(), "File too large"},
       "Record file: /r (only its last 16 MiB read; cannot be written: File too large)"},
  };
  for (const Place& p : places) EXPECT_EQ(StatsText(f, p.place, "#", 1)[20], p.line);

  // Every count shows at least one cell; the largest fills twenty.
  RecordFigures many;
  many.won_at[2] = 1000;
  many.won_at[3] = 1;
  const std::vector<Text> bars = StatsText(many, {}, "█", 1);
  Text twenty;
  for (int i = 0; i < 20; ++i) twenty += "█";
  EXPECT_EQ(bars[14], "Won at try 3  " + twenty + " 1000");
  EXPECT_EQ(bars[15], "Won at try 4  █ 1");
}

}  // namespace
