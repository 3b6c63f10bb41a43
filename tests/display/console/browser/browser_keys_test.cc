// A browser's keydown as a table: the DOM's key and modifiers in, the key
// text and whether the page keeps the browser's own action from it out.
#include "display/console/browser/browser_keys.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace {

constexpr unsigned kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8;

BrowserKeyEvent Down(std::string_view key, unsigned mods = kNone) {
  return BrowserKeyEvent{key, (mods & kShift) != 0, (mods & kCtrl) != 0, (mods & kAlt) != 0,
                         (mods & kMeta) != 0};
}

constexpr bool kClaimed = true, kBrowsers = false;

struct KeyCase {
  const char* name;
  BrowserKeyEvent event;
  std::vector<Text> keys;  // none, or the one key text of the press
  bool claimed;
};

const KeyCase kCases[] = {
    // Letters by the key they give, whatever Shift says.
    {"a", Down("a"), {"a"}, kClaimed},
    {"Shift+a", Down("A", kShift), {"A"}, kClaimed},
    {"a with Caps Lock", Down("A"), {"A"}, kClaimed},
    {"Shift+a with Caps Lock", Down("a", kShift), {"a"}, kClaimed},
    {"y", Down("y"), {"y"}, kClaimed},
    {"Ctrl+C", Down("c", kCtrl), {"\x03"}, kClaimed},
    {"Ctrl+Shift+C", Down("C", kCtrl | kShift), {"\x03"}, kClaimed},
    {"Ctrl+R stays the browser's", Down("r", kCtrl), {"\x12"}, kBrowsers},
    {"Ctrl+1 has no code", Down("1", kCtrl), {}, kBrowsers},
    {"Alt+a", Down("a", kAlt), {Scan(30)}, kBrowsers},
    {"Alt+1", Down("1", kAlt), {Scan(120)}, kBrowsers},
    {"Alt+é has no PC key", Down("é", kAlt), {}, kBrowsers},
    {"AltGr+q on Windows is Ctrl+Alt with @", Down("@", kCtrl | kAlt), {"@"}, kBrowsers},
    {"AltGr+q elsewhere is @ alone", Down("@"), {"@"}, kBrowsers},

    // Other characters: their code page 437 byte, left to the browser too.
    {"space, which would scroll the page", Down(" "), {" "}, kClaimed},
    {"digit", Down("7"), {"7"}, kBrowsers},
    {"slash", Down("/"), {"/"}, kBrowsers},
    {"é", Down("é"), {"\x82"}, kBrowsers},
    {"£", Down("£", kShift), {"\x9c"}, kBrowsers},
    {"no-break space", Down("\u00A0"), {"\xff"}, kBrowsers},
    {"a character outside code page 437", Down("ő"), {}, kBrowsers},
    {"the glyph of a control code", Down("♪"), {}, kBrowsers},
    {"the glyph of DEL", Down("⌂"), {}, kBrowsers},
    {"a character past the BMP", Down("😀"), {}, kBrowsers},
    {"a broken UTF-8 sequence", Down("\xc3"), {}, kBrowsers},
    {"two characters (a dead key's result)", Down("^e"), {}, kBrowsers},

    // Editing keys of guess entry.
    {"Enter", Down("Enter"), {"\r"}, kClaimed},
    {"Shift+Enter", Down("Enter", kShift), {"\r"}, kClaimed},
    {"Ctrl+Enter is LF", Down("Enter", kCtrl), {"\n"}, kBrowsers},
    {"Alt+Enter", Down("Enter", kAlt), {Scan(28)}, kBrowsers},
    {"Backspace", Down("Backspace"), {"\b"}, kClaimed},
    {"Ctrl+Backspace is DEL", Down("Backspace", kCtrl), {"\x7f"}, kBrowsers},
    {"Esc", Down("Escape"), {"\x1b"}, kClaimed},
    {"Alt+Esc, no PC key", Down("Escape", kAlt), {}, kBrowsers},
    {"Tab stays the browser's", Down("Tab"), {"\t"}, kBrowsers},
    {"Shift+Tab", Down("Tab", kShift), {Scan(15)}, kBrowsers},
    {"Ctrl+Shift+Tab is a tab, as on Windows", Down("Tab", kCtrl | kShift), {"\t"}, kBrowsers},
    {"Alt+Shift+Tab is Alt+Tab", Down("Tab", kShift | kAlt), {Scan(165)}, kBrowsers},

    // F1 in its four forms is the help key; two modifiers: Alt wins, then
    // Ctrl. The other function keys stay the browser's.
    {"F1", Down("F1"), {Scan(59)}, kClaimed},
    {"Shift+F1", Down("F1", kShift), {Scan(84)}, kClaimed},
    {"Ctrl+F1", Down("F1", kCtrl), {Scan(94)}, kClaimed},
    {"Alt+F1", Down("F1", kAlt), {Scan(104)}, kClaimed},
    {"Ctrl+Shift+F1", Down("F1", kCtrl | kShift), {Scan(94)}, kClaimed},
    {"Ctrl+Alt+F1", Down("F1", kCtrl | kAlt), {Scan(104)}, kClaimed},
    {"F5", Down("F5"), {Scan(63)}, kBrowsers},
    {"Shift+F10", Down("F10", kShift), {Scan(93)}, kBrowsers},
    {"F12", Down("F12"), {Scan(134)}, kBrowsers},

    // Cursor and editing keys.
    {"Up", Down("ArrowUp"), {Scan(72)}, kBrowsers},
    {"Ctrl+Left", Down("ArrowLeft", kCtrl), {Scan(115)}, kBrowsers},
    {"Page Down", Down("PageDown"), {Scan(81)}, kBrowsers},
    {"Delete", Down("Delete"), {Scan(83)}, kBrowsers},

    // With Meta held, the key is the browser's alone.
    {"Meta+r", Down("r", kMeta), {}, kBrowsers},
    {"Meta+F1", Down("F1", kMeta), {}, kBrowsers},

    // Keys of no use at all.
    {"Caps Lock", Down("CapsLock"), {}, kBrowsers},
    {"Meta alone", Down("Meta", kMeta), {}, kBrowsers},
    {"an unidentified key", Down("Unidentified"), {}, kBrowsers},
    {"a dead key", Down("Dead"), {}, kBrowsers},
    {"an empty key value", Down(""), {}, kBrowsers},
};

