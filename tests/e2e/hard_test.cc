// Hard mode on the real game: a guess that drops what an earlier one found
// is refused on the screen as a word not in the bank is, with its own
// message; "/hard" and "/daily" combine in either order, and with "/mono"
// the tail is none; the record marks the game and /share stars it.
#include <ctime>
#include <filesystem>
#include <regex>

#include "daily/daily.h"
#include "e2e/checks.h"
#include "e2e/day.h"
#include "support/files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kBankId = "[0-9a-f]{16}";
// CARTE against CRANE: C right, A and R elsewhere, T not in it, E right.
const std::vector<int> kCarteOnCrane = {2, 14, 14, 8, 2};

// CARTE once, CRANE 6551 times and POUTY once: the secret is nearly always
// CRANE, and POUTY drops the C that CARTE finds.
std::string CartePoutyBank() {
  std::string bank = "CARTE";
  while (bank.size() < 32760) bank += "CRANE";
  return bank + "POUTY";
}

// The record of the session `s`, whose home holds its folder.
std::string RecordOf(const Session& s) {
  return FileBytes(s.Dir().parent_path() / ".local/state/zenkapur/record.txt").value_or("");
}

// What a run with `args` prints in the home of `s` before it ends.
std::string PlainRun(const Session& s, std::vector<std::string> args) {
  Options options = GameOptions(std::move(args));
  options.dir = s.Dir().string();
  options.env["HOME"] = s.Dir().parent_path().string();
  Session run(options);
  if (!run.Start()) return "(did not start)";
  if (!run.WaitForExit()) return "(did not end)\n" + run.ScreenText();
  EXPECT_EQ(run.ExitCode(), 0);
  return run.Output();
}

// Plays games of CartePoutyBank until a first guess of CARTE scores as it
// does against CRANE: the secret is then CRANE. Any other game is given up.
::testing::AssertionResult CarteOnCrane(Session& s) {
  for (int game = 1; game <= 5; ++game) {
    if (auto guessed = Guess(s, 1, "carte"); !guessed) return guessed;
    if (!s.Find(kPlayAgain) && RowColors(s, 1) == kCarteOnCrane) return ::testing::AssertionSuccess();
    if (!s.Find(kPlayAgain) && !GiveUp(s, 2)) return ::testing::AssertionFailure() << s.ScreenText();
    s.Send("y");
    if (!s.WaitForGone(kPlayAgain) || !s.WaitForScreen("Guess 1/6"))
      return ::testing::AssertionFailure() << "no new game after Y:\n" << s.ScreenText();
  }
  return ::testing::AssertionFailure() << "CARTE never scored as against CRANE:\n" << s.ScreenText();
}

// Enters `word` at board row r and waits for hard mode's `message` to have
// flashed and stayed.
::testing::AssertionResult Refused(Session& s, int r, const std::string& word,
                                   const std::string& message) {
  s.Send(word);
  if (auto typed = WaitForEntry(s, r, Upper(word)); !typed) return typed;
  const size_t from = s.Output().size();
  s.Send(keys::kEnter);
  if (!s.WaitForText(message)) return ::testing::AssertionFailure() << "no message:\n" << s.ScreenText();
  s.WaitQuiet(Duration{700});
  std::ostringstream wrong;
  if (s.GameSpan(23, 1, 40) != Padded("  " + message, 40)) wrong << "not the message line\n";
  for (int col = 3; col <= 19; ++col)
    if (s.GameCell(23, col).fg != 7) wrong << "column " << col << " not in colour 7\n";
  // Written, erased and written again.
  const std::string flash = s.Output().substr(from);
  size_t shown = 0;
  for (size_t at = flash.find(message); at != std::string::npos; at = flash.find(message, at + 1))
    ++shown;
  if (shown < 2) wrong << "the message never went away and came back\n";
  if (!s.Find("Guess " + std::to_string(r) + "/6")) wrong << "a try was used\n";
  if (auto kept = WaitForEntry(s, r, Upper(word)); !kept) wrong << "the letters were not kept\n";
  if (wrong.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong.str() << s.ScreenText();
}

// "/hard": the refusal on the screen, then the word that keeps the C wins
// at the same try; the record's line is of a hard game and /share stars it.
TEST(Hard, RefusalOnTheScreenThenTheRecordAndShare) {
  Session s(GameOptions({"/hard"}));
  ASSERT_TRUE(StartGame(s, CartePoutyBank()));
  ASSERT_TRUE(CarteOnCrane(s));
  ASSERT_TRUE(Refused(s, 2, "pouty", "1st must be C"));
  ASSERT_TRUE(ClearEntry(s, 2));
  ASSERT_TRUE(Guess(s, 2, "crane"));
  EXPECT_TRUE(ScreenIs(s, EndRows({"CARTE", "CRANE"}, 2, "  Magnificent! The word was CRANE")));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);

  const std::string record = RecordOf(s);
  // Games given up on the way to CRANE come first.
  EXPECT_TRUE(std::regex_search(record, std::regex("(^|\n)3" + kRecordLineStart.substr(1) +
                                                   "won CRANE CARTE,CRANE " + kBankId + " -\n$")))
      << record;
  EXPECT_EQ(PlainRun(s, {"/share"}), "ZenKAPur 2/6*\r\n🟩🟨🟨⬛🟩\r\n🟩🟩🟩🟩🟩\r\n");
  EXPECT_NE(PlainRun(s, {"/stats"}).find("\r\nWon in hard mode     1\r\n"), std::string::npos);
}

