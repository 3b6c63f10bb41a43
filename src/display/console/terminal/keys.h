// The key decoder: bytes from a terminal in raw mode, turned into the key
// texts of PollKey. Pure and table-driven; it knows nothing of the terminal
// but what it is told (its family, its terminfo key strings, the time).
//
// Model: outside an escape sequence every byte is a key (CR and LF Enter, DEL
// and BS Backspace, NUL code 0 3), and a UTF-8 character is one key. ESC
// starts a sequence: ESC [ ... final (CSI), ESC O ... final (SS3), ESC [ [ x
// (Linux console), or ESC and one more byte (Alt+key). A leading second ESC
// adds Alt (rxvt). A complete sequence is looked up in the table; modifiers
// in the xterm form (;m) and the rxvt suffixes ($ ^ @) are applied to the
// plain key of the same sequence. Sequences that name no key are swallowed,
// an X10 mouse report (ESC [ M and three characters, raw bytes or, in the
// UTF-8 coordinate mode, UTF-8 characters) with its three characters. A
// control string (OSC ESC ], DCS ESC P, SOS ESC X, PM ESC ^, APC ESC _, and
// their 8-bit forms outside UTF-8) is swallowed whole up to its BEL or ST; a
// CAN or SUB cancels it, an ESC that starts no ST ends it and starts a
// sequence. A sequence still incomplete the escape delay after its last
// byte (kEscDelayMs unless set) is flushed: ESC alone is Esc, ESC and a string's introducer alone is Alt and
// that key (ESC [ and ESC O too), longer ones vanish.
#pragma once

#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/console/console.h"

inline constexpr int kEscDelayMs = 25;
// The longest escape delay taken from ESCDELAY.
inline constexpr int kLongestEscDelayMs = 10000;

// The escape delay an ESCDELAY value asks for: a whole number of
// milliseconds, 0 to kLongestEscDelayMs; kEscDelayMs for anything else or
// none.
int EscDelayFrom(const char* escdelay);

// Terminal families differ in a few sequences; the family settles them.
// kDec: DEC numbering where F11-F20 are also Shift+F1-F10 (rxvt, VT220,
// PuTTY); kLinux: the Linux console; kXterm: the rest (xterm and the
// emulators that copy it, screen, tmux).
enum class TermFamily { kXterm, kDec, kLinux };

// From the TERM name and the terminfo kf1 string (either may be empty).
TermFamily TermFamilyOf(std::string_view term, std::string_view kf1);

// The terminfo capabilities AddTerminfoKey understands, in the order of their names.
void ForEachTerminfoKeyName(const std::function<void(const char* cap)>& each);

class KeyDecoder {
 public:
  explicit KeyDecoder(TermFamily family = TermFamily::kXterm, bool utf8 = true);

  // Honours the terminal's own string for a key. False when the capability
  // names no key known here, the string is no escape sequence this decoder
  // can delimit, or the family has settled that sequence otherwise.
  bool AddTerminfoKey(std::string_view cap, std::string_view value);

  // Decodes bytes that arrived at now_ms (any monotonic clock) and appends
  // the key texts that became complete.
  void Feed(std::string_view bytes, int64_t now_ms, std::vector<Text>& keys);
  void SetEscDelay(int ms) { delay_ms_ = ms; }
  // Flushes a sequence that has been incomplete for the escape delay by now_ms.
  void Expire(int64_t now_ms, std::vector<Text>& keys);
  // Milliseconds until Expire would flush (0: now), -1 when nothing is held.
  int MsToExpiry(int64_t now_ms) const;

 private:
  struct KeyId {
    uint16_t key = 0;  // a byte 0-255, or one of the named keys from 256
    uint8_t mods = 0;
  };
  enum class Mode : uint8_t { kGround, kEscape, kDiscard, kMouse, kUtf8, kString, kStringEsc };

  // Byte hands each byte to the method of the mode it arrives in.
  void Byte(uint8_t b, std::vector<Text>& keys);
  void Ground(uint8_t b, std::vector<Text>& keys);
  void Escape(uint8_t b, std::vector<Text>& keys);
  void SequenceDone(uint8_t b, std::vector<Text>& keys);
  void Discard(uint8_t b, std::vector<Text>& keys);
  void Mouse(uint8_t b, std::vector<Text>& keys);
  void String(uint8_t b, std::vector<Text>& keys);
  void Character(uint8_t b, std::vector<Text>& keys);
  void Complete(std::vector<Text>& keys);
  void Flush(std::vector<Text>& keys);
  bool Resolve(std::string_view seq, KeyId& id) const;
  std::optional<KeyId> Find(std::string_view seq) const;
  void Emit(KeyId id, std::vector<Text>& keys) const;
  void Reset();

  // The terminal's own strings, in their order, over the common ones; those
  // the family settles win over both.
  struct Added {
    std::string seq;
    KeyId id;
  };
  std::vector<Added> added_;
  TermFamily family_;
  bool utf8_;

  Mode mode_ = Mode::kGround;
  bool alt_ = false;  // an ESC came before the sequence
  std::string seq_;   // the sequence so far, from its ESC; bounded
  Utf8Decoder char_;  // a UTF-8 character, typed or a mouse report's
  int need_ = 0;      // mouse report characters still to come
  int64_t last_ms_ = 0;
  int delay_ms_ = kEscDelayMs;
};