TEST(BrowserKeys, KeydownsBecomeTheKeysOfPollKey) {
  for (const KeyCase& c : kCases) {
    const BrowserKey got = TranslateBrowserKey(c.event);
    std::vector<Text> keys;
    if (got.press) keys.push_back(got.key);
    EXPECT_EQ(KeyNames(keys), KeyNames(c.keys)) << c.name;
    EXPECT_EQ(got.claimed, c.claimed) << c.name;
  }
}

// The help key trap tells F1 by its text alone.
TEST(BrowserKeys, EveryFormOfF1IsAHelpKey) {
  for (const unsigned mods : {kNone, kShift, kCtrl, kAlt, kCtrl | kAlt, kShift | kAlt}) {
    const BrowserKey got = TranslateBrowserKey(Down("F1", mods));
    EXPECT_TRUE(got.press && IsHelpKey(got.key)) << mods;
  }
}

TEST(BrowserKeys, ShiftCtrlAndAltAloneArePressesWithoutAKey) {
    const std::pair<const char*, unsigned> presses[] = {
      {"Shift", kShift}, {"Control", kCtrl}, {"Alt", kAlt}, {"AltGraph", kNone}, {"Shift", kShift | kCtrl}};
  for (const auto& [key, mods] : presses) {
    const BrowserKey got = TranslateBrowserKey(Down(key, mods));
    EXPECT_TRUE(got.press) << key;
    EXPECT_TRUE(got.key.empty()) << key;
    EXPECT_FALSE(got.claimed) << key;
  }
}

}  // namespace