// Each bank word of the day: a first guess, and a word of the bank that
// drops the first letter it found in place.
struct DayPlay {
  const char* secret;
  const char* first;
  const char* dropping;
};
constexpr DayPlay kDayPlays[] = {{"CARTE", "CRANE", "POUTY"}, {"CRANE", "CARTE", "POUTY"},
                                 {"POUTY", "PUTTY", "CRANE"}, {"PUTTY", "POUTY", "CRANE"}};
const std::string kDayBank = "CARTECRANEPOUTYPUTTY";

class HardTail : public ::testing::TestWithParam<const char*> {};

// The day's word in hard mode, the two switches in either order: the
// refusal, then a give-up; the line has the day and is of a hard game.
TEST_P(HardTail, PlaysTheDaysWordInHardMode) {
  const int64_t day = Today();
  const std::string word = DayWord(kDayBank, day);
  const DayPlay* play = nullptr;
  for (const DayPlay& p : kDayPlays)
    if (word == p.secret) play = &p;
  ASSERT_NE(play, nullptr) << word;
  Session s(GameOptions({GetParam()}));
  ASSERT_TRUE(StartGame(s, kDayBank));
  ASSERT_TRUE(Guess(s, 1, Lower(play->first)));
  ASSERT_TRUE(Refused(s, 2, Lower(play->dropping), "1st must be " + word.substr(0, 1)));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen(kGiveUp));
  s.Send("y");
  ASSERT_TRUE(s.WaitForScreen(kPlayAgain));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_TRUE(std::regex_match(RecordOf(s), std::regex("3" + kRecordLineStart.substr(1) + "gave-up " +
                                                       word + " " + play->first + " " + kBankId +
                                                       " " + std::to_string(day) + "\n")))
      << RecordOf(s);
  // Once the terminal is given back, the day's summary, starred.
  EXPECT_NE(s.Output().find("ZenKAPur #" + std::to_string(day) + " given up after 1 try*\r\n"),
            std::string::npos)
      << s.Output();
}

INSTANTIATE_TEST_SUITE_P(Orders, HardTail, ::testing::Values("/hard /daily", "/DAILY /Hard"),
                         [](const auto& p) { return p.index == 0 ? "HardDaily" : "DailyHard"; });

class MonoTail : public ::testing::TestWithParam<const char*> {};

// With "/mono" the tail is none: an ordinary game in colour, where POUTY
// is taken at the second try.
TEST_P(MonoTail, IsAnOrdinaryColourGame) {
  Session s(GameOptions({GetParam()}));
  ASSERT_TRUE(StartGame(s, CartePoutyBank()));
  ASSERT_TRUE(CarteOnCrane(s)) << "not the colour palette";
  ASSERT_TRUE(Guess(s, 2, "pouty"));
  EXPECT_TRUE(s.Find("Guess 3/6")) << s.ScreenText();
  ASSERT_TRUE(GiveUp(s, 3));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_TRUE(std::regex_search(RecordOf(s), std::regex("(^|\n)" + kRecordLineStart +
                                                        "gave-up CRANE CARTE,POUTY " + kBankId + "\n$")))
      << RecordOf(s);
}

INSTANTIATE_TEST_SUITE_P(Orders, MonoTail, ::testing::Values("/mono /hard", "/hard /mono"),
                         [](const auto& p) { return p.index == 0 ? "MonoHard" : "HardMono"; });

}  // namespace
}  // namespace e2e
