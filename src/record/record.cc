/*
 * Writes finished games as lines of text, reads them back, and makes figures, statistics and
 * shareable texts of them. RecordLine and ReadRecordLine are two sides of one format and have to
 * change together. A record's text goes through ForEachRecordLine to ReadCountedLine, and from
 * there either into RecordFigures or, game by game, to LastRecordedGame and DayGame, so that both
 * ways accept the same lines. The order of the lines matters: runs of wins grow line by line, and
 * the first game of a day is the one that counts.
 */
#include "record/record.h"

#include "daily/daily.h"
#include "score/score.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kVersion = "1";
constexpr std::string_view kDayVersion = "2";
constexpr std::string_view kHardVersion = "3";
constexpr std::string_view kNoDay = "-";
constexpr std::string_view kWon = "won";
constexpr std::string_view kLost = "lost";
constexpr std::string_view kGaveUp = "gave-up";
constexpr std::string_view kNoGuesses = "-";
constexpr size_t kWordLength = 5;
constexpr int64_t kLongestBar = 20;

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsLetter(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// `lower` picks the one case taken, the other gives -1: escapes in words have capital digits, a
// bank identity small ones. So a value has a single spelling.
int HexValue(char ch, bool lower) {
  if (IsDigit(ch)) return ch - '0';
  const char ten = lower ? 'a' : 'A';
  if (ch >= ten && ch <= ten + 5) return ch - ten + 10;
  return -1;
}

// Bytes other than A to Z become "%" and two digits, 0xC9 for example "%C9". A space, a comma or a
// lone "-" can thus never come from a word, and these are what the line uses between fields,
// between guesses and for no guesses.
void AppendWord(Text& out, std::string_view word) {
  for (const char ch : word) {
    if (IsLetter(ch)) {
      out += ch;
    } else {
      const auto byte = static_cast<unsigned char>(ch);
      out += '%';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    }
  }
}

// A word of five bytes, or false.
bool ReadWord(std::string_view field, Text& word) {
  word.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (IsLetter(field[i])) {
      word += field[i];
    } else if (field[i] == '%' && i + 2 < field.size()) {
      const int high = HexValue(field[i + 1], false), low = HexValue(field[i + 2], false);
      if (high < 0 || low < 0) return false;
      const auto byte = static_cast<char>(high * 16 + low);
      // A byte written as itself is never escaped.
      if (IsLetter(byte)) return false;
      word += byte;
      i += 2;
    } else {
      return false;
    }
  }
  // Counted after decoding: a field of five escapes is 15 characters long and still a word of five
  // bytes.
  return word.size() == kWordLength;
}

// Gives at least one part, an empty one for empty text, so a caller may read the first without a
// check. Two separators in a row give an empty part between them.
std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(at, start);
    // After the last separator `end` is npos, and substr cuts the huge length down to what is
    // left.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The digits of `text` from `at` as a number no larger than `most`, or -1.
int Number(std::string_view text, size_t at, size_t digits, int most) {
  // The caller must know that `text` reaches to `at + digits`, as nothing here checks it, and ask
  // for few enough digits to fit an int.
  int value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value <= most ? value : -1;
}

// [-]YYYY-MM-DDTHH:MM:SS+HH:MM[:SS], the year of four digits or more.
bool IsTimeStamp(std::string_view when) {
  const size_t sign = when.starts_with('-') ? 1 : 0;
  size_t digits = 0;
  while (sign + digits < when.size() && IsDigit(when[sign + digits])) ++digits;
  // Up to what a 64-bit year holds, less a digit.
  if (digits < 4 || digits > 18) return false;
  const std::string_view rest = when.substr(sign + digits);
  const std::string_view shape = "-00-00T00:00:00+00:00:00";
  // The shape is 24 characters long, or 21 without the seconds of the offset. Settling the length
  // first makes the fixed positions read below valid.
  if (rest.size() != shape.size() && rest.size() != shape.size() - 3) return false;
  for (size_t i = 0; i < rest.size(); ++i) {
    // Only the marks between the numbers are compared here; the digits are left to the calls of
    // Number, which also check their ranges.
    if (shape[i] == '0') continue;
    if (shape[i] == '+' ? rest[i] != '+' && rest[i] != '-' : rest[i] != shape[i]) return false;
  }
  // Each number is held to its own range and not to the calendar, so day 31 passes in any month. A
  // second of 60 leaves room for a leap second.
  return Number(rest, 1, 2, 12) >= 1 && Number(rest, 4, 2, 31) >= 1 &&
         Number(rest, 7, 2, 23) >= 0 && Number(rest, 10, 2, 59) >= 0 &&
         Number(rest, 13, 2, 60) >= 0 && Number(rest, 16, 2, 24) >= 0 &&
         Number(rest, 19, 2, 59) >= 0 && (rest.size() < shape.size() || Number(rest, 22, 2, 59) >= 0);
}

