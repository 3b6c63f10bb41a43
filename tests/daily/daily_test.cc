// The word of the day: the table every build checks, the order that brings
// no word back before the bank is used up, the local calendar's days on the
// scripted device's fixed clock, the games of /daily, the days' figures and
// the summary that /share prints.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "control/control.h"
#include "record/record.h"
#include "daily/daily.h"
#include "display/console/console_state.h"
#include "support/day_words.h"
#include "support/files.h"
#include "support/key_texts.h"
#include "support/screen_text.h"

namespace {

std::string Shipped() {
  const std::optional<std::string> bytes = FileBytes(SHIPPED_BANK);
  EXPECT_TRUE(bytes) << SHIPPED_BANK;
  return bytes.value_or("");
}

TEST(DayWord, TheTableEveryBuildGives) {
  const std::string shipped = Shipped();
  for (const DayWordCase& c : kDayWords) {
    const std::string bank = c.bank ? c.bank : shipped;
    const std::string name = (c.bank ? c.bank : "WORDS.DAT") + std::string(" ") +
                             std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                             std::to_string(c.day);
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.number) << name;
    EXPECT_EQ(DayWord(bank, c.number), c.word) << name;
  }
}

TEST(DayWord, NoWordComesBackBeforeEveryWordHadItsDay) {
  for (const std::string& bank : {Shipped(), std::string("CRANEHOUSE")}) {
    const size_t words = bank.size() / 5;
    ASSERT_GE(words, 2u);
    std::set<Text> seen;
    for (size_t day = 1; day <= words; ++day) seen.insert(DayWord(bank, static_cast<int64_t>(day)));
    EXPECT_EQ(seen.size(), words) << words << " words";
    // Then the same order again, and backwards from day 1 the same round.
    EXPECT_EQ(DayWord(bank, static_cast<int64_t>(words) + 1), DayWord(bank, 1));
    EXPECT_EQ(DayWord(bank, 1 - static_cast<int64_t>(words)), DayWord(bank, 1));
  }
  EXPECT_EQ(DayWord("CRANE", 1), "CRANE");
  EXPECT_EQ(DayWord("CRANE", -7), "CRANE");
}

const char* const kBank = "CRANEHOUSELEVELRADIOWORLD";  // day 4 LEVEL, 5 WORLD, 6 RADIO
// 2027-01-05 12:00 UTC, the scripted device's instant unless a test sets one.
constexpr int64_t kDay5Noon = 1799150400;

class Daily : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    const char* tz = std::getenv("TZ");
    if (tz != nullptr) old_tz_ = tz;
    Zone("UTC0");
    WriteBank(kBank);
    device.idle_limit = 5;
  }
  void TearDown() override {
    if (old_tz_)
      setenv("TZ", old_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    ScratchDirTest::TearDown();
  }
  // The local time's zone; under node the calendar is node's own, in the
  // zone it was started with.
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  static bool ZonesApply() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
  }

  // Runs the program with the command line `tail`; `keys` each a second after the one before,
  // the letters of a word within it.
  int Run(const Text& tail, const std::vector<Text>& keys) {
    for (const Text& key : keys) {
      if (key.size() < 2 || key[0] == '\0') {
        device.PressAfter(1, key);
        continue;
      }
      for (size_t i = 0; i < key.size(); ++i) device.PressAfter(i == 0 ? 1 : 0.05, key.substr(i, 1));
    }
    ResetConsole();
    system.plain.clear();
    device.opens = 0;
    const char* const argv[] = {"zenkapur", tail.c_str()};
    try {
      return RunProgram(CommandTail(2, argv));
    } catch (const ScriptDone&) {
      return -1;
    }
  }
  // The opening help closed, `guesses` entered, then N.
  int Play(const Text& tail, const std::vector<Text>& guesses) {
    std::vector<Text> keys{"x"};
    for (const Text& guess : guesses) keys.push_back(guess + "\r");
    keys.push_back("n");
    return Run(tail, keys);
  }
  int GiveUp(const Text& tail) { return Run(tail, {"x", key_texts::kEsc, "y", "n"}); }

  static const Text& ClosingNote() { return gConsole.closing_note; }
  std::vector<std::string> RecordLines() const {
    std::ifstream in(dir + "/state/zenkapur/record.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A line's fields after its time.
  static std::string Fields(const std::string& line) {
    const size_t version_end = line.find(' ');
    return line.substr(0, version_end) + line.substr(line.find(' ', version_end + 1));
  }
  static std::string End() {
    std::string row = RowGlyphs(23);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

 private:
  std::optional<std::string> old_tz_;
};

TEST_F(Daily, PlaysTheDaysWordFirstThenDrawsAtRandom) {
  device.fractions = {0.625f};  // the second game's RADIO; the first draws none
  std::vector<Text> captions;
  device.on_present = [&](const ScreenGrid&) {
    if (captions.empty() || captions.back() != device.caption) captions.push_back(device.caption);
  };
  ASSERT_EQ(Run("/daily", {"x", "world\r", "y", "radio\r", "n"}), 0);
  const Text id = BankIdentity(kBank);
  const std::vector<std::string> lines = RecordLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[0]), "2 won WORLD WORLD " + id + " 5");
  EXPECT_EQ(Fields(lines[1]), "1 won RADIO RADIO " + id);
  EXPECT_EQ(captions, (std::vector<Text>{"", "Word of the day #5", ""}));
  // Once the program has ended, the day's summary on the ordinary screen.
  EXPECT_EQ(system.plain, "ZenKAPur #5 1/6\n🟩🟩🟩🟩🟩\n");
}

