// Whole games through the scripted device: a bank, the fractions for the
// draws, the keys with the moments they arrive, and the screen at the end.
#include <fstream>
#include <map>
#include <regex>

#include "control/control.h"
#include "control/state/state.h"
#include "record/record.h"
#include "support/files.h"
#include "support/key_texts.h"
#include "support/screen_text.h"

namespace {

constexpr int kWaiting = -1;  // the program still waits for keys at the end

struct Scenario {
  const char* name;
  std::vector<float> fractions;
  // Keys in order, each 0.05 s after the one before. "<F1>", "<SF1>",
  // "<CF1>", "<AF1>", "<Esc>", "<Up>", "<CtrlC>", "<BS>" name keys; "~" waits
  // a second; "{R:text}" holds the next key until screen row R shows text.
  const char* keys;
  int status;
  // Screen rows as they read at the end, right blanks trimmed.
  std::vector<std::pair<int, const char*>> rows;
  // The player's record at the end: result, secret and guesses of each line.
  std::vector<const char*> record = {};
};
void PrintTo(const Scenario& c, std::ostream* os) { *os << c.name; }

const std::map<std::string, Text> kNamedKeys = {
    {"F1", key_texts::kF1},   {"SF1", key_texts::kShiftF1}, {"CF1", key_texts::kCtrlF1},
    {"AF1", key_texts::kAltF1}, {"Esc", key_texts::kEsc},    {"Up", key_texts::kUp},
    {"CtrlC", key_texts::kCtrlC}, {"BS", key_texts::kBackspace},
};

// A bank of five words; fraction f draws word floor(5 f): 0 CRANE, 0.25
// HOUSE, 0.625 RADIO.
const char* const kBank = "CRANEHOUSELEVELRADIOWORLD";

class GameTest : public ScratchDirTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void Script(std::string_view keys) {
    double delay = 0.05;
    for (size_t i = 0; i < keys.size(); ++i) {
      Text key;
      if (keys[i] == '~') {
        delay += 1.0;
        continue;
      }
      if (keys[i] == '{') {
        const size_t colon = keys.find(':', i), close = keys.find('}', i);
        when_row_ = std::stoi(std::string(keys.substr(i + 1, colon - i - 1)));
        when_text_ = Text(keys.substr(colon + 1, close - colon - 1));
        i = close;
        continue;
      }
      if (keys[i] == '<') {
        const size_t close = keys.find('>', i);
        key = kNamedKeys.at(std::string(keys.substr(i + 1, close - i - 1)));
        i = close;
      } else {
        key = Text(1, keys[i]);
      }
      if (when_row_) {
        device.PressWhen(when_row_, when_text_, key);
        when_row_ = 0;
      } else {
        device.PressAfter(delay, key);
      }
      delay = 0.05;
    }
  }

  int Play(const Scenario& s) {
    WriteBank(kBank);
    device.fractions.assign(s.fractions.begin(), s.fractions.end());
    device.idle_limit = 5;
    Script(s.keys);
    try {
      return RunProgram("");
    } catch (const ScriptDone&) {
      return kWaiting;
    }
  }

