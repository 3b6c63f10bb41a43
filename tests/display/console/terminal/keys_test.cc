// The key decoder as a table: bytes in, at given moments, key texts out.
#include "display/console/terminal/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/key_texts.h"
#include "support/screen_text.h"

namespace {

using key_texts::kAltF1;
using key_texts::kCtrlF1;
using key_texts::kEsc;
using key_texts::kF1;
using key_texts::kShiftF1;

// What one read brings. The bytes may include a NUL, but then the string must be built by length,
// as the Ctrl+Space row does, because a plain literal would end there.
struct Chunk {
  std::string bytes;
  int64_t at = 0;  // ms
};

// One row of the table: the chunks are fed in order of time, and keys is the complete list they
// must give, empty when the input must vanish. A row that names no family and no encoding runs as
// an xterm in UTF-8.
struct KeyCase {
  const char* name;
  std::vector<Chunk> input;
  std::vector<Text> keys;
  TermFamily family = TermFamily::kXterm;
  bool utf8 = true;
};

// As the terminal drives the decoder: before each read, the wait that came
// before it may have flushed a held sequence; at the end, a silence.
std::vector<Text> Decode(KeyDecoder& decoder, const std::vector<Chunk>& input) {
  std::vector<Text> keys;
  int64_t last = 0;
  for (const Chunk& chunk : input) {
    // Expire comes before Feed so that a held sequence whose delay has passed is settled before
    // new bytes can join it. With Esc at 0 and q at 25, this call gives Esc and q stays a letter;
    // with q at 24 it gives nothing, and Feed makes the two Alt+q.
    decoder.Expire(chunk.at, keys);
    decoder.Feed(chunk.bytes, chunk.at, keys);
    last = chunk.at;
  }
  // The delay runs from the last byte, so this is the first moment at which whatever is still held
  // must come out or be dropped. It uses the default delay; a decoder set to a longer one would go
  // on holding its bytes.
  decoder.Expire(last + kEscDelayMs, keys);
  return keys;
}

constexpr TermFamily kXterm = TermFamily::kXterm, kDec = TermFamily::kDec,
                     kLinux = TermFamily::kLinux;

// In the modified forms the number after the semicolon is 1 plus a sum of Shift 1, Alt 2, Ctrl 4
// and Meta 8. So 5 is Ctrl, and 6 is 1 + 4 + 1, Ctrl with Shift, where Ctrl wins. Literals are
// split, as in "\x1b" "1", where the next character is a hex digit, since the escape would
// otherwise take it in. A sequence the families read differently needs a row for each of them.
const KeyCase kCases[] = {
    // Single bytes.
    {"letters and digits", {{"aZ9 ~"}}, {"a", "Z", "9", " ", "~"}},
    {"Enter, CR or LF", {{"\r\n"}}, {"\r", "\r"}},
    {"Backspace, DEL or BS", {{"\x7f\b"}}, {"\b", "\b"}},
    {"Ctrl+C and Tab", {{"\x03\t"}}, {"\x03", "\t"}},
    {"Ctrl+Space", {{std::string(1, '\0')}}, {Scan(3)}},
    {"lone Esc after the delay", {{"\x1b"}}, {kEsc}},

    // F1 in its four forms, as each family sends them.
    {"xterm F1", {{"\x1bOP"}}, {kF1}},
    {"xterm Shift+F1", {{"\x1b[1;2P"}}, {kShiftF1}},
    {"xterm Ctrl+F1", {{"\x1b[1;5P"}}, {kCtrlF1}},
    {"xterm Alt+F1", {{"\x1b[1;3P"}}, {kAltF1}},
    {"xterm Meta+F1 counts as Alt", {{"\x1b[1;9P"}}, {kAltF1}},
    {"Ctrl+Shift+F1: Ctrl wins", {{"\x1b[1;6P"}}, {kCtrlF1}},
    {"old xterm SS3 modifiers", {{"\x1bO2P\x1bO5P\x1bO3P"}}, {kShiftF1, kCtrlF1, kAltF1}},
    {"tmux Alt as an ESC prefix", {{"\x1b\x1bOP"}}, {kAltF1}},
    {"rxvt F1", {{"\x1b[11~"}}, {kF1}, kDec},
    {"rxvt Shift+F1", {{"\x1b[23~"}}, {kShiftF1}, kDec},
    {"rxvt Ctrl+F1", {{"\x1b[11^"}}, {kCtrlF1}, kDec},
    {"rxvt Alt+F1", {{"\x1b\x1b[11~"}}, {kAltF1}, kDec},
    {"rxvt Ctrl+Shift+F1", {{"\x1b[23^"}}, {kCtrlF1}, kDec},
    {"Linux console F1 and F5", {{"\x1b[[A\x1b[[E"}}, {kF1, Scan(63)}, kLinux},
    {"Linux console Shift+F1", {{"\x1b[25~"}}, {kShiftF1}, kLinux},

    // Where the families disagree.
    {"ESC [ 23 ~ is F11 on xterm", {{"\x1b[23~"}}, {Scan(133)}, kXterm},
    {"ESC [ 23 ~ is F11 on the Linux console", {{"\x1b[23~"}}, {Scan(133)}, kLinux},
    {"ESC [ 25 ~ is nothing on xterm", {{"\x1b[25~"}}, {}, kXterm},
    {"ESC [ 25 ~ is Shift+F3 on rxvt", {{"\x1b[25~"}}, {Scan(86)}, kDec},
    {"rxvt Shift+F11 and Shift+F12", {{"\x1b[23$\x1b[24$"}}, {Scan(135), Scan(136)}, kDec},

    // Other keys without a code.
    {"F-keys in the ESC [ n ~ form",
     {{"\x1b[12~\x1b[21~\x1b[24~\x1b[15;5~\x1b[24;3~"}},
     {Scan(60), Scan(68), Scan(134), Scan(98), Scan(140)}},
    {"xterm Shift+F4", {{"\x1b[1;2S"}}, {Scan(87)}},
    {"arrows CSI and SS3",
     {{"\x1b[A\x1bOB\x1b[D\x1bOC"}},
     {Scan(72), Scan(80), Scan(75), Scan(77)}},
    {"modified arrows", {{"\x1b[1;5A\x1b[1;3D\x1b[1;2B"}}, {Scan(141), Scan(155), Scan(80)}},
    {"rxvt arrows", {{"\x1bOa\x1b[d"}}, {Scan(141), Scan(75)}, kDec},
    {"Home and End, four ways",
     {{"\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
     {Scan(71), Scan(79), Scan(71), Scan(79), Scan(71), Scan(79)}},
    {"editing keys",
     {{"\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[3;5~\x1b[7$"}},
     {Scan(73), Scan(81), Scan(82), Scan(83), Scan(147), Scan(71)}},
    {"Shift+Tab", {{"\x1b[Z"}}, {Scan(15)}},
    {"keypad in application mode", {{"\x1bOM\x1bOq\x1bOk"}}, {"\r", "1", "+"}},

    // Alt and the escape delay.
    {"Alt+letters either case", {{"\x1bq\x1bM\x1bz"}}, {Scan(16), Scan(50), Scan(44)}},
    {"Alt+digits", {{"\x1b" "1\x1b" "0\x1b!"}}, {Scan(120), Scan(129), Scan(120)}},
    {"Alt+Backspace", {{"\x1b\x7f"}}, {Scan(14)}},
    {"Esc then a letter within the delay is Alt", {{"\x1b", 0}, {"q", 24}}, {Scan(16)}},
    {"Esc then a letter after the delay", {{"\x1b", 0}, {"q", 25}}, {kEsc, "q"}},
    {"Esc and a key with no Alt form", {{"\x1b "}}, {kEsc, " "}},
    {"two lone Escs", {{"\x1b\x1b"}}, {kEsc, kEsc}},
    {"Esc then Alt+Up", {{"\x1b\x1b\x1b[A"}}, {kEsc, Scan(152)}},
    {"Esc then Alt+q", {{"\x1b\x1bq"}}, {kEsc, Scan(16)}},
    {"Esc, then Esc and a key with no Alt form", {{"\x1b\x1b "}}, {kEsc, kEsc, " "}},
    {"Esc then ESC [ alone", {{"\x1b\x1b["}}, {kEsc, Scan(26)}},
    {"ESC [ alone is Alt+[", {{"\x1b["}}, {Scan(26)}},
    {"ESC O alone is Alt+O", {{"\x1bO"}}, {Scan(24)}},
    {"sequence split with a short gap", {{"\x1b[1;", 0}, {"5P", 10}}, {kCtrlF1}},
    {"split right after ESC, short gap", {{"\x1b", 0}, {"OP", 20}}, {kF1}},
    {"split right after ESC, long gap", {{"\x1b", 0}, {"OP", 60}}, {kEsc, "O", "P"}},
    {"an unfinished sequence is dropped, not its successor", {{"\x1b[1;", 0}, {"x", 60}}, {"x"}},

    // Unknown sequences vanish whole.
    {"unknown ~ key", {{"\x1b[99~x"}}, {"x"}},
    {"terminal reports", {{"\x1b[?1;2c\x1b[<0;10;20M\x1b[200~y"}}, {"y"}},
    {"X10 mouse reports with their raw bytes", {{"\x1b[M AB\x1b[Ma\x1b[x"}}, {"x"}},
    {"a mouse report cut short", {{"\x1b[M ", 0}, {"x", 60}}, {"x"}},
    {"unknown SS3", {{"\x1bO5Z\x1bOE"}}, {}},
    {"overlong sequence", {{"\x1b[" + std::string(100, '1') + "Ab"}}, {"b"}},
    {"an overlong sequence cut by a control byte", {{"\x1b[" + std::string(40, '1') + "\x03"}},
     {"\x03"}},
    {"an overlong sequence cut by another", {{"\x1b[" + std::string(40, '1') + "\x1b[A"}},
     {Scan(72)}},
    {"a sequence cut by another", {{"\x1b[1;\x1b[A"}}, {Scan(72)}},
    {"a control byte ends a sequence", {{"\x1b[2\x03"}}, {"\x03"}},

    // Control strings vanish whole: a terminal's colour or status reply.
    {"OSC colour reply ended by ST", {{"\x1b]11;rgb:0000/0000/0000\x1b\\x"}}, {"x"}},
    {"OSC title ended by BEL", {{"\x1b]0;zen kap\x07x"}}, {"x"}},
    {"DCS status reply", {{"\x1bP1$r0m\x1b\\x"}}, {"x"}},
    {"SOS, PM and APC", {{"\x1bXab\x1b\\\x1b^cd\x1b\\\x1b_ef\x07x"}}, {"x"}},
    {"a string split across reads", {{"\x1b]11;rgb:00", 0}, {"00/0000/0000\x1b", 10}, {"\\x", 20}},
     {"x"}},
    {"UTF-8 inside a string", {{"\x1b]2;caf\xc3\xa9\xe2\x9c\x93\x07x"}}, {"x"}},
    {"an escape sequence ends a string and counts", {{"\x1b]0;title\x1b[A"}}, {Scan(72)}},
    {"CAN and SUB cancel a string", {{"\x1bPq#0\x18" "a\x1b]0;t\x1a" "b"}}, {"a", "b"}},
    {"an unfinished string vanishes after the delay", {{"\x1b]11;rgb", 0}, {"x", 60}}, {"x"}},
    {"the introducers alone are Alt keys", {{"\x1b]", 0}, {"\x1bP", 60}, {"\x1b_", 120}},
     {Scan(27), Scan(25), Scan(130)}},
    {"8-bit strings outside UTF-8", {{"\x9d" "11;rgb:0/0/0\x9c" "a\x90" "1$r0m\x9c" "b"}}, {"a", "b"},
     kXterm, false},
    {"0x9C is no ST in UTF-8", {{"\x1b]2;\xc5\x9c\x07x"}}, {"x"}},

    // Mouse reports in the UTF-8 coordinate mode: three characters.
    {"UTF-8 mouse report", {{"\x1b[M \xc4\x80\xc3\xa9x"}}, {"x"}},
    {"UTF-8 mouse report, button too", {{"\x1b[M\xc2\xa0!\xdf\xbfx"}}, {"x"}},
    {"UTF-8 mouse report at the end of input", {{"\x1b[M !\xc3\xa9"}}, {}},
    {"raw high coordinates without continuation", {{"\x1b[M \xe0!x"}}, {"x"}},
    {"raw high last coordinate before a key", {{"\x1b[M !\xe0x"}}, {"x"}},

    // UTF-8.
    {"non-ASCII letters", {{"\xc3\xa9\xc3\x9c\xc3\xb1"}}, {"\x82", "\x9a", "\xa4"}},
    {"box glyph", {{"\xe2\x96\x88"}}, {"\xdb"}},
    {"outside code page 437", {{"\xe2\x82\xac\xf0\x9f\x98\x80z"}}, {"z"}},
    {"glyphs of control codes are not keys", {{"\xe2\x99\xaa\xe2\x86\x90\xe2\x8c\x82"}}, {}},
    {"invalid UTF-8", {{"\xc3(\xff\xc0\xaf\xed\xa0\x80\x80!"}}, {"(", "!"}},
    {"character split across reads", {{"\xc3", 0}, {"\xa9", 5}}, {"\x82"}},
    {"ISO 8859-1 outside UTF-8", {{"\xe9\x9b" "A"}}, {"\x82", Scan(72)}, kXterm, false},
};

TEST(KeyDecoder, Table) {
  for (const KeyCase& c : kCases) {
    // A new decoder for each row, so that bytes held or a string left open by one cannot change
    // the next.
    KeyDecoder decoder(c.family, c.utf8);
    // Both sides are compared as key names, so a failure prints readable keys instead of control
    // bytes.
    EXPECT_EQ(KeyNames(Decode(decoder, c.input)), KeyNames(c.keys)) << c.name;
  }
}

// Follows one unfinished sequence with the default delay of 25 ms. The first two bytes at 1000
// make it due at 1025; the third at 1020 moves that to 1045, so 15 ms are left at 1030 and none at
// 1045.
TEST(KeyDecoder, EscapeDelayCountsFromTheLastByte) {
  KeyDecoder decoder;
  std::vector<Text> keys;
  // -1 means that nothing is held, so a caller has no deadline to wait for; 0 means that the
  // deadline has come.
  EXPECT_EQ(decoder.MsToExpiry(0), -1);
  decoder.Feed("\x1b[", 1000, keys);
  EXPECT_EQ(decoder.MsToExpiry(1000), kEscDelayMs);
  EXPECT_EQ(decoder.MsToExpiry(1010), kEscDelayMs - 10);
  decoder.Feed("1", 1020, keys);
  EXPECT_EQ(decoder.MsToExpiry(1030), kEscDelayMs - 10);
  decoder.Expire(1044, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.MsToExpiry(1045), 0);
  // Plain subtraction would give 1045 - 999 = 46 ms; the answer never exceeds the delay itself.
  EXPECT_EQ(decoder.MsToExpiry(999), kEscDelayMs);  // a clock going back waits
  decoder.Expire(1045, keys);
  // ESC [ 1 is the start of a sequence and no key by itself, so it is dropped without a trace. ESC
  // [ alone would have come out as Alt+[.
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.MsToExpiry(1045), -1);
}

// A slow link's split F1 is still F1 with a longer delay set; a lone Esc
// is still Esc, later.
TEST(KeyDecoder, EscapeDelaySet) {
  KeyDecoder decoder;
  // With 300 ms the Esc at 1000 is held until 1300, so the OP at 1030 still completes F1. Under
  // the default delay the Expire at 1030 would already have given Esc, and O and P would follow as
  // letters.
  decoder.SetEscDelay(300);
  std::vector<Text> keys;
  decoder.Feed("\x1b", 1000, keys);
  decoder.Expire(1030, keys);
  decoder.Feed("OP", 1030, keys);
  EXPECT_EQ(KeyNames(keys), KeyNames({kF1}));
  keys.clear();
  // The same delay for a lone Esc: due at 2300, so 200 ms are left at 2100 and it is still held at
  // 2299.
  decoder.Feed("\x1b", 2000, keys);
  EXPECT_EQ(decoder.MsToExpiry(2100), 200);
  decoder.Expire(2299, keys);
  EXPECT_TRUE(keys.empty());
  decoder.Expire(2300, keys);
  EXPECT_EQ(KeyNames(keys), KeyNames({"\x1b"}));
}

// ESCDELAY as ncurses takes it: milliseconds, a whole number.
TEST(KeyDecoder, EscapeDelayFromTheEnvironment) {
  // Only a string made up of digits alone, from 0 to 10000, is taken. Anything else gives the
  // default: unset, empty, a sign, a leading space, a unit, a hex prefix, or a number too large,
  // even one that would not fit in an int.
  const std::pair<const char*, int> cases[] = {
      {nullptr, kEscDelayMs}, {"", kEscDelayMs},   {"0", 0},           {"300", 300},
      {"10000", 10000},       {"10001", kEscDelayMs}, {"99999999999999", kEscDelayMs},
      {"-5", kEscDelayMs},    {"300ms", kEscDelayMs}, {" 300", kEscDelayMs}, {"0x10", kEscDelayMs}};
  // The unset case is a null pointer, which must not be streamed as a string.
  for (const auto& [value, ms] : cases) EXPECT_EQ(EscDelayFrom(value), ms) << (value ? value : "unset");
}

// Terminfo strings join the table, unless they would break a plain key or
// the family has settled the sequence.
TEST(KeyDecoder, TerminfoKeys) {
  // One terminfo entry offered to a decoder: taken is what AddTerminfoKey must return, and keys is
  // what typed must give afterwards, whether the entry was taken or not.
  struct Merge {
    TermFamily family;
    const char* cap;
    std::string value;
    bool taken;
    std::string typed;
    std::vector<Text> keys;
  } merges[] = {
      {kXterm, "kcuu1", "\x1b" "A", true, "\x1b" "A", {Scan(72)}},  // a VT52: not Alt+A
      {kXterm, "kf5", "\x1b[99~", true, "\x1b[99~", {Scan(63)}},
      {kXterm, "kf13", "\x1b[98~", true, "\x1b[98~", {kShiftF1}},
      {kXterm, "kf49", "\x1b[97~", true, "\x1b[97~", {kAltF1}},
      {kXterm, "kUP5", "\x1b[96~", true, "\x1b[96~", {Scan(141)}},
      {kXterm, "kcub1", "\b", false, "\b", {"\b"}},
      {kXterm, "kf1", "\x1b[1;", false, "", {}},
      {kXterm, "kf2", "\x1b[23~", false, "\x1b[23~", {Scan(133)}},
      {kDec, "kf11", "\x1b[23~", false, "\x1b[23~", {kShiftF1}},
      {kDec, "kf13", "\x1b[25~", false, "\x1b[25~", {Scan(86)}},  // DEC F13, not Shift+F1
      {kXterm, "kfoo", "\x1b[95~", false, "\x1b[95~", {}},
  };
  // Function keys are numbered in groups of twelve for each modifier: kf13 is 12 + 1, Shift+F1,
  // and kf49 is 48 + 1, Alt+F1. The refusals each have their own reason: a backspace is a plain
  // key, ESC [ 1 ; is only the beginning of longer sequences, ESC [ 23 ~ already has a meaning in
  // either family, and kfoo names no key.
  for (const Merge& m : merges) {
    // The entries join the table of this decoder, so each case starts with a new one.
    KeyDecoder decoder(m.family);
    EXPECT_EQ(decoder.AddTerminfoKey(m.cap, m.value), m.taken) << m.cap;
    // For a refused entry this shows that the old meaning is untouched: ESC [ 23 ~ is still F11 on
    // xterm after kf2 has claimed it.
    EXPECT_EQ(KeyNames(Decode(decoder, {{m.typed}})), KeyNames(m.keys)) << m.cap;
  }
  std::vector<std::string> names;
  // Each name is copied into a string, so the list does not depend on how long the pointers stay
  // valid.
  ForEachTerminfoKeyName([&](const char* cap) { names.emplace_back(cap); });
  // A sample from each kind of name: function keys, plain arrows, back tab and modified keys. It
  // does not check the full list, so a name added there needs its own entry here to be covered.
  for (const char* cap : {"kf1", "kf12", "kf63", "kcuu1", "kcbt", "kLFT", "kDN5", "kNXT3"})
    EXPECT_NE(std::find(names.begin(), names.end(), cap), names.end()) << cap;
}

TEST(KeyDecoder, FamilyOfTerminal) {
  // A known name outweighs what kf1 holds: vt220 is DEC although its F1 is the xterm one, and
  // putty is DEC with no F1 at all. For an unknown name the F1 string decides, and with neither to
  // go by the answer is xterm.
  struct {
    const char* term;
    const char* kf1;
    TermFamily family;
  } cases[] = {
      {"xterm-256color", "\x1bOP", kXterm}, {"tmux-256color", "\x1bOP", kXterm},
      {"screen", "\x1bOP", kXterm},         {"rxvt-unicode-256color", "\x1b[11~", kDec},
      {"vt220", "\x1bOP", kDec},            {"putty", "", kDec},
      {"linux", "\x1b[[A", kLinux},         {"someterm", "\x1b[11~", kDec},
      {"otherterm", "\x1b[[A", kLinux},     {"", "", kXterm},
  };
  for (const auto& c : cases) EXPECT_EQ(TermFamilyOf(c.term, c.kf1), c.family) << c.term;
}

// Whatever a complete CSI sequence is, it gives at most one key, and never a
// character that could enter a guess.
TEST(KeyDecoder, NoSequenceLeaksCharacters) {
  // A fixed seed gives the same sequences on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string params = "0123456789;";
  for (const TermFamily family : {kXterm, kDec, kLinux}) {
    // One decoder serves all the sequences of a family, so anything left over from one would show
    // up in the next.
    KeyDecoder decoder(family);
    for (int i = 0; i < 20000; ++i) {
      std::string seq = "\x1b[";
      const int n = static_cast<int>(random() % 7);
      for (int k = 0; k < n; ++k) seq += params[random() % params.size()];
      // The offset is 0 to 62, so the last byte lies between 0x40 and 0x7E, the range that ends a
      // CSI sequence. 0x7F is left out because it is a key of its own, Backspace.
      char last = static_cast<char>(0x40 + random() % 0x3F);
      // ESC [ [ starts a Linux console key; ESC [ M a mouse report.
      if (n == 0 && (last == '[' || last == 'M')) last = '~';
      seq += last;
      std::vector<Text> keys;
      decoder.Feed(seq, i * 100, keys);
      ASSERT_LE(keys.size(), 1u) << ::testing::PrintToString(seq);
      if (!keys.empty()) {
        // Keys without a character are two bytes long, while a one-byte text would be a character
        // and could be taken as typed input.
        ASSERT_EQ(keys[0].size(), 2u) << ::testing::PrintToString(seq);
      }
      // Expire is not called in this loop, so the last byte itself must have completed the
      // sequence; a decoder still waiting would report a deadline here.
      ASSERT_EQ(decoder.MsToExpiry(i * 100), -1) << ::testing::PrintToString(seq);
    }
  }
}

// Whatever a control string holds and however it ends, it gives no key and
// leaves the decoder ready for the next.
TEST(KeyDecoder, NoStringLeaksCharacters) {
  std::mt19937 random(11);
  // The bytes that open a control string after ESC: OSC, DCS, SOS, PM and APC, in this order.
  const std::string intros = "]PX^_";
  // BEL and ST end a string, CAN and SUB cancel it; none of the four may come out as a key.
  const std::string ends[] = {"\x07", "\x1b\\", "\x18", "\x1a"};
  for (const bool utf8 : {true, false}) {
    KeyDecoder decoder(kXterm, utf8);
    for (int i = 0; i < 20000; ++i) {
      std::string seq = "\x1b";
      seq += intros[random() % intros.size()];
      const int n = 1 + static_cast<int>(random() % 40);
      for (int k = 0; k < n; ++k) {
        // Anything but the bytes that end or cancel a string, or start an
        // escape in it.
        uint8_t b;
        // Draws again until the byte is harmless. 0x9C is excluded only outside UTF-8, where it
        // ends a string by itself; in UTF-8 it may be part of a character and has to be swallowed
        // like the others. Letting an ending byte through would turn the rest of the string into
        // keys and fail the test wrongly.
        do {
          b = static_cast<uint8_t>(random() % 256);
        } while (b == 0x07 || b == 0x18 || b == 0x1a || b == 0x1b || (!utf8 && b == 0x9c));
        seq += static_cast<char>(b);
      }
      seq += ends[random() % 4];
      std::vector<Text> keys;
      decoder.Feed(seq, i * 100, keys);
      // Stricter than for CSI sequences, which may give one key: a string must give none, even
      // when its bytes are not valid UTF-8.
      ASSERT_TRUE(keys.empty()) << ::testing::PrintToString(seq) << " gave " << KeyNames(keys);
      ASSERT_EQ(decoder.MsToExpiry(i * 100), -1) << ::testing::PrintToString(seq);
    }
  }
}

}  // namespace