// The day's summary left for the end, as the output shows it: as /share's.
TEST_F(Daily, TheDaysSummaryAsTheOutputShowsIt) {
  const struct {
    bool utf8;
    int64_t day;
    std::string marks;
  } cases[] = {{true, 5, "🟩🟩🟩🟩🟩"}, {false, 6, "#####"}};
  for (const auto& c : cases) {
    system.utf8 = c.utf8;
    system.unix_time = kDay5Noon + (c.day - 5) * 86400;
    ASSERT_EQ(Play("/daily", {DayWord(kBank, c.day)}), 0);
    EXPECT_EQ(system.plain, "ZenKAPur #" + std::to_string(c.day) + " 1/6\n" + c.marks + "\n") << c.utf8;
  }
}

// Nothing on the screen tells the day's game from any other.
TEST_F(Daily, TheScreenIsTheGamesOwn) {
  EXPECT_EQ(Run("/daily", {}), -1);
  EXPECT_TRUE(MatchesGolden("opening_colour"));
  for (const std::vector<Text>& keys : std::vector<std::vector<Text>>{{"x"}, {"x", "cr"}}) {
    device.fractions = {0.0f};
    EXPECT_EQ(Run("", keys), -1);
    const std::string ordinary = ScreenAsText();
    EXPECT_EQ(Run("/daily", keys), -1);
    EXPECT_EQ(ScreenAsText(), ordinary);
  }
  EXPECT_EQ(Run("/daily /mono", {"x"}), -1);
  EXPECT_EQ(device.caption, "") << "a command tail of two switches is none";
  EXPECT_EQ(Run("/DAILY", {"x"}), -1);
  EXPECT_EQ(device.caption, "Word of the day #5");
}

// Every tail and what it plays: "/hard" and "/daily" in either order, and
// every other tail as the design has it. HOUSE drops the R and the A that
// RADIO found in CRANE and the R and the D it found in WORLD: hard mode
// refuses it and takes the next word at the same try.
TEST_F(Daily, TailsAndWhatTheyPlay) {
  struct Case {
    const char* tail;
    const char* version;
    const char* game;   // result, secret and guesses as the line has them
    const char* after;  // what the line has after the bank, "" for nothing
    const char* plain;  // what is left on the ordinary screen
  };
  const char* const ordinary = "won CRANE RADIO,HOUSE,CRANE";
  const char* const day_share = "ZenKAPur #5 2/6*\n🟨⬛🟨⬛🟨\n🟩🟩🟩🟩🟩\n";
  const Case cases[] = {
      {"", "1", ordinary, "", ""},
      {"/hard", "3", "won CRANE RADIO,CRANE", " -", ""},
      {" /HARD", "3", "won CRANE RADIO,CRANE", " -", ""},
      {"/hard /daily", "3", "won WORLD RADIO,WORLD", " 5", day_share},
      {"/Daily   /HARD", "3", "won WORLD RADIO,WORLD", " 5", day_share},
      {"/daily", "2", "won WORLD RADIO,HOUSE,WORLD", " 5",
       "ZenKAPur #5 3/6\n🟨⬛🟨⬛🟨\n⬛🟩⬛⬛⬛\n🟩🟩🟩🟩🟩\n"},
      // As the design has them: an ordinary colour game.
      {"/mono /hard", "1", ordinary, "", ""},
      {"/hard /mono", "1", ordinary, "", ""},
      {"/about /hard", "1", ordinary, "", ""},
      {"/hard /daily /mono", "1", ordinary, "", ""},
      {"/hard /hard", "1", ordinary, "", ""},
      {"/hard ", "1", ordinary, "", ""},
      {"/hard/daily", "1", ordinary, "", ""},
      {"/hard\t/daily", "1", ordinary, "", ""},
  };
  const Text id = BankIdentity(kBank);
  for (const Case& c : cases) {
    std::filesystem::remove(dir + "/state/zenkapur/record.txt");
    device.fractions = {0.0f};  // CRANE, for a game that draws its word
    const Text word = std::string(c.game).find("WORLD") != std::string::npos ? "world" : "crane";
    ASSERT_EQ(Run(c.tail, {"x", "radio\r", "house\r", "\b\b\b\b\b" + word + "\r", "n"}), 0)
        << c.tail;
    const std::vector<std::string> lines = RecordLines();
    ASSERT_EQ(lines.size(), 1u) << c.tail;
    EXPECT_EQ(Fields(lines[0]), Text(c.version) + " " + c.game + " " + id + c.after) << c.tail;
    EXPECT_EQ(system.plain, c.plain) << c.tail;
    EXPECT_EQ(Palette.ColorAbsent, kColorPalette.ColorAbsent) << c.tail;
  }
}

