// The PC keyboard's keys without a code, as PollKey hands them out: code 0
// and the scan code the PC gives for the key with its modifiers. Every
// device translates into these, so the help key trap and guess entry see
// the same keys from a terminal, the Windows console and a browser.
#pragma once

#include <cstdint>

#include "display/console/console.h"

namespace pc {

inline constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;

// Numbered after the 256 bytes, so that one number names any key.
enum Key : uint16_t {
  kF1 = 256, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kBackTab,
  kKeyEnd
};

Text ScanKey(int scan);

// A named key with modifiers. The PC keyboard has no key with two
// modifiers: Alt wins, then Ctrl, and Shift with a grey key is the plain key.
Text KeyText(Key key, uint8_t mods);

// The Alt+key scan code for a key by its unshifted character (a letter in
// either case), or 0 where the PC has none.
int AltScan(uint8_t ch);

// Alt with a key whose Alt scan code is `scan`: code 0 and that code, or no
// key (an empty text) for 0.
Text AltKey(int scan);

// Shift, Ctrl and Alt as a device reports them with a key, and the PC's
// rules for them, alike for every device. Ctrl with Alt on a key that gives
// a printable character is AltGr: the character, as the layout made it.
// Else Alt makes the key code 0 and its Alt scan code (AltKey); on a named
// key two modifiers give what KeyText says.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  // As KeyText takes them.
  uint8_t Bits() const {
    return static_cast<uint8_t>((shift ? kShift : 0) | (ctrl ? kCtrl : 0) | (alt ? kAlt : 0));
  }
  // Whether the key, which gives `character` (0 for none), is typed with
  // AltGr.
  bool AltGr(char32_t character) const { return ctrl && alt && character >= 0x20; }
  // Whether Alt is the PC's Alt for that key, not half of AltGr.
  bool Alt(char32_t character) const { return alt && !AltGr(character); }
};

// Tab with modifiers, alike for every device: Alt+Tab by its Alt code;
// Shift+Tab, with Shift alone, the PC's BackTab; else a tab.
Text TabKey(const Modifiers& held);

}  // namespace pc
