// The top level: the command line, the opening and one game after another.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "bank/bank.h"
#include "control/control.h"
#include "control/state/state.h"
#include "daily/daily.h"
#include "display/console/console.h"
#include "display/console/cp437.h"
#include "display/display.h"
#include "guess/guess.h"
#include "record/record.h"
#include "system/system.h"

namespace {

// Wherever memory ran out: the report comes from the top.
constexpr FailPlace kMemoryPlace{0x0001'0010};

bool IsAboutSwitch(const Text& tail) {
  return tail == "/about" || tail == "/?" || tail == "/help";
}

// Our own switches beside the design's: "/daily" and "/hard", each at
// most once, in either order, one or more blanks between them. Both off
// for any other tail: the design's meaning for it stands.
void ReadOwnSwitches(const Text& tail, bool& daily, bool& hard) {
  daily = hard = false;
  if (tail.empty() || tail.back() == ' ') return;
  size_t at = 0;
  while (at < tail.size()) {
    size_t end = tail.find(' ', at);
    if (end == Text::npos) end = tail.size();
    const std::string_view word(tail.data() + at, end - at);
    bool* seen = word == "/daily" ? &daily : word == "/hard" ? &hard : nullptr;
    if (seen == nullptr || *seen) {
      daily = hard = false;
      return;
    }
    *seen = true;
    at = tail.find_first_not_of(' ', end);
    if (at == Text::npos) break;
  }
}

// Finished games the record could not keep, said once the terminal is
// given back; and whether the word of the day was one.
int64_t gNotKept = 0;
bool gDayNotKept = false;

int64_t Today(const LocalDate& date) { return DayNumber(date.year, date.month, date.day); }

// The word of day `day` (daily.h), upper-cased; draws no fraction. Fails
// as PickSecret does.
Text DaySecret(int64_t day) {
  WholeWords();
  return UpperCased(DayWord(WordBank.BankText, day));
}

// Lines of UTF-8 as the ordinary output shows them.
void PutLocalLines(const std::vector<Text>& lines) {
  for (const Text& line : lines) PutLocalLine(line);
}

// The game that has just ended, as one line of the player's record. What
// the system refuses is no concern of the game's screen.
FinishedGame KeepFinishedGame(std::optional<int64_t> day) {
  FinishedGame game;
  game.when = LocalTimeStamp();
  game.result = LastScore == 5 ? GameResult::kWon
                : GaveUp != 0  ? GameResult::kGaveUp
                               : GameResult::kLost;
  game.secret = GameState.Secret;
  // A give-up's row in play holds letters that were never entered.
  const int entered = game.result == GameResult::kGaveUp ? GameState.Row - 1 : GameState.Row;
  game.guesses.assign(GameState.Guesses, GameState.Guesses + entered);
  game.bank = BankIdentity(WordBank.BankText);
  game.day = day;
  game.hard = HardGame;
  RecordPlace refused;
  if (!AppendToRecord(RecordLine(game), &refused)) {
    gDayNotKept = gDayNotKept || day.has_value();
    LeaveClosingNote(NotKeptText(++gNotKept, refused, gDayNotKept));
  }
  return game;
}

// On a terminal the lines become code page 437, which it shows as glyphs
// or their stand-ins, but for the path's, which it shows as the system's
// own characters; elsewhere they go out as they are, in plain ASCII but for
// the path.
void ShowRecord() {
  const RecordContents record = ReadRecord();
  const bool terminal = OutputIsTerminal();
  for (const Text& line :
       StatsText(RecordFiguresOf(record.text, record.cut), record.place, terminal ? "█" : "#",
                 Today(LocalDateNow()))) {
    if (line.starts_with(kRecordFileLabel))
      PutLocalLine(line);
    else
      PutOwnLine(terminal ? Cp437(line) : line);
  }
}

// The last finished game's summary.
void ShowShare() {
  const RecordContents record = ReadRecord();
  FinishedGame last;
  if (!LastRecordedGame(record.text, record.cut, last)) {
    PutOwnLine("No finished game to share yet.");
    return;
  }
  PutLocalLines(ShareText(last, PlainIsUtf8()));
}

// True when the record holds `day`'s word of the bank `bank` as finished;
// its result is then on the ordinary screen. A record that cannot be read
// holds nothing.
bool DayIsDone(int64_t day, const Text& bank, int64_t seconds_left) {
  const RecordContents record = ReadRecord();
  FinishedGame done;
  if (!DayGame(record.text, record.cut, day, bank, done)) return false;
  PutLocalLines(DayDoneText(done, seconds_left, PlainIsUtf8()));
  return true;
}

void EndOfGame() {
  HelpKeyCheck();
  DrawBoard();
  HelpKeyCheck();
  SetColor(7);
  PutText("  ");
  if (LastScore == 5) {
    HelpKeyCheck();
    PutText(Praise[GameState.Row - 1]);
    HelpKeyCheck();
    PutText("! ");
  }
  HelpKeyCheck();
  PutText("The word was ");
  HelpKeyCheck();
  PutLine(GameState.Secret);
  HelpKeyCheck();
  PutText(kPlayAgainPrompt);
}

// True for another game.
bool PlayAgainPrompt() {
  do {
    HelpKeyCheck();
    HelpKeyDisable();
    Answer = UpperCased(PollKey());
  } while (Answer != "Y" && Answer != "N");
  return Answer == "Y";
}

// One game; of the word of day `day` where there is one; in hard mode where
// the tail says so or the surroundings' switch does, as it stands when the
// first guess is entered (or the game ends before one).
void OneGame(std::optional<int64_t> day, bool hard) {
  SettleRecord();
  HelpKeyCheck();
  ClearScreen();
  HelpKeyCheck();
  ResetBoard();
  HelpKeyCheck();
  HelpKeyEnable();
  HelpKeyCheck();
  ShowCaption(day ? "Word of the day #" + std::to_string(*day) : Text());
  GameState.Secret = day ? DaySecret(*day) : PickSecret();
  HelpKeyCheck();
  LastScore = 0;
  for (TryIndex = 0; TryIndex <= 5; ++TryIndex) {
    HelpKeyCheck();
    DrawBoard();
    HelpKeyCheck();
    GaveUp = ReadGuess();
    if (TryIndex == 0) HardGame = hard || HardModeChosen();
    if (GaveUp != 0) break;
    HelpKeyCheck();
    LastScore = ScoreGuess();
    if (LastScore == 5) break;
    HelpKeyCheck();
    if (TryIndex < 5) ++GameState.Row;
  }
  HelpKeyCheck();
  const FinishedGame game = KeepFinishedGame(day);
  // Once the terminal is given back, where the player can copy it.
  if (day) LeaveClosingLines(ShareText(game, PlainIsUtf8()));
  EndOfGame();
}

}  // namespace

Text CommandTail(int argc, const char* const* argv) {
  Text joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  size_t i = 0;
  while (i < joined.size() && joined[i] == ' ') ++i;
  Text tail;
  for (; i < joined.size() && joined[i] != '\r' && joined[i] != '\0'; ++i) {
    const char ch = joined[i];
    tail += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  return tail;
}

void Main(const Text& command_tail) {
  gNotKept = 0;
  gDayNotKept = false;
  if (IsAboutSwitch(command_tail)) {
    PutLine("ZenKAPur 1.0");
    PutLine("Guess the secret five-letter word in six tries.");
    PutLine("");
    PutLine("Use '/mono' when running on a monochrome display");
    EndProgram();
  }
  if (command_tail == "/stats") {
    ShowRecord();
    EndProgram();
  }
  if (command_tail == "/share") {
    ShowShare();
    EndProgram();
  }
  bool daily = false, hard = false;
  ReadOwnSwitches(command_tail, daily, hard);
  std::optional<int64_t> day;
  std::optional<BankRead> bank;
  if (daily) {
    const LocalDate date = LocalDateNow();
    day = Today(date);
    // Done or not with the bank at hand, so it is read first; one that
    // cannot be read is reported where any game reports it.
    bank = ReadWordBankAhead();
    if (!bank->failure && DayIsDone(*day, BankIdentity(bank->text), date.seconds_left))
      EndProgram();
  }
  InstallHelpKeyHandler(HelpKeyHandler);
  SeedRandom(static_cast<double>(ClockSeconds()));
  SetTextMode();
  Palette = command_tail == "/mono" ? kMonoPalette : kColorPalette;

  LoadWordBank(std::move(bank));
  ResetBoard();
  DrawBoard();
  OpeningHelp();
  do {
    OneGame(day, hard);
    day.reset();  // the games after it draw their secrets
  } while (PlayAgainPrompt());
  SettleRecord();
  EndProgram();
}

// Never inlined: the browser build catches exceptions in the functions it
// names alone (cmake/web.cmake).
[[gnu::noinline]] int RunProgram(const Text& command_tail) {
  try {
    try {
      Main(command_tail);
    } catch (const std::bad_alloc&) {
      // What the allocation was for is gone with the stack; what is left
      // is enough for the report.
      LeaveFailureReason(std::strerror(ENOMEM));
      FailureReport("Out of memory", kMemoryPlace);
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}