TEST_F(Daily, AnOrdinaryGameIsNoDay) {
  device.fractions = {0.0f};
  ASSERT_EQ(Play("", {"crane"}), 0);
  ASSERT_EQ(RecordLines().size(), 1u);
  EXPECT_EQ(Fields(RecordLines()[0]), "1 won CRANE CRANE " + BankIdentity(kBank));
  EXPECT_EQ(system.plain, "") << "only a day's word leaves its summary";
  EXPECT_EQ(device.caption, "");
}

// A day whose word is done plays nothing: its result, its summary and the
// time to the next word, on the ordinary screen, the screen never taken.
TEST_F(Daily, AFinishedDayPlaysNothing) {
  ASSERT_EQ(Play("/daily", {"crane", "world"}), 0);
  system.unix_time = kDay5Noon + 3 * 3600 + 1;  // 15:00:01
  EXPECT_EQ(Run(" /DAILY", {}), 0);
  EXPECT_EQ(device.opens, 0);
  std::string want =
      "The word of the day #5 is done: won at try 2.\n\nZenKAPur #5 2/6\n⬛🟨⬛⬛⬛\n🟩🟩🟩🟩🟩\n\n";
  if (ZonesApply()) want += "The next word comes in 9 h.\n";
  EXPECT_EQ(system.plain.substr(0, want.size()), want);
  EXPECT_EQ(RecordLines().size(), 1u);

  // The next day plays its own word.
  system.unix_time = kDay5Noon + 12 * 3600;  // 2027-01-06 00:00 UTC
  if (ZonesApply()) {
    ASSERT_EQ(GiveUp("/daily"), 0);
    EXPECT_EQ(End(), "  The word was RADIO");
    ASSERT_EQ(RecordLines().size(), 2u);
    EXPECT_EQ(Fields(RecordLines()[1]), "2 gave-up RADIO - " + BankIdentity(kBank) + " 6");
  }
}

TEST_F(Daily, TheTimeToTheNextWord) {
  if (!ZonesApply()) GTEST_SKIP() << "the zone is node's";
  ASSERT_EQ(GiveUp("/daily"), 0);
  const struct {
    int64_t after_noon;
    const char* left;
  } cases[] = {{0, "12 h"}, {11 * 3600 + 59 * 60 + 59, "1 min"}, {11 * 3600 + 15 * 60, "45 min"},
               {-11 * 3600 - 1800, "23 h 30 min"}, {-12 * 3600, "24 h"}};
  for (const auto& c : cases) {
    system.unix_time = kDay5Noon + c.after_noon;
    EXPECT_EQ(Run("/daily", {}), 0);
    EXPECT_NE(system.plain.find("The next word comes in " + std::string(c.left) + ".\n"),
              std::string::npos)
        << system.plain;
  }
}

