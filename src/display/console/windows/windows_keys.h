// The Windows console's key records turned into the key texts of PollKey.
// Pure, and free of the Windows headers, so it is built and tested anywhere.
//
// Model: a record names a key by its virtual-key code and hardware scan
// code, with the UTF-16 character the keyboard layout made of it and the
// state of the modifiers. Key-up records and modifiers pressed alone are no
// keys. Function, cursor and editing keys are code 0 and the PC scan code for
// the key and the modifier held (Shift+F1 84, Ctrl+F1 94, Alt+F1 104). A key
// with a character is that character as its code page 437 byte (Ctrl with a
// letter gives the control code, Ctrl+C 3); a character outside code page
// 437, or one whose code page 437 byte is a control code, is no key. Alt with
// a key gives code 0 and the PC's Alt scan code, or nothing where the PC has
// none. Esc, Enter, Backspace and Tab have their codes even in a record
// without a character. The console reports AltGr as right Alt with Ctrl: with a character,
// that is the character. A record with a repeat count of n is n presses.
#pragma once

#include <cstdint>
#include <vector>

#include "display/console/console.h"

struct WindowsKeyRecord {
  bool key_down = true;
  uint16_t repeat = 1;
  uint16_t virtual_key = 0;
  uint16_t scan_code = 0;
  char16_t character = 0;
  uint32_t control_state = 0;
};

// The values of the Windows API, which the console device checks against
// its headers.
namespace winkey {
inline constexpr uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004,
                          kLeftCtrl = 0x0008, kShift = 0x0010, kEnhanced = 0x0100;
inline constexpr uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShiftKey = 0x10,
                          kControlKey = 0x11, kMenuKey = 0x12, kCapital = 0x14, kEscape = 0x1B,
                          kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
                          kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D,
                          kDelete = 0x2E, kLeftWin = 0x5B, kRightWin = 0x5C, kF1 = 0x70,
                          kF12 = 0x7B, kNumLock = 0x90, kScroll = 0x91, kLeftShift = 0xA0,
                          kRightMenu = 0xA5;
}  // namespace winkey

// Appends the presses the record stands for: none, or `repeat` of one key.
void TranslateWindowsKey(const WindowsKeyRecord& record, std::vector<Text>& presses);

// Shift, Ctrl or Alt pressed alone: no key, but a press that ends WaitKey,
// as on the PC.
bool IsShiftCtrlOrAltPress(const WindowsKeyRecord& record);