// Digits with no leading 0, after "-" for a day before day 0: any day of
// int64_t, as the writer writes it.
bool ReadDay(std::string_view field, int64_t& day) {
  if (field == "0") {
    day = 0;
    return true;
  }
  const bool before = !field.empty() && field[0] == '-';
  if (before) field.remove_prefix(1);
  // 19 digits are the most an int64_t has. The test for a leading 0 comes after the sign is taken
  // off, so "-0" is refused as well, and "0" stays the only spelling of day 0.
  if (field.empty() || field.size() > 19 || field[0] == '0') return false;
  // Counted down, as the range reaches one further below 0 than above.
  int64_t value = 0;
  for (const char ch : field) {
    if (!IsDigit(ch)) return false;
    const int digit = ch - '0';
    // Division rounds toward 0, which makes this the exact limit. At -922337203685477580 a digit
    // of 8 still passes and gives INT64_MIN, while a 9 is refused before the multiplication can
    // overflow.
    if (value < (INT64_MIN + digit) / 10) return false;
    value = value * 10 - digit;
  }
  // Without a minus sign this would be one more than INT64_MAX, and negating it below would
  // overflow.
  if (!before && value == INT64_MIN) return false;
  day = before ? value : -value;
  return true;
}

bool IsBankIdentity(std::string_view bank) {
  return bank.size() == 16 &&
         std::all_of(bank.begin(), bank.end(), [](char ch) { return HexValue(ch, true) >= 0; });
}

// The share of the games won, rounded half up; of at least one game.
Text WonPercent(const RecordFigures& f) {
  // Adding half the divisor before dividing does the rounding: 1 of 8 is 208 / 16 = 13, 2 of 3 is
  // 403 / 6 = 67. `played` must not be 0.
  return std::to_string((f.won * 200 + f.played) / (2 * f.played));
}

// A label, the bar and the count.
Text BarLine(const Text& label, int64_t count, int64_t most, std::string_view bar) {
  Text line = label;
  if (count > 0) {
    // Rounded up, so that a count above 0 shows at least one cell: 1 of 50 gives 69 / 50 = 1, and
    // a count equal to `most` gives 20. `most` must be no less than `count`, which also keeps it
    // from being 0 here.
    const int64_t cells = (count * kLongestBar + most - 1) / most;
    for (int64_t i = 0; i < cells; ++i) line += bar;
    line += ' ';
  }
  return line + std::to_string(count);
}

}  // namespace

Text TimeStamp(int64_t year, int month, int day, int hour, int minute, int second,
               int offset_seconds) {
  // The sign is set apart and the parts are taken from the size alone: -12600 seconds give 3 and
  // 30, written "-03:30".
  const int offset = offset_seconds < 0 ? -offset_seconds : offset_seconds;
  Text stamp;
  if (year < 0) stamp += '-';
  AppendDigits(stamp, year < 0 ? 0 - static_cast<uint64_t>(year) : static_cast<uint64_t>(year), 4);
  const int fields[] = {month, day, hour, minute, second, offset / 3600, offset / 60 % 60};
  const char before[] = {'-', '-', 'T', ':', ':', offset_seconds < 0 ? '-' : '+', ':'};
  for (int i = 0; i < 7; ++i) {
    stamp += before[i];
    AppendDigits(stamp, static_cast<uint64_t>(fields[i]), 2);
  }
  // Seconds are written only where the offset has some, which gives the two lengths that
  // IsTimeStamp accepts.
  if (offset % 60 != 0) {
    stamp += ':';
    AppendDigits(stamp, static_cast<uint64_t>(offset % 60), 2);
  }
  return stamp;
}