TEST_F(Daily, ADayLeftUnfinishedPlaysAgain) {
  EXPECT_EQ(Run("/daily", {"x", "wor", key_texts::kCtrlC}), 0);
  EXPECT_EQ(RecordLines().size(), 0u) << "nothing kept";
  EXPECT_EQ(system.plain, "");
  ASSERT_EQ(GiveUp("/daily"), 0);
  EXPECT_EQ(device.opens, 1);
  EXPECT_EQ(End(), "  The word was WORLD");
}

// Where the record cannot be read, the day's word is played.
TEST_F(Daily, ARecordThatCannotBeReadPlays) {
  std::filesystem::create_directories(dir + "/state/zenkapur/record.txt");
  ASSERT_EQ(GiveUp("/daily"), 0);
  EXPECT_EQ(device.opens, 1);
  EXPECT_EQ(End(), "  The word was WORLD");
}

// A day's word is done for the bank it was played with alone: another
// bank's word of that day still plays; the days count the date once, as its
// first game left it.
TEST_F(Daily, ADayIsDoneForItsBankAlone) {
  ASSERT_EQ(Play("/daily", {"world"}), 0);
  const Text other = "CRANEHOUSELEVELRADIO";
  const Text word = DayWord(other, 5);
  WriteBank(other);
  ASSERT_EQ(GiveUp("/daily"), 0);
  EXPECT_EQ(device.opens, 1);
  EXPECT_EQ(End(), "  The word was " + word);
  const std::vector<std::string> lines = RecordLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[1]), "2 gave-up " + word + " - " + BankIdentity(other) + " 5");

  const struct {
    Text bank;
    const char* result;
  } done[] = {{other, "given up before a guess"}, {kBank, "won at try 1"}};
  for (const auto& c : done) {
    WriteBank(c.bank);
    EXPECT_EQ(Run("/daily", {}), 0);
    EXPECT_EQ(device.opens, 0);
    EXPECT_TRUE(system.plain.starts_with("The word of the day #5 is done: " + std::string(c.result) + ".\n"))
        << system.plain;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const DayFigures days = DayFiguresOf(RecordFiguresOf(text), 5);
  EXPECT_EQ(days.played, 1);
  EXPECT_EQ(days.won, 1);
  EXPECT_TRUE(days.today_done);
}

// Whether the day is done is asked only of a bank that was read: one that
// cannot be gives the report any game gives, on the game's screen.
TEST_F(Daily, ABankThatCannotBeReadIsReportedAsForAnyGame) {
  ASSERT_EQ(Play("/daily", {"world"}), 0);
  std::filesystem::remove(dir + "/WORDS.DAT");
  std::filesystem::create_directory(dir + "/WORDS.DAT");
  EXPECT_EQ(Run("", {"x"}), 255);
  const std::string plain = system.plain, screen = ScreenAsText();
  ASSERT_NE(plain.find(" in module ZENKAPUR at address "), std::string::npos) << plain;
  EXPECT_EQ(Run("/daily", {"x"}), 255);
  EXPECT_EQ(device.opens, 1);
  EXPECT_EQ(system.plain, plain);
  EXPECT_EQ(ScreenAsText(), screen);
}

// A day's game that the record cannot keep: the closing line says so, and
// the word plays again.
TEST_F(Daily, ADayNotKeptSaysItCanBePlayedAgain) {
  std::filesystem::create_directories(dir + "/state");
  std::ofstream(dir + "/state/zenkapur") << "a file\n";
  const std::string not_kept =
      "1 game not kept in " + dir + "/state/zenkapur/record.txt: zenkapur is not a folder";
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(GiveUp("/daily"), 0);
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(End(), "  The word was WORLD");
    EXPECT_EQ(ClosingNote(), not_kept + "; today's word is not kept and can be played again");
  }
  device.fractions = {0.0f};
  ASSERT_EQ(GiveUp(""), 0);
  EXPECT_EQ(ClosingNote(), not_kept) << "an ordinary game is no day";
}

// A bank without a whole word has no word of the day: the failure report
// of any first game, not a division by nothing.
TEST_F(Daily, AnEmptyBankFailsAsAnyFirstGame) {
  WriteBank("ABCD");
  EXPECT_EQ(Run("/daily", {"x", "x"}), 255);
  EXPECT_EQ(system.plain, "\nNo words in WORDS.DAT in module ZENKAPUR at address 0002:01A0\n");
  EXPECT_EQ(RecordLines().size(), 0u);
}

