// The player's record: one line for every finished game (won, lost after six
// tries, or given up), only ever appended. What is here are pure functions of
// texts: the line of a game, the reading of lines back, the figures made from
// them, the text that /stats prints and the summary that /share prints.
// Every form of the record (a file on POSIX and on Windows, the page's local
// storage in a browser) keeps the same lines; the system (system.h) is where a form
// keeps them and reads them back.
//
// A line: six fields (version 1, an ordinary game) or seven (version 2, a
// word of the day; version 3, a game in hard mode), each followed by one
// blank but the last, then LF.
//
//   1 2026-12-30T14:05:09+01:00 won CRANE CARTE,CRANE 8c6e2a1f0b3d9e47
//   2 2027-01-03T08:12:44+01:00 lost RADIO CARTE,...,CRANE 8c6e2a1f0b3d9e47 3
//   3 2027-01-04T09:30:00+01:00 won CRANE CARTE,CRANE 8c6e2a1f0b3d9e47 -
//
//   version  "1", "2" or "3". A line of a larger version comes from a newer
//            program: it is skipped, and counted as not understood; so does
//            a program that knows version 1 alone with a line of version 2,
//            and one that knows versions 1 and 2 with a line of version 3.
//   when     local date and time and the offset from UTC,
//            YYYY-MM-DDTHH:MM:SS+HH:MM (or -HH:MM); a TZ allows an
//            offset of up to 24:59, and one with seconds is written
//            +HH:MM:SS. A year past 9999 is written with all its digits
//            (10057-01-01), one before year 0 with a minus (-0044-03-15).
//   result   "won", "lost" (six tries without a win) or "gave-up".
//   secret   the five bytes of the secret, as a word (below).
//   guesses  the entered guesses in order, joined by ",", or "-" for none:
//            1-6 of them, the last equal to the secret, when won; 6 when
//            lost; 0-5 when given up (letters typed but not entered are no
//            guess).
//   bank     the bank played with: 16 hexadecimal digits (0-9, a-f), the
//            64-bit FNV-1a hash of WORDS.DAT's bytes.
//   day      versions 2 and 3: the number of the day whose word this was
//            (daily.h): digits with no leading 0, any int64_t; 0 or "-" and
//            digits for the days before the first. Version 3 only: "-"
//            alone for an ordinary game.
//
// A word is its bytes, A-Z as themselves and any other byte as %XX (two
// hexadecimal digits, upper case), so that no field holds a blank, a comma, a
// line end or a percent sign of its own.
//
// Reading: the text is split at LF, and a CR before an LF is dropped. Empty
// lines are passed over, so a line end put before a line that may follow a
// torn one costs nothing. Anything else that is not a line of this format
// (a line torn by a power cut, one from a newer version, garbage, one longer
// than kLongestRecordLine) is skipped and counted as not understood; it
// breaks no run of wins. The order of the lines is the order of the games.
//
// The days: a day's word is done for the bank it was played with (another
// bank's word of that day is still to play). The figures count days by date
// whatever the bank, as /stats reads no bank and a day is the player's: a
// day counts as played once a line holds its word, and as won when the first
// such line is a win; a later game of the same day (a second terminal, a
// record that could not be read, another bank) changes nothing. A run
// of days is consecutive days each won; a day missed or lost ends it. The
// current run ends today, or yesterday while today's word is not played.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "text/text.h"

// Longer lines are counted as not understood without being looked into.
inline constexpr size_t kLongestRecordLine = 1024;
// The most of a record that is read; of a longer one, the last this many
// bytes.
inline constexpr int64_t kLongestRecordRead = 16 << 20;

// What every form of the record shares: where a record of `size` bytes is
// read from, with the byte before its last kLongestRecordRead, so that a
// line that starts right after a line end is read whole (the text is then
// cut, the form's `cut`, whenever this is past 0).
int64_t RecordReadStart(int64_t size);
// The bytes that add `line` to a record of `size` bytes whose last byte is
// `last` (-1: it cannot be read): a line end first where the last line is,
// or may be, torn, so that the new line stands alone.
Text RecordAppendBytes(std::string_view line, int64_t size, int last);
// The notes a form gives for its place.
inline constexpr char kNoGameKept[] = "no game kept yet";
Text CutRecordNote();
// A record that is there but could not be read, and why.
Text NotReadNote(std::string_view why);
// Something in the record's place that is not the player's record file.
Text NotReadOrWrittenNote(std::string_view why);