int64_t RecordReadStart(int64_t size) {
  // Starts one byte earlier than the limit asks. ForEachRecordLine drops a cut text up to its
  // first LF; if that extra byte is the LF, nothing else is lost and the whole line after it
  // counts.
  return size > kLongestRecordRead ? size - kLongestRecordRead - 1 : 0;
}

Text RecordAppendBytes(std::string_view line, int64_t size, int last) {
  // A last line without its LF, as a write broken off leaves it, is ended first. The new game then
  // stands on a line of its own instead of being joined to the torn one. In an empty file `last`
  // is not looked at.
  Text bytes = size > 0 && last != '\n' ? "\n" : "";
  bytes += line;
  return bytes;
}

Text CutRecordNote() {
  return "only its last " + std::to_string(kLongestRecordRead >> 20) + " MiB read";
}

Text NotKeptText(int64_t games, const RecordPlace& refused, bool day) {
  Text text = std::to_string(games) + (games == 1 ? " game" : " games") + " not kept";
  if (!refused.where.empty()) text += " in " + refused.where;
  text += ": " + refused.note;
  if (day) text += "; today's word is not kept and can be played again";
  return text;
}

Text NotReadNote(std::string_view why) { return "not read: " + Text(why); }

Text NotReadOrWrittenNote(std::string_view why) { return "not read or written: " + Text(why); }

Text LocalTimeStamp() {
  const LocalTime t = LocalTimeAt(CurrentSystem().UnixTime());
  // Month 0 is no date. IsTimeStamp would refuse the empty stamp, so a caller has to look for it
  // before it goes into a line.
  if (t.month == 0) return "";
  return TimeStamp(t.year, t.month, t.day, t.hour, t.minute, t.second, t.offset);
}

Text BankIdentity(std::string_view bank_bytes) {
  Text identity;
  // Padded with zeros to the 16 digits that IsBankIdentity asks for.
  AppendDigits(identity, BankHash(bank_bytes), 16, 16);
  return identity;
}

Text RecordLine(const FinishedGame& game) {
  // The version follows from what the line must hold: 3 for a hard game, else 2 for a game of a
  // day, else 1. Versions 2 and 3 have a seventh field for the day, and a hard game without one
  // writes "-" there.
  Text line(game.hard ? kHardVersion : game.day ? kDayVersion : kVersion);
  line += ' ';
  line += game.when;
  line += ' ';
  line += game.result == GameResult::kWon    ? kWon
          : game.result == GameResult::kLost ? kLost
                                             : kGaveUp;
  line += ' ';
  AppendWord(line, game.secret);
  line += ' ';
  if (game.guesses.empty()) line += kNoGuesses;
  for (size_t i = 0; i < game.guesses.size(); ++i) {
    if (i > 0) line += ',';
    AppendWord(line, game.guesses[i]);
  }
  line += ' ';
  line += game.bank;
  if (game.day || game.hard) {
    line += ' ';
    line += game.day ? std::to_string(*game.day) : Text(kNoDay);
  }
  line += '\n';
  return line;
}