// The calendar's days on the scripted device's fixed clock: local midnight
// starts the next day, and one instant is another day east and west.
TEST_F(Daily, LocalMidnightAndZones) {
  if (!ZonesApply()) GTEST_SKIP() << "the zone is node's";
  struct Case {
    const char* tz;
    int64_t at;
    const char* word;
    int64_t day;
    int64_t seconds_left;
  };
  // 2027-01-04 23:59:59 and 2027-01-05 00:00:00 at UTC+1.
  constexpr int64_t kMidnight = kDay5Noon - 13 * 3600;
  const Case cases[] = {
      {"CET-1", kMidnight - 1, "LEVEL", 4, 1},
      {"CET-1", kMidnight, "WORLD", 5, 86400},
      // 11:00 UTC on day 5 is 01:00 on day 6 at UTC+14 and 23:00 on day 4
      // at UTC-12.
      {"XST-14", kDay5Noon - 3600, "RADIO", 6, 23 * 3600},
      {"YST12", kDay5Noon - 3600, "LEVEL", 4, 3600},
      {"UTC0", kDay5Noon - 3600, "WORLD", 5, 13 * 3600},
  };
  for (const Case& c : cases) {
    Zone(c.tz);
    system.unix_time = c.at;
    const LocalDate date = LocalDateNow();
    EXPECT_EQ(DayNumber(date.year, date.month, date.day), c.day) << c.tz << " " << c.at;
    EXPECT_EQ(date.seconds_left, c.seconds_left) << c.tz << " " << c.at;
    std::filesystem::remove_all(dir + "/state");
    ASSERT_EQ(GiveUp("/daily"), 0);
    EXPECT_EQ(End(), "  The word was " + std::string(c.word)) << c.tz << " " << c.at;
  }
}

// A day of 23 hours: the next word comes at midnight, not 24 h on.
TEST_F(Daily, TheNextWordOnADayOfSummerTime) {
  if (!ZonesApply()) GTEST_SKIP() << "the zone is node's";
  Zone("CET-1CEST,M3.5.0,M10.5.0/3");
  system.unix_time = 1806188400;  // 2027-03-28 00:00 CET, an hour lost at 02:00
  EXPECT_EQ(LocalDateNow().seconds_left, 23 * 3600);
}

// Runs of days from record lines: a missed day and a lost day end a run; a
// second game of a day's word changes nothing of the day.
TEST(DayFigures, RunsOfDays) {
  const Text bank = "8c6e2a1f0b3d9e47";
  auto day = [&](int64_t n, const char* result_and_guesses) {
    return "2 2027-01-01T10:00:00+01:00 " + Text(result_and_guesses) + " " + bank + " " +
           std::to_string(n) + "\n";
  };
  const Text won = "won CRANE CRANE", lost = "lost CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CARTE",
             gave_up = "gave-up CRANE -";
  const Text ordinary = "1 2027-01-01T10:00:00+01:00 lost CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CARTE " +
                        bank + "\n";
  struct Case {
    const char* name;
    Text text;
    int64_t today;
    DayFigures want;
  };
  const Case cases[] = {
      {"none", "", 5, {0, 0, 0, 0, false}},
      {"today won", day(5, won.c_str()), 5, {1, 1, 1, 1, true}},
      {"yesterday won, today not yet played", day(4, won.c_str()), 5, {1, 1, 1, 1, false}},
      {"a day missed", day(3, won.c_str()), 5, {1, 1, 0, 1, false}},
      {"won, lost, missed, won, won",
       day(1, won.c_str()) + day(2, lost.c_str()) + day(4, won.c_str()) + day(5, won.c_str()), 5,
       {4, 3, 2, 2, true}},
      {"today lost", day(4, won.c_str()) + day(5, lost.c_str()), 5, {2, 1, 0, 1, true}},
      {"given up ends a run too", day(3, won.c_str()) + day(4, gave_up.c_str()) + day(5, won.c_str()),
       5, {3, 2, 1, 1, true}},
      // Ordinary games between days are no days and break no run of days.
      {"ordinary games between", day(3, won.c_str()) + ordinary + day(4, won.c_str()) + ordinary, 5,
       {2, 2, 2, 2, false}},
      // A day played again: the first game decides, won or lost.
      {"a lost day won again", day(4, won.c_str()) + day(5, lost.c_str()) + day(5, won.c_str()), 5,
       {2, 1, 0, 1, true}},
      {"a won day lost again", day(4, won.c_str()) + day(5, won.c_str()) + day(5, lost.c_str()), 5,
       {2, 2, 2, 2, true}},
      // The clock put back: a later line for an earlier day.
      {"days out of order", day(5, won.c_str()) + day(3, won.c_str()) + day(4, won.c_str()), 5,
       {3, 3, 3, 3, true}},
      {"old lines alone are ordinary games", ordinary + ordinary, 5, {0, 0, 0, 0, false}},
  };
  for (const Case& c : cases) {
    const RecordFigures f = RecordFiguresOf(c.text);
    const DayFigures d = DayFiguresOf(f, c.today);
    EXPECT_EQ(d.played, c.want.played) << c.name;
    EXPECT_EQ(d.won, c.want.won) << c.name;
    EXPECT_EQ(d.current_run, c.want.current_run) << c.name;
    EXPECT_EQ(d.best_run, c.want.best_run) << c.name;
    EXPECT_EQ(d.today_done, c.want.today_done) << c.name;
    EXPECT_EQ(f.not_understood, 0) << c.name;
  }
}

