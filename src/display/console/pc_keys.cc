/*
 * Turns keys and modifiers into the two-character texts that stand for PC keys without a code. Two
 * tables built at compile time hold the scan codes, one for named keys by modifier and one for Alt
 * with a character. The functions only look up and wrap the result, with 0 meaning that Alt gives
 * no key.
 */
#include "display/console/pc_keys.h"

#include <array>
#include <string_view>

namespace pc {
namespace {

// Plain, Shift, Ctrl, Alt.
constexpr auto kScan = [] {
  // A key added to the enum without a row here keeps four zeros, which KeyText would hand out as
  // scan code 0.
  std::array<std::array<uint8_t, 4>, kKeyEnd - kF1> t{};
  for (int i = 0; i < 10; ++i)
    t[i] = {static_cast<uint8_t>(59 + i), static_cast<uint8_t>(84 + i),
            static_cast<uint8_t>(94 + i), static_cast<uint8_t>(104 + i)};
  t[kF11 - kF1] = {133, 135, 137, 139};
  t[kF12 - kF1] = {134, 136, 138, 140};
  t[kUp - kF1] = {72, 72, 141, 152};
  t[kDown - kF1] = {80, 80, 145, 160};
  t[kLeft - kF1] = {75, 75, 115, 155};
  t[kRight - kF1] = {77, 77, 116, 157};
  t[kHome - kF1] = {71, 71, 119, 151};
  t[kEnd - kF1] = {79, 79, 117, 159};
  t[kPgUp - kF1] = {73, 73, 132, 153};
  t[kPgDn - kF1] = {81, 81, 118, 161};
  t[kIns - kF1] = {82, 82, 146, 162};
  t[kDel - kF1] = {83, 83, 147, 163};
  t[kBackTab - kF1] = {15, 15, 15, 15};
  return t;
}();

// The enhanced keyboard has Alt codes for punctuation and Enter too.
constexpr auto kAltScan = [] {
  std::array<uint8_t, 128> t{};
  // Neighbours in a row have consecutive codes: w, second in the row that starts at 16, gets 17.
  const std::string_view rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  const uint8_t firsts[] = {16, 30, 43};
  for (int r = 0; r < 3; ++r)
    for (size_t i = 0; i < rows[r].size(); ++i)
      t[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(firsts[r] + i);
  const std::string_view digits = "1234567890-=";
  for (size_t i = 0; i < digits.size(); ++i)
    t[static_cast<uint8_t>(digits[i])] = static_cast<uint8_t>(120 + i);
  t['\b'] = t[0x7F] = 14;
  t['\r'] = t['\n'] = 28;
  t['\t'] = 165;
  // A shifted character is the same key.
  const std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";
  const std::string_view plain = "`1234567890-=[]\\;',./";
  // Copies finished entries, so the plain keys must be filled in first: ! takes the 120 of 1.
  for (size_t i = 0; i < shifted.size(); ++i)
    t[static_cast<uint8_t>(shifted[i])] = t[static_cast<uint8_t>(plain[i])];
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c - 'A' + 'a'];
  return t;
}();

}  // namespace

Text ScanKey(int scan) { return Text{'\0', static_cast<char>(scan)}; }

Text KeyText(Key key, uint8_t mods) {
  const int column = (mods & kAlt) ? 3 : (mods & kCtrl) ? 2 : (mods & kShift) ? 1 : 0;
  return ScanKey(kScan[key - kF1][column]);
}

int AltScan(uint8_t ch) { return ch < 128 ? kAltScan[ch] : 0; }

Text AltKey(int scan) { return scan ? ScanKey(scan) : Text{}; }

Text TabKey(const Modifiers& held) {
  // Tab is below 0x20 and so never counts as AltGr: Ctrl+Alt+Tab gives the Alt code, 165.
  if (held.Alt('\t')) return AltKey(AltScan('\t'));
  if (held.shift && !held.ctrl) return KeyText(kBackTab, 0);
  return "\t";
}

}  // namespace pc