// When this returns false, `game` may be filled in part, so its contents are of use only after
// true.
bool ReadRecordLine(std::string_view line, FinishedGame& game) {
  const std::vector<std::string_view> fields = Split(line, ' ');
  game.hard = fields[0] == kHardVersion;
  const bool daily = fields[0] == kDayVersion || game.hard;
  if (fields.size() != (daily ? 7 : 6) || (fields[0] != kVersion && !daily)) return false;
  game.day.reset();
  // "-" for the day is taken only in a hard line. In version 2 it goes to ReadDay, which refuses
  // it, as no digits follow the sign.
  if (daily && !(game.hard && fields[6] == kNoDay)) {
    int64_t day;
    if (!ReadDay(fields[6], day)) return false;
    game.day = day;
  }
  if (!IsTimeStamp(fields[1])) return false;
  game.when = fields[1];
  if (fields[2] == kWon)
    game.result = GameResult::kWon;
  else if (fields[2] == kLost)
    game.result = GameResult::kLost;
  else if (fields[2] == kGaveUp)
    game.result = GameResult::kGaveUp;
  else
    return false;
  if (!ReadWord(fields[3], game.secret)) return false;
  game.guesses.clear();
  if (fields[4] != kNoGuesses) {
    for (const std::string_view field : Split(fields[4], ',')) {
      // Tested before a guess is added, so six are kept and a seventh refuses the line.
      if (game.guesses.size() == 6) return false;
      Text word;
      if (!ReadWord(field, word)) return false;
      game.guesses.push_back(word);
    }
  }
  const size_t count = game.guesses.size();
  // The result has to agree with the guesses: a win ends on the secret, a loss has used all six,
  // and giving up leaves at most five. A win must have a guess before `back` may be called, and
  // ShareText and the counts by try rely on it too.
  switch (game.result) {
    case GameResult::kWon:
      if (count < 1 || game.guesses.back() != game.secret) return false;
      break;
    case GameResult::kLost:
      if (count != 6) return false;
      break;
    case GameResult::kGaveUp:
      if (count > 5) return false;
      break;
  }
  if (!IsBankIdentity(fields[5])) return false;
  game.bank = fields[5];
  return true;
}

namespace {

enum class LineRead { kEmpty, kNotUnderstood, kGame };

// One line of a record as the figures and the games read back both take it:
// a CR before the LF dropped, an empty line (a torn tail's end) skipped.
LineRead ReadCountedLine(std::string_view line, FinishedGame& game) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return LineRead::kEmpty;
  // The length is tested first, so an overlong line is never split into fields.
  if (line.size() > kLongestRecordLine || !ReadRecordLine(line, game))
    return LineRead::kNotUnderstood;
  return LineRead::kGame;
}

}  // namespace

void CountRecordLine(RecordFigures& figures, std::string_view line) {
  FinishedGame game;
  switch (ReadCountedLine(line, game)) {
    case LineRead::kEmpty:
      return;
    case LineRead::kNotUnderstood:
      ++figures.not_understood;
      return;
    case LineRead::kGame:
      break;
  }
  ++figures.played;
  // `emplace` leaves a day already there as it is: after a lost game, a later win on the same day
  // does not change the day's figures.
  if (game.day) figures.days.emplace(*game.day, game.result == GameResult::kWon);
  switch (game.result) {
    case GameResult::kWon:
      ++figures.won;
      if (game.hard) ++figures.won_hard;
      // In range, as ReadRecordLine lets a win through only with one to six guesses.
      ++figures.won_at[game.guesses.size() - 1];
      ++figures.current_run;
      figures.best_run = std::max(figures.best_run, figures.current_run);
      return;
    case GameResult::kLost:
      ++figures.lost;
      break;
    case GameResult::kGaveUp:
      ++figures.gave_up;
      break;
  }
  // Reached only by a lost or given-up game, since a win has returned above. A line not understood
  // returns earlier still and leaves the run as it was.
  figures.current_run = 0;
}