// The page's panel says the figures in one paragraph, the days' among them.
TEST(PanelText, FiguresAndDays) {
  const Text bank = "8c6e2a1f0b3d9e47";
  const Text won = "2 2027-01-04T10:00:00+01:00 won CRANE CRANE " + bank + " 4\n";
  const Text lost = "1 2027-01-05T10:00:00+01:00 lost CRANE CARTE,CARTE,CARTE,CARTE,CARTE,CARTE " +
                    bank + "\n";
  EXPECT_EQ(PanelText(RecordFiguresOf(""), 5), "No game kept yet.");
  EXPECT_EQ(PanelText(RecordFiguresOf(won + lost + "garbage\n"), 5),
            "Played 2, won 1 (50%). Run of wins 0, best 1. Days played 1, won 1. Run of days 1, "
            "best 1. Today's word not played yet. 1 line not understood.");
  EXPECT_EQ(PanelText(RecordFiguresOf(won + "x\ny\n"), 4),
            "Played 1, won 1 (100%). Run of wins 1, best 1. Days played 1, won 1. Run of days 1, "
            "best 1. Today's word done. 2 lines not understood.");
  EXPECT_EQ(PanelText(RecordFiguresOf(won + won + lost), 6).substr(0, 26), "Played 3, won 2 (67%). Run");
}

