#include "display/console/terminal/keys.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <utility>

#include "display/console/cp437.h"
#include "display/console/pc_keys.h"

namespace {

using namespace pc;

struct Entry {
  std::string_view seq;
  uint16_t key;
  uint8_t mods = 0;
};

// What every family sends alike: CSI and SS3 cursor keys, the VT220 editing
// keys, F1-F12 in the ESC [ n ~ form, the Linux console's F1-F5, rxvt's
// shifted and controlled arrows, and the keypad in application mode.
constexpr Entry kCommon[] = {
    {"\033[A", kUp}, {"\033[B", kDown}, {"\033[C", kRight}, {"\033[D", kLeft},
    {"\033[H", kHome}, {"\033[F", kEnd}, {"\033[Z", kBackTab},
    {"\033OA", kUp}, {"\033OB", kDown}, {"\033OC", kRight}, {"\033OD", kLeft},
    {"\033OH", kHome}, {"\033OF", kEnd},
    {"\033OP", kF1}, {"\033OQ", kF2}, {"\033OR", kF3}, {"\033OS", kF4},
    {"\033[1~", kHome}, {"\033[2~", kIns}, {"\033[3~", kDel}, {"\033[4~", kEnd},
    {"\033[5~", kPgUp}, {"\033[6~", kPgDn}, {"\033[7~", kHome}, {"\033[8~", kEnd},
    {"\033[11~", kF1}, {"\033[12~", kF2}, {"\033[13~", kF3}, {"\033[14~", kF4},
    {"\033[15~", kF5}, {"\033[17~", kF6}, {"\033[18~", kF7}, {"\033[19~", kF8},
    {"\033[20~", kF9}, {"\033[21~", kF10},
    {"\033[[A", kF1}, {"\033[[B", kF2}, {"\033[[C", kF3}, {"\033[[D", kF4}, {"\033[[E", kF5},
    {"\033[a", kUp, kShift}, {"\033[b", kDown, kShift},
    {"\033[c", kRight, kShift}, {"\033[d", kLeft, kShift},
    {"\033Oa", kUp, kCtrl}, {"\033Ob", kDown, kCtrl},
    {"\033Oc", kRight, kCtrl}, {"\033Od", kLeft, kCtrl},
    {"\033OM", '\r'}, {"\033Oj", '*'}, {"\033Ok", '+'}, {"\033Ol", ','},
    {"\033Om", '-'}, {"\033On", '.'}, {"\033Oo", '/'}, {"\033OX", '='},
    {"\033Op", '0'}, {"\033Oq", '1'}, {"\033Or", '2'}, {"\033Os", '3'}, {"\033Ot", '4'},
    {"\033Ou", '5'}, {"\033Ov", '6'}, {"\033Ow", '7'}, {"\033Ox", '8'}, {"\033Oy", '9'},
};

// The sequences the families disagree on. xterm: ESC [ 23 ~ and 24 ~ are
// F11 and F12. DEC numbering: they are also F11-F20 = Shift+F1-F10, and the
// game wants Shift+F1 more than F11. Linux console: F13-F20 are Shift+F1-F8.
constexpr Entry kXtermSettled[] = {{"\033[23~", kF11}, {"\033[24~", kF12}};
constexpr Entry kDecSettled[] = {
    {"\033[23~", kF1, kShift}, {"\033[24~", kF2, kShift}, {"\033[25~", kF3, kShift},
    {"\033[26~", kF4, kShift}, {"\033[28~", kF5, kShift}, {"\033[29~", kF6, kShift},
    {"\033[31~", kF7, kShift}, {"\033[32~", kF8, kShift}, {"\033[33~", kF9, kShift},
    {"\033[34~", kF10, kShift}, {"\033[23$", kF11, kShift}, {"\033[24$", kF12, kShift},
};
constexpr Entry kLinuxSettled[] = {
    {"\033[23~", kF11}, {"\033[24~", kF12},
    {"\033[25~", kF1, kShift}, {"\033[26~", kF2, kShift}, {"\033[28~", kF3, kShift},
    {"\033[29~", kF4, kShift}, {"\033[31~", kF5, kShift}, {"\033[32~", kF6, kShift},
    {"\033[33~", kF7, kShift}, {"\033[34~", kF8, kShift},
};

// For a binary search: in the order of the sequences, each once.
template <size_t N>
constexpr std::array<Entry, N> Sorted(const Entry (&entries)[N]) {
  std::array<Entry, N> out{};
  std::copy(std::begin(entries), std::end(entries), out.begin());
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
  return out;
}
template <size_t N>
constexpr bool EachOnce(const std::array<Entry, N>& entries) {
  for (size_t i = 1; i < N; ++i)
    if (!(entries[i - 1].seq < entries[i].seq)) return false;
  return true;
}
constexpr auto kCommonSorted = Sorted(kCommon);
static_assert(EachOnce(kCommonSorted));

std::span<const Entry> SettledBy(TermFamily family) {
  switch (family) {
    case TermFamily::kDec:
      return kDecSettled;
    case TermFamily::kLinux:
      return kLinuxSettled;
    case TermFamily::kXterm:
      break;
  }
  return kXtermSettled;
}

// An xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8.
bool ModsOf(int m, uint8_t& mods) {
  if (m < 1 || m > 16) return false;
  const int bits = m - 1;
  mods = static_cast<uint8_t>(((bits & 1) ? kShift : 0) | ((bits & 10) ? kAlt : 0) |
                              ((bits & 4) ? kCtrl : 0));
  return true;
}

struct CapKey {
  uint16_t key;
  uint8_t mods;
  bool xterm_only;  // kf13 and up mean modified keys only in xterm's entries
};

struct NamedKey {
  std::string_view cap;
  uint16_t key;
  uint8_t mods = 0;
};
constexpr NamedKey kPlainCaps[] = {
    {"kcuu1", kUp}, {"kcud1", kDown}, {"kcub1", kLeft}, {"kcuf1", kRight},
    {"khome", kHome}, {"kend", kEnd}, {"kpp", kPgUp}, {"knp", kPgDn},
    {"kich1", kIns}, {"kdch1", kDel}, {"kcbt", kBackTab},
    {"kri", kUp, kShift}, {"kind", kDown, kShift}};
// ncurses' names for modified keys: kLFT is Shift+Left, kLFT5 Ctrl+Left.
constexpr NamedKey kModifiedCaps[] = {
    {"kUP", kUp}, {"kDN", kDown}, {"kLFT", kLeft}, {"kRIT", kRight}, {"kHOM", kHome},
    {"kEND", kEnd}, {"kPRV", kPgUp}, {"kNXT", kPgDn}, {"kIC", kIns}, {"kDC", kDel}};
constexpr int kFunctionCaps = 63;  // kf1-kf63
constexpr char kModifierDigits[] = "34567";

// What a capability's name says of its key, read from the name itself.
std::optional<CapKey> CapKeyOf(std::string_view cap) {
  if (cap.size() > 2 && cap.size() <= 4 && cap.starts_with("kf") && cap[2] != '0') {
    int n = 0;
    for (const char ch : cap.substr(2)) {
      if (ch < '0' || ch > '9') return std::nullopt;
      n = n * 10 + (ch - '0');
    }
    if (n > kFunctionCaps) return std::nullopt;
    static constexpr uint8_t kByDozen[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
    return CapKey{static_cast<uint16_t>(kF1 + (n - 1) % 12), kByDozen[(n - 1) / 12], n > 12};
  }
  for (const NamedKey& named : kPlainCaps)
    if (cap == named.cap) return CapKey{named.key, named.mods, false};
  for (const NamedKey& named : kModifiedCaps) {
    if (!cap.starts_with(named.cap)) continue;
    const std::string_view rest = cap.substr(named.cap.size());
    if (rest.empty()) return CapKey{named.key, kShift, false};
    uint8_t mods = 0;
    if (rest.size() == 1 && std::string_view(kModifierDigits).find(rest[0]) != std::string_view::npos &&
        ModsOf(rest[0] - '0', mods))
      return CapKey{named.key, mods, false};
  }
  return std::nullopt;
}

enum class Step { kMore, kDone, kBad };

// Whether byte b continues the escape sequence `seq` (from its ESC, at least
// one byte), ends it, or cannot belong to it.
Step NextStep(std::string_view seq, uint8_t b) {
  if (seq.size() == 1) return b == '[' || b == 'O' ? Step::kMore : Step::kDone;
  if (seq[1] == '[') {
    if (seq.size() == 2 && b == '[') return Step::kMore;  // Linux console F1-F5
    if (seq.size() == 3 && seq[2] == '[')
      return b >= 0x40 && b <= 0x7E ? Step::kDone : Step::kBad;
    // rxvt ends shifted keys with '$', an intermediate byte elsewhere.
    if (b == '$' || (b >= 0x40 && b <= 0x7E)) return Step::kDone;
    if (b >= 0x20 && b <= 0x3F) return Step::kMore;
    return Step::kBad;
  }
  if ((b >= '0' && b <= '9') || b == ';') return Step::kMore;
  if (b >= 0x20 && b <= 0x7E) return Step::kDone;
  return Step::kBad;
}

constexpr size_t kMaxSeq = 32;

// Whether s is exactly one escape sequence that the decoder delimits.
bool IsWholeSequence(std::string_view s) {
  if (s.size() < 2 || s.size() > kMaxSeq || s[0] != '\033' || s[1] == '\033') return false;
  for (size_t i = 1; i < s.size(); ++i) {
    const Step step = NextStep(s.substr(0, i), static_cast<uint8_t>(s[i]));
    if (step == Step::kBad || (step == Step::kDone) != (i + 1 == s.size())) return false;
  }
  return true;
}

// "1;5" into 1 and 5; an absent number is -1. Digits and one ';' only.
bool Numbers(std::string_view p, int& a, int& b) {
  a = b = -1;
  int* into = &a;
  int digits = 0;
  for (const char ch : p) {
    if (ch == ';') {
      if (into == &b) return false;
      into = &b;
      digits = 0;
    } else if (ch >= '0' && ch <= '9') {
      if (++digits > 4) return false;
      *into = (*into < 0 ? 0 : *into * 10) + (ch - '0');
    } else {
      return false;
    }
  }
  return true;
}

Text ByteKey(uint8_t b) {
  switch (b) {
    case '\r':
    case '\n':
      return "\r";
    case 0x7F:
    case '\b':
      return "\b";
    case 0:
      return Text("\0\3", 2);
    default:
      return Text(1, static_cast<char>(b));
  }
}

CONSTANT_INIT const Text kEscKey = "\033";
// What follows ESC to start a control string: OSC, DCS, SOS, PM, APC.
constexpr std::string_view kStringIntroducers = "]PX^_";
// An X10 mouse report, left switched on by another program.
constexpr std::string_view kMouseReport = "\033[M";

uint64_t Elapsed(int64_t from, int64_t to) {
  return to < from ? 0 : static_cast<uint64_t>(to) - static_cast<uint64_t>(from);
}

}  // namespace

TermFamily TermFamilyOf(std::string_view term, std::string_view kf1) {
  for (std::string_view dec : {"rxvt", "urxvt", "Eterm", "putty", "vt2", "vt3", "vt4", "vt5"})
    if (term.starts_with(dec)) return TermFamily::kDec;
  if (term.starts_with("linux")) return TermFamily::kLinux;
  if (kf1 == "\033[11~") return TermFamily::kDec;
  if (kf1 == "\033[[A") return TermFamily::kLinux;
  return TermFamily::kXterm;
}

struct CapName {
  char text[8] = {};  // ended by a NUL, as terminfo takes it
  constexpr std::string_view View() const { return text; }
};

constexpr size_t kKeyCapCount = kFunctionCaps + std::size(kPlainCaps) +
                                std::size(kModifiedCaps) * (1 + std::size(kModifierDigits) - 1);

constexpr std::array<CapName, kKeyCapCount> kKeyCapNames = [] {
  std::array<CapName, kKeyCapCount> names{};
  size_t n = 0;
  auto add = [&](std::string_view stem, std::string_view tail) {
    size_t i = 0;
    for (const char ch : stem) names[n].text[i++] = ch;
    for (const char ch : tail) names[n].text[i++] = ch;
    ++n;
  };
  for (int f = 1; f <= kFunctionCaps; ++f) {
    const char digits[3] = {static_cast<char>(f < 10 ? '0' + f : '0' + f / 10),
                            static_cast<char>(f < 10 ? '\0' : '0' + f % 10), '\0'};
    add("kf", std::string_view(digits));
  }
  for (const NamedKey& named : kPlainCaps) add(named.cap, "");
  for (const NamedKey& named : kModifiedCaps) {
    add(named.cap, "");
    for (const char digit : std::string_view(kModifierDigits)) add(named.cap, std::string_view(&digit, 1));
  }
  // In one order whatever the tables', so that of two names with one string
  // the same one wins.
  std::sort(names.begin(), names.end(),
            [](const CapName& a, const CapName& b) { return a.View() < b.View(); });
  return names;
}();
static_assert(std::adjacent_find(kKeyCapNames.begin(), kKeyCapNames.end(),
                                 [](const CapName& a, const CapName& b) { return a.View() == b.View(); }) ==
              kKeyCapNames.end());

void ForEachTerminfoKeyName(const std::function<void(const char* cap)>& each) {
  for (const CapName& name : kKeyCapNames) each(name.text);
}

KeyDecoder::KeyDecoder(TermFamily family, bool utf8) : family_(family), utf8_(utf8) {
  seq_.reserve(kMaxSeq);
}

bool KeyDecoder::AddTerminfoKey(std::string_view cap, std::string_view value) {
  const std::optional<CapKey> key = CapKeyOf(cap);
  if (!key) return false;
  if (key->xterm_only && family_ != TermFamily::kXterm) return false;
  if (!IsWholeSequence(value)) return false;
  const std::span<const Entry> settled = SettledBy(family_);
  if (std::any_of(settled.begin(), settled.end(), [&](const Entry& e) { return e.seq == value; }))
    return false;
  const KeyId id{key->key, key->mods};
  // Most strings are what the decoder makes of them anyway: nothing to keep.
  if (KeyId known; Resolve(value, known) && known.key == id.key && known.mods == id.mods) return true;
  const auto at = std::lower_bound(added_.begin(), added_.end(), value,
                                   [](const Added& a, std::string_view v) { return a.seq < v; });
  if (at != added_.end() && at->seq == value)
    at->id = id;
  else
    added_.insert(at, Added{std::string(value), id});
  return true;
}

std::optional<KeyDecoder::KeyId> KeyDecoder::Find(std::string_view seq) const {
  for (const Entry& e : SettledBy(family_))
    if (e.seq == seq) return KeyId{e.key, e.mods};
  const auto added = std::lower_bound(added_.begin(), added_.end(), seq,
                                      [](const Added& a, std::string_view v) { return a.seq < v; });
  if (added != added_.end() && added->seq == seq) return added->id;
  const auto common = std::lower_bound(kCommonSorted.begin(), kCommonSorted.end(), seq,
                                       [](const Entry& e, std::string_view v) { return e.seq < v; });
  if (common != kCommonSorted.end() && common->seq == seq) return KeyId{common->key, common->mods};
  return std::nullopt;
}

// A sequence not in the table may still be a known key with modifiers:
// ESC [ 1 ; m X and ESC O m X for ESC O X, ESC [ n ; m ~ and rxvt's
// ESC [ n $ (Shift), ^ (Ctrl), @ (Ctrl+Shift) for ESC [ n ~.
bool KeyDecoder::Resolve(std::string_view seq, KeyId& id) const {
  if (const std::optional<KeyId> hit = Find(seq)) {
    id = *hit;
    return true;
  }
  if (seq.size() < 3) return false;
  const char intro = seq[1];
  const char last = seq.back();
  int a, b;
  if (!Numbers(seq.substr(2, seq.size() - 3), a, b)) return false;
  uint8_t mods = 0;
  std::string bases[2];
  if (intro == '[' && (last == '~' || last == '$' || last == '^' || last == '@')) {
    if (a < 0) return false;
    if (last == '~') {
      if (!ModsOf(b, mods)) return false;
    } else {
      if (b >= 0) return false;
      mods = last == '$' ? kShift : last == '^' ? kCtrl : kCtrl | kShift;
    }
    bases[0] = "\033[" + std::to_string(a) + "~";
  } else {
    // ESC [ 1 ; m X, ESC O m X, ESC O 1 ; m X
    int m = -1;
    if (b >= 0 && (a == 1 || a < 0))
      m = b;
    else if (intro == 'O' && b < 0)
      m = a;
    if (!ModsOf(m, mods)) return false;
    // The keypad has modifiers in its own SS3 form only.
    bases[0] = std::string("\033O") + last;
    if (intro == '[') bases[1] = std::string("\033[") + last;
  }
  for (const std::string& base : bases) {
    const std::optional<KeyId> hit = base.empty() ? std::nullopt : Find(base);
    if (hit && (intro == 'O' || hit->key >= kF1)) {
      id = *hit;
      id.mods |= mods;
      return true;
    }
  }
  return false;
}

void KeyDecoder::Emit(KeyId id, std::vector<Text>& keys) const {
  if (id.key < 256) {
    const int scan = (id.mods & kAlt) ? AltScan(static_cast<uint8_t>(id.key)) : 0;
    keys.push_back(scan ? ScanKey(scan) : ByteKey(static_cast<uint8_t>(id.key)));
    return;
  }
  keys.push_back(KeyText(static_cast<Key>(id.key), id.mods));
}

void KeyDecoder::Reset() {
  mode_ = Mode::kGround;
  alt_ = false;
  seq_.clear();
  need_ = 0;
  char_.Reset();
}

void KeyDecoder::Complete(std::vector<Text>& keys) {
  const bool alt = alt_;
  KeyId id;
  if (seq_.size() == 2 && seq_[1] != '[' && seq_[1] != 'O') {
    // ESC and one byte: a terminfo key where there is one, else Alt+key.
    const auto x = static_cast<uint8_t>(seq_[1]);
    const std::optional<KeyId> hit = Find(seq_);
    if (hit) id = *hit;
    Reset();
    if (hit) {
      if (alt) id.mods |= kAlt;
      Emit(id, keys);
      return;
    }
    if (alt) keys.push_back(kEscKey);
    if (const int scan = AltScan(x)) {
      keys.push_back(ScanKey(scan));
      return;
    }
    keys.push_back(kEscKey);
    Ground(x, keys);
    return;
  }
  const bool known = Resolve(seq_, id);
  Reset();
  if (!known) return;
  if (alt) id.mods |= kAlt;
  Emit(id, keys);
}

void KeyDecoder::Flush(std::vector<Text>& keys) {
  if (mode_ == Mode::kString && seq_.size() == 2) {
    // The introducer came alone: typed, as Alt and that key.
    mode_ = Mode::kEscape;
    Complete(keys);
    return;
  }
  if (mode_ == Mode::kEscape) {
    if (alt_) keys.push_back(kEscKey);
    if (seq_.size() == 1)
      keys.push_back(kEscKey);
    else if (seq_.size() == 2)  // ESC [ or ESC O: typed as Alt+[ or Alt+O
      keys.push_back(ScanKey(AltScan(static_cast<uint8_t>(seq_[1]))));
  }
  Reset();
}

void KeyDecoder::Ground(uint8_t b, std::vector<Text>& keys) {
  if (b == 0x1B) {
    mode_ = Mode::kEscape;
    seq_.assign(1, '\033');
    return;
  }
  if (b < 0x80) {
    keys.push_back(ByteKey(b));
    return;
  }
  if (!utf8_) {
    // 8-bit CSI and SS3, else ISO 8859-1.
    if (b == 0x9B || b == 0x8F) {
      mode_ = Mode::kEscape;
      seq_.assign(b == 0x9B ? "\033[" : "\033O", 2);
      return;
    }
    if (b == 0x9D || b == 0x90 || b == 0x98 || b == 0x9E || b == 0x9F) {
      mode_ = Mode::kString;
      return;
    }
    if (const int c = Cp437FromUnicode(b); c >= 0x80) keys.push_back(Text(1, static_cast<char>(c)));
    return;
  }
  // A byte that starts no character is dropped.
  if (char_.Feed(b) == Utf8Decoder::Step::kMore) mode_ = Mode::kUtf8;
}

void KeyDecoder::Byte(uint8_t b, std::vector<Text>& keys) {
  switch (mode_) {
    case Mode::kGround:
      return Ground(b, keys);
    case Mode::kEscape:
      return Escape(b, keys);
    case Mode::kDiscard:
      return Discard(b, keys);
    case Mode::kMouse:
      return Mouse(b, keys);
    case Mode::kString:
    case Mode::kStringEsc:
      return String(b, keys);
    case Mode::kUtf8:
      return Character(b, keys);
  }
}

void KeyDecoder::Escape(uint8_t b, std::vector<Text>& keys) {
  if (seq_.size() == 1 && b == 0x1B) {
    if (alt_) keys.push_back(kEscKey);  // ESC ESC ESC: the first was Esc
    alt_ = true;
    return;
  }
  if (seq_.size() == 1 && kStringIntroducers.find(static_cast<char>(b)) != std::string_view::npos) {
    seq_ += static_cast<char>(b);
    mode_ = Mode::kString;
    return;
  }
  switch (NextStep(seq_, b)) {
    case Step::kMore:
      if (seq_.size() + 1 >= kMaxSeq) {
        Reset();
        mode_ = Mode::kDiscard;
      } else {
        seq_ += static_cast<char>(b);
      }
      return;
    case Step::kDone:
      return SequenceDone(b, keys);
    case Step::kBad:
      Flush(keys);
      return Ground(b, keys);
  }
}

void KeyDecoder::SequenceDone(uint8_t b, std::vector<Text>& keys) {
  seq_ += static_cast<char>(b);
  if (seq_ == kMouseReport) {
    // Button, column and row follow as raw bytes, letters among them.
    Reset();
    mode_ = Mode::kMouse;
    need_ = 3;
    return;
  }
  Complete(keys);
}

// An overlong sequence: swallowed up to its final byte.
void KeyDecoder::Discard(uint8_t b, std::vector<Text>& keys) {
  if (b == '$' || (b >= 0x40 && b <= 0x7E)) {
    Reset();
  } else if (b < 0x20 || b > 0x3F) {
    Reset();
    Ground(b, keys);
  }
}

// The bytes after a UTF-8 character's lead byte.
void KeyDecoder::Character(uint8_t b, std::vector<Text>& keys) {
  switch (char_.Feed(b)) {
    case Utf8Decoder::Step::kMore:
      return;
    case Utf8Decoder::Step::kChar: {
      const int c = Cp437FromUnicode(char_.Char());
      Reset();
      // Only the characters of the upper half: a typed glyph of a control
      // code (♪ is 13, ← is 27) must not act as Enter or Esc.
      if (c >= 0x80) keys.push_back(Text(1, static_cast<char>(c)));
      return;
    }
    case Utf8Decoder::Step::kBad:
    case Utf8Decoder::Step::kBroken:
      Reset();
      return Ground(b, keys);
  }
}

// A report's character is a byte, or in the UTF-8 coordinate mode (1005) a
// lead byte and its continuation bytes. A lead byte that no continuation
// follows was a raw coordinate after all.
void KeyDecoder::Mouse(uint8_t b, std::vector<Text>& keys) {
  if (char_.Pending()) {
    switch (char_.Feed(b)) {
      case Utf8Decoder::Step::kMore:
        return;
      case Utf8Decoder::Step::kChar:
        if (need_ == 0) Reset();
        return;
      case Utf8Decoder::Step::kBad:
      case Utf8Decoder::Step::kBroken:
        if (need_ == 0) {
          Reset();
          return Ground(b, keys);
        }
        break;  // b is the next character
    }
  }
  --need_;
  if (b >= 0x80) char_.Feed(b);  // a lead byte begins a character
  if (need_ == 0 && !char_.Pending()) Reset();
}

// Inside a control string: nothing of it is kept, nothing of it is a key.
void KeyDecoder::String(uint8_t b, std::vector<Text>& keys) {
  if (mode_ == Mode::kStringEsc) {
    Reset();
    if (b == '\\') return;  // ST
    mode_ = Mode::kEscape;
    seq_.assign(1, '\033');
    Byte(b, keys);
    return;
  }
  // BEL or ST ends it; CAN and SUB cancel it, as a terminal does.
  if (b == 0x07 || b == 0x18 || b == 0x1A || (!utf8_ && b == 0x9C)) {
    Reset();
    return;
  }
  if (b == 0x1B) {
    mode_ = Mode::kStringEsc;
    return;
  }
  // Past its introducer: no longer a key typed with Alt.
  seq_.clear();
}

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ms, std::vector<Text>& keys) {
  for (const char ch : bytes) Byte(static_cast<uint8_t>(ch), keys);
  last_ms_ = now_ms;
}

void KeyDecoder::Expire(int64_t now_ms, std::vector<Text>& keys) {
  if (MsToExpiry(now_ms) == 0) Flush(keys);
}

int KeyDecoder::MsToExpiry(int64_t now_ms) const {
  if (mode_ == Mode::kGround) return -1;
  const uint64_t gone = Elapsed(last_ms_, now_ms);
  const auto delay = static_cast<uint64_t>(delay_ms_);
  return gone >= delay ? 0 : static_cast<int>(delay - gone);
}

int EscDelayFrom(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kEscDelayMs;
  int ms = 0;
  for (const char* p = escdelay; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kEscDelayMs;
    ms = ms * 10 + (*p - '0');
    if (ms > kLongestEscDelayMs) return kEscDelayMs;
  }
  return ms;
}
