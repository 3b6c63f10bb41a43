// The Windows console's key records as a table: record in, key texts out.
#include "display/console/windows/windows_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_text.h"

namespace {

using namespace winkey;
// kAltGr is right Alt and left Ctrl together, the pair Windows reports for the AltGr key of
// layouts that have one. The table also sends kRightAlt by itself, which has to act as plain Alt:
// with 'a' it gives Scan(30), not the character.
constexpr uint32_t kCtrl = kLeftCtrl, kAlt = kLeftAlt, kAltGr = kRightAlt | kLeftCtrl;

// What the console reports for a key: virtual key, scan code, character,
// modifier state; pressed once unless said.
WindowsKeyRecord Down(uint16_t vk, uint16_t scan, char16_t ch, uint32_t state = 0) {
  // The braces fill WindowsKeyRecord by position: pressed, repeat count, virtual key, scan code,
  // character, state. The virtual key and the scan code are both uint16_t, so swapping them in a
  // call would compile and test another key.
  return WindowsKeyRecord{true, 1, vk, scan, ch, state};
}
// Works on a copy, so a release keeps the code, character and state of its press and differs in
// key_down alone. The released rows thereby show that this flag is enough to give no key, even
// with a character present.
WindowsKeyRecord Up(WindowsKeyRecord r) {
  r.key_down = false;
  return r;
}
// An n of 0 has its own row in the table, where it has to give one key, as a count of 1 does.
WindowsKeyRecord Repeated(WindowsKeyRecord r, uint16_t n) {
  r.repeat = n;
  return r;
}

// keys is the complete result in order, one entry per press: a count of 3 on 'a' needs three "a"
// entries. An empty list is an expectation too, that the record gives no key.
struct RecordCase {
  const char* name;
  WindowsKeyRecord record;
  std::vector<Text> keys;
};

// Scan(n) stands for a key told by a number instead of a character. With Alt alone on a letter the
// character is passed over and the scan code counts: Alt+a carries 'a' but gives 0x1E, which is
// 30. With Ctrl and Alt together a character wins, so '@' on Q gives "@", while the same modifiers
// on 'a' with character 0 give Scan(30) again. A character that code page 437 lacks gives nothing:
// the Euro sign on E does not fall back to scan code 0x12, or 18.
const RecordCase kCases[] = {
    // Letters, as typed and with each modifier.
    {"a", Down('A', 0x1E, u'a'), {"a"}},
    {"Shift+a", Down('A', 0x1E, u'A', kShift), {"A"}},
    {"Ctrl+a", Down('A', 0x1E, 0x01, kCtrl), {"\x01"}},
    {"Alt+a", Down('A', 0x1E, u'a', kAlt), {Scan(30)}},
    {"right Alt+a without Ctrl is Alt", Down('A', 0x1E, u'a', kRightAlt), {Scan(30)}},
    {"Alt+Shift+a", Down('A', 0x1E, u'A', kAlt | kShift), {Scan(30)}},
    {"Ctrl+Alt+a, no character", Down('A', 0x1E, 0, kCtrl | kAlt), {Scan(30)}},
    {"Y and N", Down('Y', 0x15, u'y'), {"y"}},
    {"Ctrl+C", Down('C', 0x2E, 0x03, kCtrl), {"\x03"}},
    {"Ctrl+C with the right Ctrl", Down('C', 0x2E, 0x03, kRightCtrl), {"\x03"}},
    {"Ctrl+2 is NUL", Down('2', 0x03, 0, kCtrl), {Scan(3)}},
    {"Alt+1", Down('1', 0x02, u'1', kAlt), {Scan(120)}},
    {"Alt with a letter of another layout, by its scan code", Down(0xDE, 0x28, u'ä', kAlt),
     {Scan(40)}},

    // Editing keys of guess entry.
    {"Enter", Down(kReturn, 0x1C, u'\r'), {"\r"}},
    {"keypad Enter", Down(kReturn, 0x1C, u'\r', kEnhanced), {"\r"}},
    {"Shift+Enter", Down(kReturn, 0x1C, u'\r', kShift), {"\r"}},
    {"Ctrl+Enter is LF", Down(kReturn, 0x1C, u'\n', kCtrl), {"\n"}},
    {"Alt+Enter", Down(kReturn, 0x1C, u'\r', kAlt), {Scan(28)}},
    {"Backspace", Down(kBack, 0x0E, u'\b'), {"\b"}},
    {"Shift+Backspace", Down(kBack, 0x0E, u'\b', kShift), {"\b"}},
    {"Ctrl+Backspace is DEL", Down(kBack, 0x0E, 0x7F, kCtrl), {"\x7f"}},
    {"Alt+Backspace", Down(kBack, 0x0E, u'\b', kAlt), {Scan(14)}},
    {"Esc", Down(kEscape, 0x01, 0x1B), {"\x1b"}},
    {"Shift+Esc", Down(kEscape, 0x01, 0x1B, kShift), {"\x1b"}},
    // Wine's console sends Esc without its character.
    {"Esc without a character", Down(kEscape, 0x01, 0), {"\x1b"}},
    {"Enter without a character", Down(kReturn, 0x1C, 0), {"\r"}},
    {"Alt+Esc without a character, no PC key", Down(kEscape, 0x01, 0, kAlt), {}},
    {"Tab", Down(kTab, 0x0F, u'\t'), {"\t"}},
    {"Shift+Tab", Down(kTab, 0x0F, u'\t', kShift), {Scan(15)}},
    {"Ctrl+Shift+Tab is a tab, as in a browser", Down(kTab, 0x0F, u'\t', kCtrl | kShift), {"\t"}},
    {"Alt+Shift+Tab is Alt+Tab", Down(kTab, 0x0F, u'\t', kShift | kAlt), {Scan(165)}},
    {"Space", Down(kSpace, 0x39, u' '), {" "}},

    // F1 and its three forms; two modifiers: Alt wins, then Ctrl.
    {"F1", Down(kF1, 0x3B, 0), {Scan(59)}},
    {"Shift+F1", Down(kF1, 0x3B, 0, kShift), {Scan(84)}},
    {"Ctrl+F1", Down(kF1, 0x3B, 0, kCtrl), {Scan(94)}},
    {"right Ctrl+F1", Down(kF1, 0x3B, 0, kRightCtrl), {Scan(94)}},
    {"Alt+F1", Down(kF1, 0x3B, 0, kAlt), {Scan(104)}},
    {"Ctrl+Shift+F1", Down(kF1, 0x3B, 0, kCtrl | kShift), {Scan(94)}},
    {"Ctrl+Alt+F1", Down(kF1, 0x3B, 0, kCtrl | kAlt), {Scan(104)}},
    {"AltGr+F1", Down(kF1, 0x3B, 0, kAltGr), {Scan(104)}},
    {"F1 with Num Lock and Caps Lock on", Down(kF1, 0x3B, 0, 0x20 | 0x80), {Scan(59)}},
    {"F2", Down(kF1 + 1, 0x3C, 0), {Scan(60)}},
    {"Shift+F10", Down(kF1 + 9, 0x44, 0, kShift), {Scan(93)}},
    {"F11", Down(kF1 + 10, 0x57, 0), {Scan(133)}},
    {"Alt+F12", Down(kF12, 0x58, 0, kAlt), {Scan(140)}},

    // Cursor and editing keys, grey or on the keypad with Num Lock off.
    {"Up", Down(kUp, 0x48, 0, kEnhanced), {Scan(72)}},
    {"keypad 8, Num Lock off", Down(kUp, 0x48, 0), {Scan(72)}},
    {"Shift+Up", Down(kUp, 0x48, 0, kEnhanced | kShift), {Scan(72)}},
    {"Ctrl+Up", Down(kUp, 0x48, 0, kEnhanced | kCtrl), {Scan(141)}},
    {"Alt+Left", Down(kLeft, 0x4B, 0, kEnhanced | kAlt), {Scan(155)}},
    {"Home", Down(kHome, 0x47, 0, kEnhanced), {Scan(71)}},
    {"Page Down", Down(kNext, 0x51, 0, kEnhanced), {Scan(81)}},
    {"Delete", Down(kDelete, 0x53, 0, kEnhanced), {Scan(83)}},
    {"Delete that carries DEL", Down(kDelete, 0x53, 0x7F, kEnhanced), {Scan(83)}},
    {"Insert", Down(kInsert, 0x52, 0, kEnhanced), {Scan(82)}},
    {"keypad 8, Num Lock on", Down(0x68, 0x48, u'8', 0x20), {"8"}},

    // Key-up records are no keys.
    {"a released", Up(Down('A', 0x1E, u'a')), {}},
    {"F1 released", Up(Down(kF1, 0x3B, 0)), {}},
    {"Enter released", Up(Down(kReturn, 0x1C, u'\r')), {}},
    {"Alt released", Up(Down(kMenuKey, 0x38, 0)), {}},

    // Modifiers alone are no keys, whatever else is held.
    {"Shift", Down(kShiftKey, 0x2A, 0, kShift), {}},
    {"Ctrl", Down(kControlKey, 0x1D, 0, kCtrl), {}},
    {"Alt", Down(kMenuKey, 0x38, 0, kAlt), {}},
    {"Shift with Alt held", Down(kShiftKey, 0x2A, 0, kAlt | kShift), {}},
    {"Ctrl with Alt held", Down(kControlKey, 0x1D, 0, kAlt | kCtrl), {}},
    {"AltGr alone", Down(kMenuKey, 0x38, 0, kAltGr | kEnhanced), {}},
    {"left Windows key", Down(kLeftWin, 0x5B, 0, kEnhanced), {}},
    {"Caps Lock", Down(kCapital, 0x3A, 0), {}},
    {"Num Lock", Down(kNumLock, 0x45, 0), {}},
    {"a key without a code or a scan code of the PC", Down(0x5D, 0x5D, 0, kEnhanced), {}},

    // AltGr characters of a German layout are characters.
    {"AltGr+Q is @", Down('Q', 0x10, u'@', kAltGr), {"@"}},
    {"AltGr+7 is {", Down('7', 0x08, u'{', kAltGr), {"{"}},
    {"AltGr+E is a Euro sign, not in code page 437", Down('E', 0x12, u'€', kAltGr), {}},
    {"Ctrl+Alt+Q as AltGr", Down('Q', 0x10, u'@', kCtrl | kAlt), {"@"}},

    // Characters past ASCII: their code page 437 byte, where it is no
    // control code's glyph.
    {"é", Down(0xBA, 0x1A, u'é'), {"\x82"}},
    {"£", Down('3', 0x04, u'£', kShift), {"\x9c"}},
    {"a character outside code page 437", Down(0xBA, 0x1A, u'ő'), {}},
    {"the glyph of Enter does not act as Enter", Down(0xE7, 0, u'♪'), {}},
    {"half of a surrogate pair", Down(0xE7, 0, 0xD83D), {}},

    // An auto-repeating key is a press per repeat.
    {"a repeated three times", Repeated(Down('A', 0x1E, u'a'), 3), {"a", "a", "a"}},
    {"F1 repeated twice", Repeated(Down(kF1, 0x3B, 0), 2), {Scan(59), Scan(59)}},
    {"a repeat count of 0 is one press", Repeated(Down('A', 0x1E, u'a'), 0), {"a"}},
};

// One loop takes the whole table, and EXPECT_EQ lets it go on after a mismatch, so a single run
// names each row that fails.
TEST(WindowsKeys, RecordsBecomeTheKeysOfPollKey) {
  for (const RecordCase& c : kCases) {
    std::vector<Text> keys;
    TranslateWindowsKey(c.record, keys);
    EXPECT_EQ(KeyNames(keys), KeyNames(c.keys)) << c.name;
  }
}

// The help key trap tells F1 by its text alone, so each form of F1 must
// give the very text the terminal's decoder gives.
TEST(WindowsKeys, EveryFormOfF1IsAHelpKey) {
  // Zero is written 0u because the braced list needs one element type and the modifier constants
  // are uint32_t. By the table, 0 gives Scan(59), kShift 84, either Ctrl 94, and kAltGr the Alt
  // form 104; IsHelpKey has to accept all four.
  for (const uint32_t state : {0u, kShift, kCtrl, kAlt, kRightCtrl, kRightAlt, kAltGr}) {
    std::vector<Text> keys;
    TranslateWindowsKey(Down(kF1, 0x3B, 0, state), keys);
    // ASSERT, not EXPECT: keys[0] is read next and does not exist when the list is empty. A second
    // key would be an error as well, since F1 is pressed once here.
    ASSERT_EQ(keys.size(), 1u) << state;
    EXPECT_TRUE(IsHelpKey(keys[0])) << state;
  }
}

// The counterpart of the table's modifier rows: those records give no key, and
// IsShiftCtrlOrAltPress is what still reports the press. Giving no key is not enough for it, as
// Caps Lock, the left Windows key and a released Shift do the same and must be false.
TEST(WindowsKeys, ShiftCtrlAndAltAloneArePressesWithoutAKey) {
  const struct {
    const char* name;
    WindowsKeyRecord record;
    bool press;
  } cases[] = {
      {"Shift", Down(kShiftKey, 0x2A, 0, kShift), true},
      {"right Shift by its own code", Down(kLeftShift + 1, 0x36, 0, kShift), true},
      {"Ctrl", Down(kControlKey, 0x1D, 0, kCtrl), true},
      {"Alt", Down(kMenuKey, 0x38, 0, kAlt), true},
      {"AltGr", Down(kMenuKey, 0x38, 0, kAltGr | kEnhanced), true},
      {"Shift released", Up(Down(kShiftKey, 0x2A, 0)), false},
      {"Caps Lock", Down(kCapital, 0x3A, 0), false},
      {"left Windows key", Down(kLeftWin, 0x5B, 0, kEnhanced), false},
      {"a", Down('A', 0x1E, u'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsShiftCtrlOrAltPress(c.record), c.press) << c.name;
}

}  // namespace