TEST(ShareText, EachResultInUnicodeAndAscii) {
  const Text bank = "8c6e2a1f0b3d9e47";
  struct Case {
    FinishedGame game;
    std::vector<Text> unicode, ascii;
  };
  const Case cases[] = {
      {{"", GameResult::kWon, "CRANE", {"CARTE", "CRANE"}, bank, 12},
       {"ZenKAPur #12 2/6", "🟩🟨🟨⬛🟩", "🟩🟩🟩🟩🟩"},
       {"ZenKAPur #12 2/6", "#++.#", "#####"}},
      {{"", GameResult::kWon, "CRANE", {"CRANE"}, bank, {}}, {"ZenKAPur 1/6", "🟩🟩🟩🟩🟩"},
       {"ZenKAPur 1/6", "#####"}},
      {{"", GameResult::kLost, "RADIO", std::vector<Text>(6, "HOUSE"), bank, 3},
       {"ZenKAPur #3 X/6", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛"},
       {"ZenKAPur #3 X/6", ".+...", ".+...", ".+...", ".+...", ".+...", ".+..."}},
      {{"", GameResult::kGaveUp, "RADIO", {"LEVEL"}, bank, 4},
       {"ZenKAPur #4 given up after 1 try", "⬛⬛⬛⬛⬛"},
       {"ZenKAPur #4 given up after 1 try", "....."}},
      {{"", GameResult::kGaveUp, "RADIO", {"LEVEL", "RADIO"}, bank, {}},
       {"ZenKAPur given up after 2 tries", "⬛⬛⬛⬛⬛", "🟩🟩🟩🟩🟩"},
       {"ZenKAPur given up after 2 tries", ".....", "#####"}},
      {{"", GameResult::kGaveUp, "RADIO", {}, bank, 4}, {"ZenKAPur #4 given up before a guess"},
       {"ZenKAPur #4 given up before a guess"}},
      // Hard mode: a star after the tries.
      {{"", GameResult::kWon, "CRANE", {"CARTE", "CRANE"}, bank, 5, true},
       {"ZenKAPur #5 2/6*", "🟩🟨🟨⬛🟩", "🟩🟩🟩🟩🟩"},
       {"ZenKAPur #5 2/6*", "#++.#", "#####"}},
      {{"", GameResult::kLost, "RADIO", std::vector<Text>(6, "HOUSE"), bank, {}, true},
       {"ZenKAPur X/6*", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛", "⬛🟨⬛⬛⬛"},
       {"ZenKAPur X/6*", ".+...", ".+...", ".+...", ".+...", ".+...", ".+..."}},
      {{"", GameResult::kGaveUp, "RADIO", {"LEVEL"}, bank, {}, true},
       {"ZenKAPur given up after 1 try*", "⬛⬛⬛⬛⬛"},
       {"ZenKAPur given up after 1 try*", "....."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShareText(c.game, true), c.unicode) << c.unicode[0];
    EXPECT_EQ(ShareText(c.game, false), c.ascii) << c.ascii[0];
  }
}

// /share prints the last finished game, as the locale shows it.
TEST_F(Daily, ShareAfterALossAndAGiveUp) {
  EXPECT_EQ(Run("/share", {}), 0);
  EXPECT_EQ(system.plain, "No finished game to share yet.\n");
  ASSERT_EQ(Play("/daily", {"crane", "house", "level", "radio", "house", "level"}), 0);
  EXPECT_EQ(Run("/SHARE", {}), 0);
  EXPECT_EQ(device.opens, 0);
  EXPECT_EQ(system.plain,
            "ZenKAPur #5 X/6\n⬛🟨⬛⬛⬛\n⬛🟩⬛⬛⬛\n🟨⬛⬛⬛🟨\n🟨⬛🟨⬛🟨\n⬛🟩⬛⬛⬛\n🟨⬛⬛⬛🟨\n");
  device.fractions = {0.25f};
  ASSERT_EQ(Run("", {"x", "crane\r", key_texts::kEsc, "y", "n"}), 0);
  system.utf8 = false;
  EXPECT_EQ(Run("/share", {}), 0);
  EXPECT_EQ(system.plain, "ZenKAPur given up after 1 try\n....#\n");
}

// A week of words of the day: won, lost, missed, won, won; then /stats and
// /share on the last day, as the record holds them.
TEST_F(Daily, AWeekOfDays) {
  WriteBank(Shipped());
  // 2027-01-01 12:00 UTC, then a day at a time.
  const int64_t noon = kDay5Noon - 4 * 86400;
  const std::vector<std::vector<Text>> days = {
      {"rebus", "wryly"},
      {"wryly", "badge", "birds", "clunk", "wroth", "pates"},
      {},
      {"rebus", "badge", "birds"},
      {"clunk"},
  };
  for (size_t d = 0; d < days.size(); ++d) {
    if (days[d].empty()) continue;
    system.unix_time = noon + static_cast<int64_t>(d) * 86400;
    ASSERT_EQ(Play("/daily", days[d]), 0) << "day " << d + 1;
  }
  EXPECT_EQ(system.plain, "ZenKAPur #5 1/6\n🟩🟩🟩🟩🟩\n");
  EXPECT_EQ(Run("/stats", {}), 0);
  std::istringstream stats(system.plain);
  std::vector<std::string> lines;
  for (std::string line; std::getline(stats, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 22u) << system.plain;
  lines.erase(lines.begin() + 20);  // where the record is
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Games played         4", "Won                  3 (75%)",
                       "Won in hard mode     0",
                       "Current run of wins  2", "Best run of wins     2", "",
                       "Days played          4", "Days won             3",
                       "Current run of days  2", "Best run of days     2",
                       "Today's word         done", "",
                       "Won at try 1  #################### 1",
                       "Won at try 2  #################### 1",
                       "Won at try 3  #################### 1", "Won at try 4  0",
                       "Won at try 5  0", "Won at try 6  0",
                       "Not won       #################### 1 (lost 1, given up 0)", "",
                       "Lines not understood: 0"}))
      << system.plain;
  EXPECT_EQ(Run("/share", {}), 0);
  EXPECT_EQ(system.plain, "ZenKAPur #5 1/6\n🟩🟩🟩🟩🟩\n");
  EXPECT_EQ(Run("/daily", {}), 0);
  EXPECT_EQ(device.opens, 0);
  EXPECT_EQ(system.plain.substr(0, 46), "The word of the day #5 is done: won at try 1.\n");
}

}  // namespace
