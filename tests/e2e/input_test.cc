// Hostile input at guess entry: escape sequences split in time, sequences
// that name no key, characters outside ASCII and large pastes. No byte that
// is not a letter typed as a letter may enter a guess, and the game goes on.
// The editing keys and the ordinary function keys are in typing_test.cc.
#include <random>

#include "e2e/checks.h"

namespace e2e {
namespace {

const std::string kBank = "CRANE";

// What the screen shows once the keys are handled.
enum class After { kRow, kHelp, kGiveUp };

struct SplitCase {
  const char* name;
  std::string sequence;  // sent a byte at a time between "ab" and "c"
  Duration gap;
  After after;
  std::optional<std::string> escdelay = {};  // ESCDELAY in the environment
  Duration delay{25};                        // the escape delay it makes
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitSequence : public ::testing::TestWithParam<SplitCase> {};

// Sends `bytes` one at a time, `gap` apart, and returns the most that two of
// them can have been apart: each reached the game between the start and the
// end of its write. The gap is kept without sleeping, since a sleep can end
// late on a busy machine.
Duration SendSplit(Session& s, std::string_view bytes, Duration gap) {
  using Clock = std::chrono::steady_clock;
  Duration longest{0};
  Clock::time_point last_start{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    const Clock::time_point start = Clock::now();
    s.Send(bytes.substr(i, 1));
    const auto apart = std::chrono::duration_cast<Duration>(Clock::now() - last_start);
    if (i > 0) longest = std::max(longest, apart);
    last_start = start;
    if (i + 1 < bytes.size() && gap < kPtySettle) {
      while (Clock::now() - start < gap) s.Pump(Duration{0});
    } else if (i + 1 < bytes.size()) {
      s.Pump(gap);
    }
  }
  return longest;
}

// Back to AB typed and nothing else up, whatever a sequence that came too
// slowly became: Esc and the give-up prompt, Alt+[ and a letter, the help.
::testing::AssertionResult BackToAB(Session& s) {
  s.WaitQuiet(Duration{300});
  if (s.Find(kHelpText)) {
    if (auto board = CloseHelp(s); !board) return board;
  }
  if (s.Find("Give up")) {
    s.Send("n");
    if (!s.WaitForGone("Give up"))
      return ::testing::AssertionFailure() << "the prompt stayed:\n" << s.ScreenText();
  }
  s.Send(std::string(5, '\x7f') + "ab");
  return WaitForEntry(s, 1, "AB");
}

// Below the escape delay (25 ms, or ESCDELAY's milliseconds) a sequence
// arriving in pieces is still one key; past it, the ESC alone was Esc.
TEST_P(SplitSequence, IsOneKeyBelowTheEscapeDelay) {
  const SplitCase& c = GetParam();
  Options options = GameOptions();
  if (c.escdelay) options.env["ESCDELAY"] = c.escdelay;
  Session s(options);
  ASSERT_TRUE(StartGame(s, kBank));
  s.Send("ab");
  ASSERT_TRUE(WaitForEntry(s, 1, "AB"));
  // A loaded machine may hold the bytes back past the game's delay: such a
  // try proves nothing, and the next one starts over.
  constexpr int kTries = 5;
  for (int attempt = 1;; ++attempt) {
    const Duration longest = SendSplit(s, c.sequence, c.gap);
    if (c.gap >= c.delay || longest < c.delay) break;
    if (attempt == kTries)
      GTEST_SKIP() << kTries << " tries, each with bytes up to " << longest.count()
                   << " ms apart";
    ASSERT_TRUE(BackToAB(s));
  }

  switch (c.after) {
    case After::kRow:
      break;
    case After::kHelp:
      ASSERT_TRUE(s.WaitForScreen(kHelpLastLine)) << s.ScreenText();
      EXPECT_TRUE(HelpIsUp(s));
      ASSERT_TRUE(CloseHelp(s));
      break;
    case After::kGiveUp:
      ASSERT_TRUE(s.WaitForScreen("Give up")) << s.ScreenText();
      s.Send("n");
      ASSERT_TRUE(s.WaitForGone("Give up")) << s.ScreenText();
      break;
  }
  s.Send("c");
  ASSERT_TRUE(WaitForEntry(s, 1, "ABC"));
  s.WaitQuiet(Duration{300});
  EXPECT_TRUE(ScreenIs(s, BoardRows({"ABC"}, 1)));
  EXPECT_TRUE(EndsByCtrlC(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SplitSequence,
    ::testing::Values(SplitCase{"up", "\x1b[A", Duration{10}, After::kRow},
                      SplitCase{"f2", "\x1bOQ", Duration{10}, After::kRow},
                      SplitCase{"ctrl_right", "\x1b[1;5C", Duration{10}, After::kRow},
                      SplitCase{"f5", "\x1b[15~", Duration{10}, After::kRow},
                      SplitCase{"f1", "\x1bOP", Duration{10}, After::kHelp},
                      SplitCase{"shift_f1", "\x1b[1;2P", Duration{10}, After::kHelp},
                      SplitCase{"esc_then_silence", "\x1b[A", Duration{150}, After::kGiveUp},
                      // A slow link: the rest of F1 30 ms after the Esc.
                      SplitCase{"f1_slow_link_escdelay_300", "\x1bOP", Duration{30}, After::kHelp,
                                "300", Duration{300}},
                      SplitCase{"esc_then_silence_escdelay_300", "\x1b[A", Duration{500},
                                After::kGiveUp, "300", Duration{300}},
                      SplitCase{"f1_slow_link_escdelay_not_a_number", "\x1bOP", Duration{150},
                                After::kGiveUp, "300ms"}),
    [](const auto& p) { return std::string(p.param.name); });

struct StrayCase {
  const char* name;
  std::string keys;  // sent in one write
  std::string row;   // the row once they are handled
};

// Cases played one after another in one game, the row emptied in between.
struct StrayGroup {
  const char* name;
  std::vector<StrayCase> cases;
  bool utf8 = true;
};

void PrintTo(const StrayGroup& g, std::ostream* os) { *os << g.name; }

class NoStrayLetter : public ::testing::TestWithParam<StrayGroup> {};

// Terminal reports and keys the game does not know vanish whole, and a
// character outside ASCII is at most one key, never a letter, Enter or Esc.
TEST_P(NoStrayLetter, LeavesOnlyTheLettersTyped) {
  const StrayGroup& g = GetParam();
  Options options = GameOptions();
  if (!g.utf8) options.env["LANG"] = options.env["LC_ALL"] = "C";
  Session s(options);
  ASSERT_TRUE(StartGame(s, kBank));
  for (const StrayCase& c : g.cases) {
    SCOPED_TRACE(c.name);
    s.Send(c.keys);
    ASSERT_TRUE(WaitForEntry(s, 1, c.row));
    s.WaitQuiet(Duration{300});
    if (g.utf8) {
      // No message: no Enter reached the five letters, no Esc the prompt.
      EXPECT_TRUE(ScreenIs(s, BoardRows({c.row}, 1)));
    } else {
      EXPECT_EQ(s.GameRow(23), std::string(40, ' '));
    }
    EXPECT_TRUE(StaysIdle(s));
    ASSERT_TRUE(ClearEntry(s, 1));
  }
  EXPECT_TRUE(EndsByCtrlC(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

StrayCase Around(const char* name, std::string keys) {
  return StrayCase{name, "a" + keys + "b", "AB"};
}

// After five letters that are not a word: an Enter or Esc coming through
// would show "Not in word bank!" or the give-up prompt.
StrayCase AfterFive(const char* name, std::string keys) {
  return StrayCase{name, "abcde" + keys, "ABCDE"};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NoStrayLetter,
    ::testing::Values(
        StrayGroup{"terminal_reports",
                   {Around("unknown_tilde_key", "\x1b[99;99~"),
                    Around("device_attributes", "\x1b[?1;2c"),
                    Around("secondary_attributes", "\x1b[>41;330;0c"),
                    Around("cursor_position", "\x1b[12;34R"), Around("focus", "\x1b[I\x1b[O"),
                    Around("paste_brackets", "\x1b[200~\x1b[201~")}},
        StrayGroup{"mouse_and_long_sequences",
                   {Around("sgr_mouse", "\x1b[<0;33;34M\x1b[<0;33;34m"),
                    // Button, column and row as bytes 32 + n: a click at
                    // column 33, row 34 ends in "AB".
                    Around("x10_mouse_press_and_release", "\x1b[M AB\x1b[M#AB"),
                    Around("x10_mouse_wheel", "\x1b[MaQR"),
                    Around("urxvt_mouse", "\x1b[32;33;34M"),
                    Around("overlong_csi", "\x1b[" + Repeat("1;", 40) + "A"),
                    Around("alt_letters", "\x1bq\x1bZ\x1b\x1b[A")}},
        StrayGroup{"control_strings",
                   {Around("osc_background", "\x1b]11;rgb:0000/0000/0000\x1b\\"),
                    Around("osc_title_bel", "\x1b]l-title\x07"),
                    Around("dcs_status", "\x1bP1$r0m\x1b\\"),
                    Around("apc", "\x1b_Gi=1;OK\x1b\\"),
                    // Button, column and row as characters 32 + n: column
                    // 256 in two bytes, row 35 as a letter, read as three
                    // bytes, would leave the letter typed.
                    Around("utf8_mouse", "\x1b[M \xc5\x80" "C"),
                    Around("utf8_mouse_release", "\x1b[M#\xc5\x80" "C")}},
        StrayGroup{"characters",
                   {Around("emoji", "\xf0\x9f\x99\x82"), Around("fullwidth_a", "\xef\xbc\xa1"),
                    Around("invalid_bytes", "\xff\xfe\x80\xbf\xc0\xaf\xed\xa0\x80\xf5\x80"),
                    Around("cut_short_character", "\xe2\x82"),
                    Around("nul", std::string(1, '\0'))}},
        StrayGroup{"glyphs_of_control_keys",
                   {AfterFive("note_glyph_of_cr", "\xe2\x99\xaa"),
                    AfterFive("arrow_glyph_of_esc", "\xe2\x86\x90"),
                    AfterFive("glyphs_of_bs_and_lf", "\xe2\x97\x98\xe2\x97\x99")}},
        StrayGroup{"outside_utf8",
                   {Around("latin1_and_8bit_csi", "\xe9\xff\x9b" "A\x9b" "1;5C")},
                   false}),
    [](const auto& p) { return std::string(p.param.name); });

// Printable ASCII and escape sequences of keys the game ignores, chosen at
// random but the same on every run.
std::string RandomPaste(size_t size, bool letters, unsigned seed) {
  static const std::vector<std::string> kIgnored = {
      "\x1b[A",    "\x1b[B",         "\x1bOC",   "\x1b[1;5D",      "\x1b[H",       "\x1b[4~",
      "\x1b[6~",   "\x1b[2~",        "\x1b[3;5~", "\x1bOQ",        "\x1b[24~",     "\x1b[15;2~",
      "\x1b[Z",    "\x1b[99;99~",    "\x1b[?1;2c", "\x1b[<0;33;34M", "\x1b[M AB",   "\x1bq",
      "\x1b\x1b[B", "\x1b[12;34R",    "\x1b[I"};
  std::mt19937 random(seed);
  std::string paste;
  while (paste.size() < size) {
    if (random() % 4 == 0) {
      paste += kIgnored[random() % kIgnored.size()];
      continue;
    }
    char ch;
    do {
      ch = static_cast<char>(0x20 + random() % 0x5F);
    } while (!letters && std::isalpha(static_cast<unsigned char>(ch)));
    paste += ch;
  }
  return paste;
}

std::string FirstLetters(const std::string& paste, size_t n) {
  std::string letters;
  for (size_t i = 0; i < paste.size() && letters.size() < n; ++i) {
    if (paste[i] == '\x1b') {
      // Skip the sequence: as RandomPaste builds them, each ends at its
      // first byte from '@' on, or three bytes after "ESC [ M".
      size_t j = i + 1;
      while (paste[j] == '\x1b') ++j;
      if (paste[j] == '[' || paste[j] == 'O') ++j;
      while (paste[j] < '@') ++j;
      if (paste.compare(i, 3, "\x1b[M") == 0) j += 3;
      i = j;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(paste[i])))
      letters += static_cast<char>(std::toupper(static_cast<unsigned char>(paste[i])));
  }
  return letters;
}

struct PasteCase {
  const char* name;
  std::string paste;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class Paste : public ::testing::TestWithParam<PasteCase> {};

// A paste is keys, however many: the first five letters go in, the rest is
// dropped or ignored, and the game still answers afterwards. The terminal
// takes 10 kB in one write, so no sequence of it arrives split in time.
TEST_P(Paste, KeepsTheFirstFiveLettersAndGoesOn) {
  const PasteCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kBank));
  s.Send(c.paste);
  const std::string row = FirstLetters(c.paste, 5);
  ASSERT_TRUE(WaitForEntry(s, 1, row));
  s.WaitQuiet(Duration{500});
  EXPECT_TRUE(ScreenIs(s, BoardRows({row}, 1)));
  EXPECT_TRUE(StaysIdle(s));

  s.Send(std::string(5, '\x7f') + "crane");
  ASSERT_TRUE(WaitForEntry(s, 1, "CRANE"));
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();
  EXPECT_EQ(s.GameRow(23), Padded("  Genius! The word was CRANE", 40));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, Paste,
    ::testing::Values(PasteCase{"alphabet", "abcdefghijklmnopqrstuvwxyz"},
                      PasteCase{"no_letters_10k", RandomPaste(10240, false, 1)},
                      PasteCase{"mixed_10k", RandomPaste(10240, true, 2)},
                      PasteCase{"mixed_10k_other", RandomPaste(10240, true, 3)}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
