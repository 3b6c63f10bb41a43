/*
 * Turns one keydown into a key text for the console and decides whether the page holds back the
 * browser's own action. TranslateBrowserKey sorts out Meta and bare modifiers first, then tries
 * the name table, then a single character; NamedKeyOf and CharacterKeyOf apply the modifiers held.
 * Nothing is kept between calls. A default BrowserKey means no press at all, unlike a press with
 * an empty text.
 */
#include "display/console/browser/browser_keys.h"

#include "display/console/cp437.h"
#include "display/console/pc_keys.h"
#include "text/text.h"

namespace {

struct NamedKey {
  std::string_view name;
  uint16_t key;  // a pc::Key, or a byte for the keys that have a code
};

constexpr NamedKey kNamedKeys[] = {
    {"F1", pc::kF1},           {"F2", pc::kF2},
    {"F3", pc::kF3},           {"F4", pc::kF4},
    {"F5", pc::kF5},           {"F6", pc::kF6},
    {"F7", pc::kF7},           {"F8", pc::kF8},
    {"F9", pc::kF9},           {"F10", pc::kF10},
    {"F11", pc::kF11},         {"F12", pc::kF12},
    {"ArrowUp", pc::kUp},      {"ArrowDown", pc::kDown},
    {"ArrowLeft", pc::kLeft},  {"ArrowRight", pc::kRight},
    {"Home", pc::kHome},       {"End", pc::kEnd},
    {"PageUp", pc::kPgUp},     {"PageDown", pc::kPgDn},
    {"Insert", pc::kIns},      {"Delete", pc::kDel},
    {"Enter", '\r'},           {"Backspace", '\b'},
    {"Escape", 0x1B},          {"Tab", '\t'},
};

bool IsModifierAlone(std::string_view key) {
  return key == "Shift" || key == "Control" || key == "Alt" || key == "AltGraph";
}

// The one character a key value holds, or 0 for a name or a bad sequence.
char32_t SingleCharacter(std::string_view s) {
  if (s.empty()) return 0;
  size_t i = 0;
  const char32_t c = NextUtf8(s, i);
  // A name outside the table, such as "Dead", leaves i short of the end after its D and gives 0,
  // so it is not taken for a letter.
  return i == s.size() && c != 0xFFFD ? c : 0;
}

bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

BrowserKey Key(Text text, bool claimed) { return BrowserKey{true, std::move(text), claimed}; }

// A key the browser keeps its action for; none for an empty text.
BrowserKey Unclaimed(Text text) { return text.empty() ? BrowserKey{} : Key(std::move(text), false); }

BrowserKey NamedKeyOf(uint16_t key, const pc::Modifiers& held) {
  // Needs kF1 to be the lowest pc::Key in the table and above the byte codes, since this
  // comparison alone tells the two kinds apart.
  if (key >= pc::kF1) return Key(pc::KeyText(static_cast<pc::Key>(key), held.Bits()), key == pc::kF1);
  if (key == '\t') return Key(pc::TabKey(held), false);
  if (held.Alt(key)) return Unclaimed(pc::AltKey(pc::AltScan(static_cast<uint8_t>(key))));
  // Ctrl turns Enter into LF and Backspace into DEL, as on the PC.
  if (held.ctrl && key == '\r') return Key("\n", false);
  if (held.ctrl && key == '\b') return Key("\x7f", false);
  return Key(Text(1, static_cast<char>(key)), true);
}

BrowserKey CharacterKeyOf(char32_t c, const pc::Modifiers& held) {
  // AltScan takes one byte, so a character past ASCII gives 0 instead of being cut down to another
  // key: U+0161 would become 0x61, 'a'.
  if (held.Alt(c)) return Unclaimed(pc::AltKey(c < 0x80 ? pc::AltScan(static_cast<uint8_t>(c)) : 0));
  if (held.ctrl && !held.AltGr(c)) {
    if (!IsLetter(c)) return {};
    // The low five bits drop the case: 'c' (0x63) and 'C' (0x43) both give 3, the one control code
    // claimed here.
    const char code = static_cast<char>(c & 0x1F);
    return Key(Text(1, code), code == 3);
  }
  const int byte = Cp437FromUnicode(c);
  if (byte < 0x20 || byte == 0x7F) return {};
  return Key(Text(1, static_cast<char>(byte)), IsLetter(c) || c == ' ');
}

}  // namespace

BrowserKey TranslateBrowserKey(const BrowserKeyEvent& event) {
  if (event.meta) return {};
  if (IsModifierAlone(event.key)) return BrowserKey{true, {}, false};
  const pc::Modifiers held{event.shift, event.ctrl, event.alt};
  for (const NamedKey& named : kNamedKeys)
    if (event.key == named.name) return NamedKeyOf(named.key, held);
  if (const char32_t c = SingleCharacter(event.key)) return CharacterKeyOf(c, held);
  return {};
}