namespace {

// Each line of a record's text, without its LF. `cut` as for RecordFiguresOf.
template <typename Each>
void ForEachRecordLine(std::string_view text, bool cut, Each each) {
  if (cut) {
    const size_t first = text.find('\n');
    // With no line end at all, the whole is one overlong line.
    if (first != std::string_view::npos) text.remove_prefix(first + 1);
  }
  // A text that ends in LF yields no empty line after it, and a last line without LF is still
  // handed over.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    each(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

RecordFigures RecordFiguresOf(std::string_view text, bool cut) {
  RecordFigures figures;
  ForEachRecordLine(text, cut, [&](std::string_view line) { CountRecordLine(figures, line); });
  return figures;
}

namespace {

// Each game of a record's text that the figures count, in order, until
// `each` returns false.
template <typename Each>
void ForEachRecordedGame(std::string_view text, bool cut, Each each) {
  bool more = true;
  ForEachRecordLine(text, cut, [&](std::string_view line) {
    // The walk over the lines cannot be broken off, so once `each` has said false the remaining
    // lines pass by without being read.
    if (!more) return;
    FinishedGame game;
    if (ReadCountedLine(line, game) == LineRead::kGame) more = each(game);
  });
}

}  // namespace

bool LastRecordedGame(std::string_view text, bool cut, FinishedGame& last) {
  bool found = false;
  ForEachRecordedGame(text, cut, [&](FinishedGame& game) {
    // Each game found replaces the one before, so the last in the text remains. With none found,
    // `last` is left untouched.
    last = std::move(game);
    found = true;
    return true;
  });
  return found;
}

bool DayGame(std::string_view text, bool cut, int64_t day, std::string_view bank,
             FinishedGame& first) {
  bool found = false;
  ForEachRecordedGame(text, cut, [&](FinishedGame& game) {
    // A game without a day compares unequal to any number and is passed over. The bank must match
    // too, so a game of the same day from another bank does not count as this one.
    if (game.day != day || game.bank != bank) return true;
    first = std::move(game);
    found = true;
    return false;
  });
  return found;
}

DayFigures DayFiguresOf(const RecordFigures& figures, int64_t today) {
  DayFigures d;
  const std::map<int64_t, bool>& days = figures.days;
  int64_t run = 0, last = 0;
  for (const auto& [day, won] : days) {
    ++d.played;
    if (!won) {
      run = 0;
      continue;
    }
    ++d.won;
    // The map gives the days in rising order, so a run goes on only from the day just before: wins
    // on 10, 11 and 13 give 1, 2 and 1. A run above 0 also means that an earlier day exists, so
    // `day - 1` cannot overflow.
    run = run > 0 && last == day - 1 ? run + 1 : 1;
    last = day;
    d.best_run = std::max(d.best_run, run);
  }
  const auto found = days.find(today);
  d.today_done = found != days.end();
  // A day not yet played does not end the run, so the count then starts from yesterday. With wins
  // on 10 and 11 and today 12, the run is 2 while today is open and 0 once today is lost.
  for (int64_t day = d.today_done ? today : today - 1;; --day) {
    const auto it = days.find(day);
    if (it == days.end() || !it->second) break;
    ++d.current_run;
  }
  return d;
}

std::vector<Text> StatsText(const RecordFigures& f, const RecordPlace& place,
                            std::string_view bar, int64_t today) {
  std::vector<Text> lines;
  lines.push_back("Games played         " + std::to_string(f.played));
  Text won = "Won                  " + std::to_string(f.won);
  if (f.played > 0) won += " (" + WonPercent(f) + "%)";
  lines.push_back(won);
  lines.push_back("Won in hard mode     " + std::to_string(f.won_hard));
  lines.push_back("Current run of wins  " + std::to_string(f.current_run));
  lines.push_back("Best run of wins     " + std::to_string(f.best_run));
  lines.push_back("");
  const DayFigures d = DayFiguresOf(f, today);
  lines.push_back("Days played          " + std::to_string(d.played));
  lines.push_back("Days won             " + std::to_string(d.won));
  lines.push_back("Current run of days  " + std::to_string(d.current_run));
  lines.push_back("Best run of days     " + std::to_string(d.best_run));
  lines.push_back(Text("Today's word         ") + (d.today_done ? "done" : "not played yet"));
  lines.push_back("");

  const int64_t not_won = f.lost + f.gave_up;
  // The highest of all seven counts, so that the bars share one scale. It is 0 when no game was
  // played, and BarLine then divides by nothing, as it draws no bar for a count of 0.
  int64_t most = not_won;
  for (const int64_t n : f.won_at) most = std::max(most, n);
  for (int t = 1; t <= 6; ++t)
    lines.push_back(BarLine("Won at try " + std::to_string(t) + "  ", f.won_at[t - 1], most, bar));
  Text not_won_line = BarLine("Not won       ", not_won, most, bar);
  if (not_won > 0)
    not_won_line +=
        " (lost " + std::to_string(f.lost) + ", given up " + std::to_string(f.gave_up) + ")";
  lines.push_back(not_won_line);
  lines.push_back("");

  // The note that no game is kept gives way to a refusal, which tells more. Other notes stand
  // before the refusal, joined to it by "; ".
  Text where = kRecordFileLabel + (place.where.empty() ? Text("none") : place.where);
  Text notes;
  if (!place.note.empty() && !(place.note == kNoGameKept && !place.refused.empty()))
    notes = place.note;
  if (!place.refused.empty())
    notes += (notes.empty() ? "" : "; ") + Text("cannot be written: ") + place.refused;
  if (!notes.empty()) where += " (" + notes + ")";
  lines.push_back(where);
  lines.push_back("Lines not understood: " + std::to_string(f.not_understood));
  return lines;
}

Text PanelText(const RecordFigures& f, int64_t today) {
  // Returning here also keeps WonPercent below from dividing by 0.
  if (f.played == 0) return "No game kept yet.";
  const DayFigures d = DayFiguresOf(f, today);
  Text text = "Played " + std::to_string(f.played) + ", won " + std::to_string(f.won) + " (" +
              WonPercent(f) + "%). Run of wins " +
              std::to_string(f.current_run) + ", best " + std::to_string(f.best_run) + ".";
  text += " Days played " + std::to_string(d.played) + ", won " + std::to_string(d.won) +
          ". Run of days " + std::to_string(d.current_run) + ", best " +
          std::to_string(d.best_run) + ". Today's word " +
          (d.today_done ? "done." : "not played yet.");
  if (f.not_understood > 0)
    text += " " + std::to_string(f.not_understood) +
            (f.not_understood == 1 ? " line" : " lines") + " not understood.";
  return text;
}

namespace {

Text GivenUp(size_t tries) {
  if (tries == 0) return "given up before a guess";
  return "given up after " + std::to_string(tries) + (tries == 1 ? " try" : " tries");
}

}  // namespace

std::vector<Text> ShareText(const FinishedGame& game, bool unicode) {
  const size_t tries = game.guesses.size();
  // The first line holds the day, the result and a star for hard mode, such as "#12 4/6*", and the
  // rows below only marks, so the text can be passed on without giving the word away.
  Text first = "ZenKAPur";
  if (game.day) first += " #" + std::to_string(*game.day);
  switch (game.result) {
    case GameResult::kWon:
      first += " " + std::to_string(tries) + "/6";
      break;
    case GameResult::kLost:
      first += " X/6";
      break;
    case GameResult::kGaveUp:
      first += " " + GivenUp(tries);
      break;
  }
  if (game.hard) first += '*';
  std::vector<Text> lines{first};
  for (const Text& guess : game.guesses) {
    Text row;
    for (size_t p = 0; p < guess.size() && p < 5; ++p)
      switch (ScoreLetter(guess, game.secret, p)) {
        case LetterScore::kCorrect:
          row += unicode ? "🟩" : "#";
          break;
        case LetterScore::kPresent:
          row += unicode ? "🟨" : "+";
          break;
        case LetterScore::kAbsent:
          row += unicode ? "⬛" : ".";
          break;
      }
    lines.push_back(row);
  }
  return lines;
}

std::vector<Text> DayDoneText(const FinishedGame& game, int64_t seconds_left, bool unicode) {
  const size_t tries = game.guesses.size();
  Text result = game.result == GameResult::kWon    ? "won at try " + std::to_string(tries)
                : game.result == GameResult::kLost ? Text("not found in 6 tries")
                                                   : GivenUp(tries);
  std::vector<Text> lines{"The word of the day #" + std::to_string(game.day.value_or(0)) +
                          " is done: " + result + ".", ""};
  for (Text& line : ShareText(game, unicode)) lines.push_back(std::move(line));
  lines.push_back("");
  // Rounded up to whole minutes and never below 1: 61 seconds give 2 minutes, and 0 seconds still
  // give 1.
  const int64_t minutes = std::max<int64_t>(1, (seconds_left + 59) / 60);
  // 7260 seconds are 121 minutes, "2 h 1 min". 7200 seconds leave no minutes over, and the blank
  // after "2 h " is taken off below.
  Text left = minutes >= 60 ? std::to_string(minutes / 60) + " h " : Text();
  if (minutes % 60 != 0 || minutes < 60) left += std::to_string(minutes % 60) + " min";
  if (!left.empty() && left.back() == ' ') left.pop_back();
  lines.push_back("The next word comes in " + left + ".");
  return lines;
}