enum class GameResult { kWon, kLost, kGaveUp };

struct FinishedGame {
  Text when;  // as LocalTimeStamp gives it
  GameResult result = GameResult::kLost;
  Text secret;
  std::vector<Text> guesses;
  Text bank;  // BankIdentity of WORDS.DAT's bytes
  std::optional<int64_t> day;  // the word of this day; none: an ordinary game
  bool hard = false;           // played in hard mode
};

// The when field for a local time; offset_seconds east of UTC.
Text TimeStamp(int64_t year, int month, int day, int hour, int minute, int second,
               int offset_seconds);
// The when field of the system's instant now, the instant the day is read
// from too (system.h); empty where the system has no local time for it.
Text LocalTimeStamp();
Text BankIdentity(std::string_view bank_bytes);

// The game's line, LF included.
Text RecordLine(const FinishedGame& game);
// A line without its LF; false, with `game` unspecified, for anything that
// is not a line of this version.
bool ReadRecordLine(std::string_view line, FinishedGame& game);

struct RecordFigures {
  int64_t played = 0;
  int64_t won = 0;
  int64_t won_hard = 0;    // of them, in hard mode
  int64_t won_at[6] = {};  // [try - 1]
  int64_t lost = 0;        // six tries without a win
  int64_t gave_up = 0;
  int64_t current_run = 0;  // wins since the last game that was no win
  int64_t best_run = 0;
  int64_t not_understood = 0;
  std::map<int64_t, bool> days;  // each day whose word was played: won
};

// The figures of the days, as they stand on day `today`.
struct DayFigures {
  int64_t played = 0;
  int64_t won = 0;
  int64_t current_run = 0;
  int64_t best_run = 0;
  bool today_done = false;
};
DayFigures DayFiguresOf(const RecordFigures& figures, int64_t today);

// Counts one line, without its LF.
void CountRecordLine(RecordFigures& figures, std::string_view line);
// The figures of a record's text. `cut`: the text starts somewhere inside the
// record, so what comes before its first LF is the end of a line not read.
RecordFigures RecordFiguresOf(std::string_view text, bool cut = false);
// The last game of a record's text that can be read, as the figures read
// them; false when there is none.
bool LastRecordedGame(std::string_view text, bool cut, FinishedGame& last);
// The first game of day `day`'s word of the bank whose identity is `bank`;
// false when there is none.
bool DayGame(std::string_view text, bool cut, int64_t day, std::string_view bank,
             FinishedGame& game);

// What a form could read of its record, for the last lines of /stats, is
// a RecordPlace (system.h).

// The line said after the terminal is given back when `games` finished
// games could not be kept: where, and why (`refused.note`); and, where one
// of them was the word of the day (`day`), that it can be played again.
Text NotKeptText(int64_t games, const RecordPlace& refused, bool day = false);

// How the line of /stats that names the record begins.
inline constexpr char kRecordFileLabel[] = "Record file: ";

// The lines of /stats, UTF-8 without line ends: the figures, those of the
// days on day `today`, a bar for each try of the wins and one for the games
// not won, each cell of a bar `bar` (a block, or "#" where no block can
// show), where the record is and how many of its lines were not understood. "No game kept yet" is not said
// where no game can be kept: that the record cannot be written is.
std::vector<Text> StatsText(const RecordFigures& figures, const RecordPlace& place,
                            std::string_view bar, int64_t today);
// The figures as the page's panel says them, in one paragraph.
Text PanelText(const RecordFigures& figures, int64_t today);

// A game's summary to share, without a letter of it: the game's name, "#N"
// for a word of the day, and the tries ("3/6", "X/6" lost, or given up
// said in words), "*" after it for a game in hard mode; then a row of marks for each guess, right spot, elsewhere
// and not in the word: the squares of Unicode where `unicode`, else "#",
// "+" and ".".
std::vector<Text> ShareText(const FinishedGame& game, bool unicode);
// What /daily says for a day whose word is done: its result, its summary,
// and how long until the next word, `seconds_left` from now.
std::vector<Text> DayDoneText(const FinishedGame& game, int64_t seconds_left, bool unicode);
