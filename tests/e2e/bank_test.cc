// WORDS.DAT at the edges, end to end: what cannot be loaded ends the game
// with the failure report on its own screen; nothing is ever written to it.
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "e2e/bank_files.h"
#include "text/text.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct GoodBank {
  const char* name;
  std::string bytes;
  fs::perms perms = fs::perms::owner_read | fs::perms::owner_write;
};

void PrintTo(const GoodBank& c, std::ostream* os) { *os << c.name; }

class BankLoads : public ::testing::TestWithParam<GoodBank> {};

// The largest banks that fit, a read-only one and the game's own load and
// stay as they were.
TEST_P(BankLoads, PlaysAndLeavesTheFileAlone) {
  const GoodBank& c = GetParam();
  Session s(GameOptions());
  s.WriteFile("WORDS.DAT", c.bytes);
  fs::permissions(s.Dir() / "WORDS.DAT", c.perms);
  const std::string before = Snapshot(s.Dir());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen(kHelpText)) << s.ScreenText();
  ASSERT_TRUE(CloseHelp(s));
  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_EQ(Snapshot(s.Dir()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BankLoads,
                         ::testing::Values(GoodBank{"words_6553", CountingBank(32765)},
                                           GoodBank{"bytes_32767", CountingBank(32767)},
                                           GoodBank{"read_only", SmallBank(),
                                                    fs::perms::owner_read},
                                           GoodBank{"game_bank", GameBank()}),
                         [](const auto& p) { return std::string(p.param.name); });

struct OneWord {
  const char* name;
  std::string bytes;
  bool through_link = false;  // WORDS.DAT a symbolic link to the file
};

void PrintTo(const OneWord& c, std::ostream* os) { *os << c.name; }

class BankOfOneWord : public ::testing::TestWithParam<OneWord> {};

// One whole word, whatever trails it, is every game's secret, and is found
// as a guess; a bank behind a symbolic link loads as the file itself.
TEST_P(BankOfOneWord, PlaysItAsTheSecret) {
  const OneWord& c = GetParam();
  Session s(GameOptions());
  if (c.through_link) {
    s.WriteFile("words.real", c.bytes);
    fs::create_symlink("words.real", s.Dir() / "WORDS.DAT");
  } else {
    s.WriteFile("WORDS.DAT", c.bytes);
  }
  const std::string before = Snapshot(s.Dir());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForScreen(kHelpText)) << s.ScreenText();
  EXPECT_TRUE(MemoryBounded(s));
  ASSERT_TRUE(CloseHelp(s));
  ASSERT_TRUE(Guess(s, 1, "crane"));
  EXPECT_EQ(s.GameRow(23), Padded("  Genius! The word was CRANE", 40));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_EQ(Snapshot(s.Dir()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BankOfOneWord,
                         ::testing::Values(OneWord{"five_bytes", "CRANE"},
                                           OneWord{"seven_bytes", "CRANE\r\n"},
                                           OneWord{"nine_bytes", "CRANEZONA"},
                                           OneWord{"through_a_symlink", "CRANE\r\n", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Bank bytes reach the screen only as code page 437 glyphs: a secret made of
// BEL and ESC shows as "•←•←•" at the end of the game, and neither byte is
// ever written to the terminal.
TEST(BankBytes, NeverReachTheTerminalRaw) {
  std::string bank;
  for (int i = 0; i < 20; ++i) bank += "\x07\x1b\x07\x1b\x07";
  Session s(GameOptions());
  ASSERT_TRUE(StartToHelp(s, bank));
  ASSERT_TRUE(CloseHelp(s));
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForText("Give up (Y/N)?")) << s.ScreenText();
  s.Send("y");
  ASSERT_TRUE(s.WaitForScreen("The word was")) << s.ScreenText();
  EXPECT_EQ(s.GameSpan(23, 1, 20), "  The word was •←•←•");
  EXPECT_EQ(s.Output().find('\x07'), std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b\x07"), std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b\x1b"), std::string::npos);
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
}

// Every byte value, 52 entries that each hold a control code (C0, DEL or
// C1) somewhere, so that whatever is drawn is hostile.
std::string EveryByteBank() {
  std::string controls, others;
  for (int b = 0; b < 256; ++b)
    (b < 0x20 || (b >= 0x7F && b < 0xA0) ? controls : others) += static_cast<char>(b);
  constexpr int kEntries = 52;
  std::string pool = controls.substr(kEntries) + others + "\x1b\x07\r\x9b";
  std::string bank;
  for (int k = 0; k < kEntries; ++k) {
    std::string entry = pool.substr(4 * k, 4);
    entry.insert(static_cast<size_t>(k % 5), 1, controls[k]);
    bank += entry;
  }
  return bank;
}

// Entries that would act on the terminal if written raw: clear it, reset
// it, set its title, fill it with E, switch its character set, ask it for
// the cursor position.
std::string SequenceBank() {
  return std::string("\x1b[2J\x1b") + "\x1b" "c\x1b[H" + "\x9b" "2J\x9b" "H" + "\x1b]2;\x07" +
         "\x1b#8\x0e\x0f" + "\x1b[?5h" + "\x1b(0qx" + "\x1b[6n\x05";
}

// The code page 437 glyph of every byte as UTF-8: the PC's pictures for the
// control codes, ASCII, and the upper half as the system's own IBM437
// conversion has it. Empty when the system has no such conversion.
std::vector<std::string> Cp437Glyphs() {
  static const char* const kControls[32] = {
      " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
      "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
  const iconv_t convert = iconv_open("UTF-8", "IBM437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  std::vector<std::string> glyphs(256);
  for (int b = 0; b < 32; ++b) glyphs[b] = kControls[b];
  for (int b = 32; b < 127; ++b) glyphs[b] = std::string(1, static_cast<char>(b));
  glyphs[127] = "⌂";
  for (int b = 128; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* from = &in;
    char* to = out;
    size_t in_left = 1, out_left = sizeof out;
    if (iconv(convert, &from, &in_left, &to, &out_left) == static_cast<size_t>(-1)) glyphs.clear();
    if (glyphs.empty()) break;
    glyphs[b] = std::string(out, sizeof out - out_left);
  }
  iconv_close(convert);
  return glyphs;
}

// Whether every byte written to the terminal is text or part of a complete
// escape sequence: no control byte but CR, LF, BS and TAB outside one, and
// valid UTF-8 without C1 controls (in a UTF-8 locale) or ASCII only.
::testing::AssertionResult WellFormed(const std::string& out, bool utf8) {
  auto stray = [&](size_t at, const char* what) {
    return ::testing::AssertionFailure()
           << what << " at byte " << at << ": "
           << ::testing::PrintToString(out.substr(at > 8 ? at - 8 : 0, 24));
  };
  for (size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      size_t j = i + 1;
      if (j >= out.size()) return stray(i, "ESC at the end");
      const char kind = out[j++];
      if (kind == '[') {
        while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x3F) ++j;
        if (j >= out.size() || out[j] < 0x40 || out[j] > 0x7E) return stray(i, "broken CSI");
        ++j;
      } else if (kind == ']') {
        while (j < out.size() && out[j] != '\x07' && out.compare(j, 2, "\x1b\\") != 0) ++j;
        if (j >= out.size()) return stray(i, "unended OSC");
        j += out[j] == '\x07' ? 1 : 2;
      } else if (kind == '(' || kind == ')' || kind == '#') {
        ++j;
      } else if (kind < 0x20 || kind > 0x7E) {
        return stray(i, "ESC before a control byte");
      }
      i = j;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      if (b != '\r' && b != '\n' && b != '\b' && b != '\t') return stray(i, "control byte");
      ++i;
      continue;
    }
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (!utf8) return stray(i, "byte above 127");
    char32_t c = 0;
    const size_t at = i;
    if (!DecodeUtf8(out, i, c)) return stray(at, "bad UTF-8");
    if (c < 0xA0) return stray(at, "C1 control");
  }
  return ::testing::AssertionSuccess();
}

struct HostileBank {
  const char* name;
  std::string bank;
  bool utf8 = true;
  int games = 1;
  std::string shown = {};  // the glyphs of the secret, where known
};

void PrintTo(const HostileBank& c, std::ostream* os) { *os << c.name; }

class BankGlyphs : public ::testing::TestWithParam<HostileBank> {};

// Whatever the bank holds, the secret reaches the terminal as glyphs: the
// end-of-game line keeps its place and length, and the game writes nothing
// that is not text or its terminal library's own sequences.
TEST_P(BankGlyphs, ShowTheSecretAsGlyphsOnly) {
  const HostileBank& c = GetParam();
  const std::vector<std::string> glyphs = Cp437Glyphs();
  ASSERT_FALSE(glyphs.empty()) << "no IBM437 conversion on this system";
  std::set<std::string> secrets;  // how each entry would show
  for (size_t k = 0; k + 5 <= c.bank.size(); k += 5) {
    std::string shown;
    for (const char ch : c.bank.substr(k, 5)) {
      const auto byte = static_cast<unsigned char>(ch);
      shown += glyphs[byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte];
    }
    secrets.insert(shown);
  }
  Options options = GameOptions();
  if (!c.utf8) options.env["LANG"] = options.env["LC_ALL"] = "C";
  Session s(options);
  ASSERT_TRUE(StartToHelp(s, c.bank));
  ASSERT_TRUE(CloseHelp(s));
  for (int game = 1; game <= c.games; ++game) {
    SCOPED_TRACE(::testing::Message() << "game " << game);
    ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
    s.Send(keys::kEsc);
    ASSERT_TRUE(s.WaitForText("Give up (Y/N)?")) << s.ScreenText();
    s.Send("y");
    ASSERT_TRUE(s.WaitForScreen(kPlayAgain)) << s.ScreenText();

    std::string shown;
    for (int col = 16; col <= 20; ++col) {
      const std::string cell = s.GameCell(23, col).ch;
      shown += cell;
      EXPECT_FALSE(cell.empty()) << "column " << col << " holds half a wide character";
      if (!c.utf8) {
        // ASCII, or what the line-drawing set shows.
        EXPECT_TRUE(cell.size() == 1 ? cell[0] >= 0x20 && cell[0] < 0x7F : cell >= "\u00a0")
            << "column " << col << ": " << ::testing::PrintToString(cell);
      }
    }
    EXPECT_EQ(s.GameSpan(23, 1, 15), "  The word was ");
    EXPECT_EQ(s.GameSpan(23, 21, 20), std::string(20, ' '));
    EXPECT_EQ(s.GameRow(24), Padded(std::string(kPlayAgain), 40));
    if (c.utf8) {
      std::vector<std::string> want = EndRows({""}, 1, "");
      want[22] = "  The word was " + shown + std::string(20, ' ');
      EXPECT_TRUE(ScreenIs(s, want));
      if (!c.shown.empty()) {
        EXPECT_EQ(shown, c.shown);
      } else if (!secrets.empty()) {
        EXPECT_TRUE(secrets.contains(shown))
            << ::testing::PrintToString(shown) << " is the glyphs of no entry";
      }
    } else {
      EXPECT_EQ(s.GameSpan(2, 15, 10), kTitle);
    }
    s.Send(game < c.games ? "y" : "n");
    if (game < c.games) {
      ASSERT_TRUE(s.WaitForGone(kPlayAgain)) << s.ScreenText();
    }
  }
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(WellFormed(s.Output(), c.utf8));
  EXPECT_TRUE(TerminalGivenBack(s));
  EXPECT_TRUE(BankUnchanged(s, c.bank));
}

INSTANTIATE_TEST_SUITE_P(
    Banks, BankGlyphs,
    ::testing::Values(
        HostileBank{"esc_bel_nul_cr_csi", std::string("\x1b\x07\0\r\x9b", 5), true, 1, "←• ♪¢"},
        HostileBank{"every_byte", EveryByteBank(), true, 4},
        HostileBank{"sequences_if_raw", SequenceBank(), true, 4},
        HostileBank{"esc_bel_nul_cr_csi_C", std::string("\x1b\x07\0\r\x9b", 5), false},
        HostileBank{"every_byte_C", EveryByteBank(), false, 4},
        HostileBank{"sequences_if_raw_C", SequenceBank(), false, 4}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
