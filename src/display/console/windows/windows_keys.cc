#include "display/console/windows/windows_keys.h"

#include "display/console/cp437.h"
#include "display/console/pc_keys.h"

namespace {

// The key a function, cursor or editing key's virtual-key code names, or 0.
// The keypad's keys with Num Lock off arrive with these codes too.
uint16_t NamedKeyOf(uint16_t vk) {
  if (vk >= winkey::kF1 && vk <= winkey::kF12)
    return static_cast<uint16_t>(pc::kF1 + vk - winkey::kF1);
  switch (vk) {
    case winkey::kUp:
      return pc::kUp;
    case winkey::kDown:
      return pc::kDown;
    case winkey::kLeft:
      return pc::kLeft;
    case winkey::kRight:
      return pc::kRight;
    case winkey::kHome:
      return pc::kHome;
    case winkey::kEnd:
      return pc::kEnd;
    case winkey::kPrior:
      return pc::kPgUp;
    case winkey::kNext:
      return pc::kPgDn;
    case winkey::kInsert:
      return pc::kIns;
    case winkey::kDelete:
      return pc::kDel;
    default:
      return 0;
  }
}

// The PC's code for Alt with the key: by its character where that is one of
// the PC's, else by the letter on the key, else by the scan code of a key of
// the letter rows (on the PC, Alt with those is code 0 and the scan code).
int AltKeyScan(const WindowsKeyRecord& r) {
  if (r.character > 0 && r.character < 0x80)
    if (const int scan = pc::AltScan(static_cast<uint8_t>(r.character))) return scan;
  if (r.virtual_key >= 'A' && r.virtual_key <= 'Z')
    return pc::AltScan(static_cast<uint8_t>(r.virtual_key));
  if (r.scan_code >= 0x10 && r.scan_code <= 0x35) return r.scan_code;
  return 0;
}

// The code of a key that has one whatever the layout; Wine's console sends
// Esc without its character.
char16_t CodeOf(uint16_t vk) {
  switch (vk) {
    case winkey::kEscape:
      return 0x1B;
    case winkey::kReturn:
      return u'\r';
    case winkey::kBack:
      return u'\b';
    case winkey::kTab:
      return u'\t';
    default:
      return 0;
  }
}

bool IsModifier(uint16_t vk) {
  return vk == winkey::kShiftKey || vk == winkey::kControlKey || vk == winkey::kMenuKey ||
         (vk >= winkey::kLeftShift && vk <= winkey::kRightMenu) || vk == winkey::kLeftWin ||
         vk == winkey::kRightWin || vk == winkey::kCapital || vk == winkey::kNumLock ||
         vk == winkey::kScroll;
}

Text KeyOf(const WindowsKeyRecord& r) {
  if (IsModifier(r.virtual_key)) return {};
  const uint32_t state = r.control_state;
  const pc::Modifiers held{(state & winkey::kShift) != 0,
                           (state & (winkey::kLeftCtrl | winkey::kRightCtrl)) != 0,
                           (state & (winkey::kLeftAlt | winkey::kRightAlt)) != 0};

  if (const uint16_t named = NamedKeyOf(r.virtual_key))
    return pc::KeyText(static_cast<pc::Key>(named), held.Bits());
  if (r.virtual_key == winkey::kTab) return pc::TabKey(held);

  char16_t ch = r.character;
  if (ch == 0 && !held.ctrl) ch = CodeOf(r.virtual_key);
  if (held.Alt(ch)) return pc::AltKey(AltKeyScan(r));
  if (ch == 0) {
    // Ctrl+2 is the PC's NUL key.
    if (held.ctrl && r.virtual_key == '2') return pc::ScanKey(3);
    return {};
  }
  if (ch < 0x80) return Text(1, static_cast<char>(ch));
  const int byte = Cp437FromUnicode(ch);
  if (byte < 0x80) return {};
  return Text(1, static_cast<char>(byte));
}

}  // namespace

void TranslateWindowsKey(const WindowsKeyRecord& record, std::vector<Text>& presses) {
  if (!record.key_down) return;
  const Text key = KeyOf(record);
  if (key.empty()) return;
  for (int n = record.repeat > 0 ? record.repeat : 1; n > 0; --n) presses.push_back(key);
}

bool IsShiftCtrlOrAltPress(const WindowsKeyRecord& record) {
  const uint16_t vk = record.virtual_key;
  return record.key_down && ((vk >= winkey::kShiftKey && vk <= winkey::kMenuKey) ||
                             (vk >= winkey::kLeftShift && vk <= winkey::kRightMenu));
}