  static std::string Trimmed(int row) {
    std::string text = RowGlyphs(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

 private:
  int when_row_ = 0;
  Text when_text_;
};

// The record's lines without the time of the game and the bank's identity,
// which each line is checked for.
std::vector<std::string> RecordedGames(const std::string& dir) {
  std::ifstream in(dir + "/state/zenkapur/record.txt", std::ios::binary);
  const std::regex line(kRecordLineStart + "(.*) " + BankIdentity(kBank));
  std::vector<std::string> games;
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    games.push_back(std::regex_match(text, match, line) ? match[1].str() : "not a line: " + text);
  }
  return games;
}

TEST_P(GameTest, Plays) {
  const Scenario& s = GetParam();
  EXPECT_EQ(Play(s), s.status);
  for (const auto& [row, text] : s.rows) EXPECT_EQ(Trimmed(row), text) << "row " << row;
  EXPECT_EQ(ReadBank(), kBank) << "the bank is never written";
  EXPECT_EQ(RecordedGames(dir), std::vector<std::string>(s.record.begin(), s.record.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, GameTest,
    ::testing::Values(
        Scenario{"WinAtTry1", {0.0f}, "x~crane\r~n", 0,
                 {{21, "  6│ ││ ││ ││ ││ │  │   Guess 1/6    │"},
                  {23, "  Genius! The word was CRANE"},
                  {24, "  Play again (Y/N)?"}},
                 {"won CRANE CRANE"}},
        Scenario{"WinAtTry6", {0.0f}, "x~house\rlevel\rradio\rworld\rhouse\rcrane\r~n", 0,
                 {{21, "  6│C││R││A││N││E│  │   Guess 6/6    │"}, {23, "  Phew! The word was CRANE"}},
                 {"won CRANE HOUSE,LEVEL,RADIO,WORLD,HOUSE,CRANE"}},
        Scenario{"WinAtTry2", {0.0f}, "x~house\rcrane\r~N", 0,
                 {{23, "  Magnificent! The word was CRANE"}},
                 {"won CRANE HOUSE,CRANE"}},
        Scenario{"LossAfterSixTries", {0.625f}, "x~house\rlevel\rcrane\rworld\rhouse\rcrane\r~n", 0,
                 {{21, "  6│C││R││A││N││E│  │   Guess 6/6    │"}, {23, "  The word was RADIO"}},
                 {"lost RADIO HOUSE,LEVEL,CRANE,WORLD,HOUSE,CRANE"}},
        Scenario{"GiveUpAtTry1", {0.0f}, "x~ho<Esc>y~n", 0,
                 {{6, "  1│H││O││ ││ ││ │  │A││B││C││D││E││F│"}, {23, "  The word was CRANE"}},
                 {"gave-up CRANE -"}},
        Scenario{"GiveUpAtTry4", {0.25f}, "x~crane\rradio\rworld\r<Esc>y~n", 0,
                 {{21, "  6│ ││ ││ ││ ││ │  │   Guess 4/6    │"}, {23, "  The word was HOUSE"}},
                 {"gave-up HOUSE CRANE,RADIO,WORLD"}},
        Scenario{"PlayAgainOnAClearedScreen", {0.0f, 0.625f}, "x~crane\r~y~", kWaiting,
                 {{6, "  1│ ││ ││ ││ ││ │  │A││B││C││D││E││F│"},
                  {21, "  6│ ││ ││ ││ ││ │  │   Guess 1/6    │"},
                  {23, ""},
                  {24, ""}},
                 {"won CRANE CRANE"}},
        Scenario{"SecondGameHasItsOwnSecret", {0.0f, 0.625f}, "x~crane\r~Y~radio\r~n", 0,
                 {{23, "  Genius! The word was RADIO"}},
                 {"won CRANE CRANE", "won RADIO RADIO"}},
        Scenario{"PlayAgainIgnoresOtherKeys", {0.0f}, "x~crane\r~<Esc>\r<CtrlC><F1><Up>q~", kWaiting,
                 {{23, "  Genius! The word was CRANE"}, {24, "  Play again (Y/N)?"}},
                 {"won CRANE CRANE"}},
        Scenario{"AnswerTypedAhead", {0.0f, 0.25f}, "x~crane\rn", 0, {{23, "  Genius! The word was CRANE"}},
                 {"won CRANE CRANE"}},
        Scenario{"LetterClosingTheOpeningHelpIsDropped", {0.0f}, "c~rane\r~", kWaiting,
                 {{6, "  1│R││A││N││E││ │  │A││B││C││D││E││F│"}}},
        Scenario{"F1ClosesTheOpeningHelpOnly", {0.0f}, "<F1>~", kWaiting,
                 {{3, ""}, {6, "  1│ ││ ││ ││ ││ │  │A││B││C││D││E││F│"}}},
        Scenario{"F1WhileTyping", {0.0f}, "x~cr<F1>~q~ane\r~n", 0,
                 {{6, "  1│C││R││A││N││E│  │A││B││C││D││E││F│"}, {23, "  Genius! The word was CRANE"}},
                 {"won CRANE CRANE"}},
        Scenario{"HelpShownWhileTyping", {0.0f}, "x~cr<SF1>~", kWaiting,
                 {{2, "              ZEN-KAP-UR"}, {4, " │ Guess the ZenKAPur in six tries.   │"}}},
        Scenario{"F1WhileTheHelpIsUpClosesIt", {0.0f}, "x~cr<CF1>~<F1>~a~", kWaiting,
                 {{6, "  1│C││R││A││ ││ │  │A││B││C││D││E││F│"}}},
        Scenario{"F1DuringTheFlash", {0.0f}, "x~zzzzz\r<AF1>~q~", kWaiting,
                 {{6, "  1│Z││Z││Z││Z││Z│  │A││B││C││D││E││F│"}, {23, "  Not in word bank!"}}},
        Scenario{"F1WhileThePromptWaitsShowsHelp", {0.0f}, "x~cr<Esc>~<F1>~", kWaiting,
                 {{4, " │ Guess the ZenKAPur in six tries.   │"}, {23, "  Give up (Y/N)?"}}},
        Scenario{"PromptWaitsWithoutItsTextAfterHelp", {0.0f}, "x~cr<Esc>~<SF1>~q~", kWaiting,
                 {{6, "  1│C││R││ ││ ││ │  │A││B││C││D││E││F│"}, {23, ""}}},
        Scenario{"F1BetweenPromptReadsShowsHelp", {0.0f}, "x~cr<Esc>{23:Give up}<F1>~q~", kWaiting,
                 {{6, "  1│C││R││ ││ ││ │  │A││B││C││D││E││F│"}, {23, ""}}},
        Scenario{"PromptGoesOnAfterHelp", {0.0f}, "x~cr<Esc>{23:Give up}<F1>~q~y~n", 0,
                 {{23, "  The word was CRANE"}}, {"gave-up CRANE -"}},
        Scenario{"F1DuringTheEndOfGameLines", {0.0f}, "x~crane\r{23:The word was}<F1>~q~", kWaiting,
                 {{21, "  6│ ││ ││ ││ ││ │  │   Guess 1/6    │"}, {23, "CRANE"}, {24, "  Play again (Y/N)?"}},
                 {"won CRANE CRANE"}},
        Scenario{"F1AtThePlayAgainPromptIsIgnored", {0.0f}, "x~crane\r~<F1>~", kWaiting,
                 {{3, ""},
                  {23, "  Genius! The word was CRANE"}},
                 {"won CRANE CRANE"}},
        Scenario{"CtrlCEndsAGame", {0.0f}, "x~cra<CtrlC>", 0, {}},
        Scenario{"OnlyFinishedGamesAreKept", {0.0f, 0.625f}, "x~crane\r~y~house\rcra<CtrlC>", 0,
                 {}, {"won CRANE CRANE"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScratchDirTest, EmptyBankFailsAtTheFirstDraw) {
  WriteBank("ABCD");
  device.PressAfter(1, "x");  // closes the opening help
  device.PressAfter(1, "x");  // dismisses the report
  EXPECT_EQ(RunProgram(""), 255);
  EXPECT_EQ(system.plain, "\nNo words in WORDS.DAT in module ZENKAPUR at address 0002:01A0\n");
  EXPECT_EQ(ReadBank(), "ABCD");
}

}  // namespace
