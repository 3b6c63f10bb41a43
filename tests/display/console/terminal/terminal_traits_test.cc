// The terminal types every Debian system has, as terminfo describes them,
// and what the decoder makes of their own key strings.
#include <gtest/gtest.h>

#include <string>

#include "display/console/terminal/terminfo.h"
#include "support/screen_text.h"

namespace {

std::string Cap(const TerminalTraits& traits, const std::string& name) {
  for (const auto& [cap, value] : traits.keys)
    if (cap == name) return value;
  return {};
}

std::vector<Text> Decode(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<Text> keys;
  decoder.Feed(bytes, 0, keys);
  decoder.Expire(kEscDelayMs, keys);
  return keys;
}

TEST(TerminalTraits, WhichTypesShowColorText) {
  struct {
    const char* term;
    bool color_text;
    TermFamily family;
    bool dim;  // faint text in colour
  } cases[] = {
      {"xterm", true, TermFamily::kXterm, true},
      {"xterm-256color", true, TermFamily::kXterm, true},
      {"screen", true, TermFamily::kXterm, true},
      {"tmux-256color", true, TermFamily::kXterm, true},
      {"rxvt", true, TermFamily::kDec, false},  // no dim
      {"rxvt-unicode-256color", true, TermFamily::kDec, false},
      {"linux", true, TermFamily::kLinux, false},  // dim, but not with colour
      {"vt220", false, TermFamily::kDec, false},    // no colour
      {"vt100", false, TermFamily::kXterm, false},  // no colour
      {"dumb", false, TermFamily::kXterm, false},   // no cursor addressing
  };
  for (const auto& c : cases) {
    const TerminalTraits traits = ReadTerminalTraits(c.term);
    ASSERT_TRUE(traits.known) << c.term;
    EXPECT_EQ(ShowsColorText(traits), c.color_text) << c.term;
    EXPECT_EQ(traits.family, c.family) << c.term;
    EXPECT_EQ(traits.dim, c.dim) << c.term;
  }
  for (const char* unknown : {"", "no-such-terminal-type"}) {
    EXPECT_FALSE(ReadTerminalTraits(unknown).known) << unknown;
    EXPECT_FALSE(ShowsColorText(ReadTerminalTraits(unknown))) << unknown;
  }
  EXPECT_FALSE(ReadTerminalTraits(nullptr).known);
}

// Each terminal's own strings for F1-F12 and the cursor keys decode to the
// PC keys, but for the sequences its family settles otherwise.
TEST(TerminalTraits, OwnKeyStringsDecode) {
  for (const char* term : {"xterm", "xterm-256color", "screen", "tmux-256color", "rxvt",
                           "rxvt-unicode-256color", "linux", "vt220"}) {
    const TerminalTraits traits = ReadTerminalTraits(term);
    KeyDecoder decoder = MakeKeyDecoder(traits, true);
    const bool dec = traits.family == TermFamily::kDec;
    for (int n = 1; n <= 12; ++n) {
      const std::string value = Cap(traits, "kf" + std::to_string(n));
      if (value.empty()) continue;
      int scan = n <= 10 ? 58 + n : 122 + n;
      if (dec && n >= 11) scan = 84 + n - 11;  // F11, F12 read as Shift+F1, F2
      EXPECT_EQ(Decode(decoder, value), std::vector<Text>{Scan(scan)}) << term << " kf" << n;
    }
    const std::pair<const char*, int> cursor[] = {{"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75},
                                                  {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
                                                  {"kpp", 73},   {"knp", 81},   {"kdch1", 83}};
    for (const auto& [cap, scan] : cursor) {
      const std::string value = Cap(traits, cap);
      if (value.empty()) continue;
      EXPECT_EQ(Decode(decoder, value), std::vector<Text>{Scan(scan)}) << term << " " << cap;
    }
  }
}

TEST(TerminalTraits, XtermModifiedF1AndRestore) {
  const TerminalTraits traits = ReadTerminalTraits("xterm-256color");
  KeyDecoder decoder = MakeKeyDecoder(traits, true);
  EXPECT_EQ(Decode(decoder, Cap(traits, "kf13")), std::vector<Text>{kKeyShiftF1});
  EXPECT_EQ(Decode(decoder, Cap(traits, "kf25")), std::vector<Text>{kKeyCtrlF1});
  EXPECT_EQ(Decode(decoder, Cap(traits, "kf49")), std::vector<Text>{kKeyAltF1});
  EXPECT_NE(traits.restore.find("\x1b[?1049l"), std::string::npos);  // main screen back
  EXPECT_NE(traits.restore.find("\x1b[?25h"), std::string::npos);    // cursor back
}

}  // namespace
