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

}  // namespace pc
