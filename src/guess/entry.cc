// Typing a guess into the row in play, with the give-up prompt and the
// flashing rejection messages on the message line (kMessageLine, 17
// columns): a word not in the bank, and in hard mode one that drops what
// the earlier guesses found.
#include <cmath>

#include "bank/bank.h"
#include "control/state/state.h"
#include "display/console/console.h"
#include "display/display.h"
#include "guess/guess.h"

namespace {

constexpr float kFlashStep = 0.25f;
constexpr int kEntryColor = 15;
constexpr int kMessageColor = 7;

constexpr std::string_view kPrompt = kGiveUpPrompt;
constexpr std::string_view kNotInBank = "Not in word bank!";
constexpr std::string_view kBlank = "                 ";  // as long as the others

constexpr char kCtrlC = 3;
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEsc = 27;

void WriteMessage(std::string_view text) {
  SetColor(kMessageColor);
  MoveCursor(kMessageLine.row, kMessageLine.col);
  PutText(text);
}

void RepaintEntryRow(const Text& entry) {
  for (int k = 1; k <= 5; ++k) {
    HelpKeyCheck();
    const char letter = static_cast<int>(entry.size()) >= k ? entry[k - 1] : ' ';
    DrawTile(BoardLetterCell(GameState.Row, k), letter, kEntryColor);
  }
}

// True when the player confirms giving up.
bool GiveUpPrompt() {
  HelpKeyCheck();
  WriteMessage(kPrompt);
  for (;;) {
    HelpKeyCheck();
    HelpKeyDisable();
    const Text answer = UpperCased(PollKey());
    HelpKeyEnable();
    if (answer == "Y") return true;
    if (answer == "N" || answer == Text(1, kEsc)) break;
  }
  HelpKeyCheck();
  MoveCursor(kMessageLine.row, kMessageLine.col);
  PutText(kBlank);
  return false;
}

// A refused guess: `message` (no wider than the blank) flashes and stays.
void FlashRefusal(Text message) {
  message.resize(kBlank.size(), ' ');
  HelpKeyCheck();
  WriteMessage(kBlank);
  Pause(kFlashStep);
  HelpKeyCheck();
  WriteMessage(message);
  Pause(kFlashStep);
  HelpKeyCheck();
  WriteMessage(kBlank);
  Pause(kFlashStep);
  HelpKeyCheck();
  WriteMessage(message);
}

// What hard mode says of `entry`: empty when the game is not hard or the
// entry keeps to what the earlier guesses found.
Text HardModeRefusal(const Text& entry) {
  if (!HardGame) return {};
  return HardModeBreak(std::span<const Text>(GameState.Guesses, GameState.Row - 1),
                       GameState.Secret, entry);
}

}  // namespace

int16_t ReadGuess() {
  Text entry;
  int16_t count = 0;
  bool accepted = false;
  for (;;) {
    HelpKeyCheck();
    const Text key = UpperCased(PollKey());
    HelpKeyCheck();
    if (key.size() == 1) {
      const char code = key[0];
      if (code == kCtrlC) {
        EndProgram();
      } else if (code == kEsc) {
        if (GiveUpPrompt()) return -1;
      } else if (code == kBackspace && count >= 1) {
        entry.pop_back();
        --count;
      } else if (code == kEnter && count == 5) {
        HelpKeyCheck();
        if (FindWord(entry) < 0) {
          FlashRefusal(Text(kNotInBank));
        } else if (const Text broken = HardModeRefusal(entry); !broken.empty()) {
          FlashRefusal(broken);
        } else {
          accepted = true;
          HelpKeyCheck();
          MoveCursor(kMessageLine.row, kMessageLine.col);
          PutText(kBlank);
        }
      } else if (code >= 'A' && code <= 'Z' && count < 5) {
        entry += code;
        ++count;
      }
    }
    HelpKeyCheck();
    GameState.Guesses[GameState.Row - 1] = entry;
    RepaintEntryRow(entry);
    HelpKeyCheck();
    if (accepted) return 0;
  }
}

void Pause(float seconds) {
  HelpKeyCheck();
  const float start = ClockSeconds();
  for (;;) {
    HelpKeyCheck();
    const float now = ClockSeconds();
    HelpKeyCheck();
    if (std::fabs(now - start) >= seconds) return;
  }
}
