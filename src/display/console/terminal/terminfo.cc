/*
 * Looks a terminal type up in terminfo through ncurses and boils the answer down to a
 * TerminalTraits. The lookups work on ncurses' global cur_term, so a type is either read from the
 * entry already current or loaded for the moment, with the previous entry put back afterwards. The
 * traits then decide whether colour text can be shown, supply the reason if not, and seed the key
 * decoder.
 */
#include "display/console/terminal/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these would shadow our own.
#undef lines
#undef columns

#include <unistd.h>

namespace {

// tigetstr gives null for an absent capability and -1 for a name that is no string capability;
// both become an empty string here.
std::string StringCap(const char* cap) {
  const char* s = tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// Without the $<n> delays, which only a real output routine can honour.
std::string WithoutPadding(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const size_t end = s.find('>', i);
      if (end != std::string::npos) {
        // The loop's ++i then steps past the '>', so "ab$<5>c" gives "abc"; a "$<" that is never
        // closed is kept as text.
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

TerminalTraits TraitsOfCurrentTerminal(const char* term) {
  TerminalTraits traits;
  if (cur_term == nullptr) return traits;
  traits.known = true;
  traits.addressable = !StringCap("cup").empty();
  traits.settable = !StringCap("setaf").empty() || !StringCap("setf").empty();
  traits.colors = tigetnum("colors");
  traits.pairs = tigetnum("pairs");
  // ncv lists what cannot be combined with colour; 16 is dim.
  const int colorless = tigetnum("ncv");
  // A negative ncv means the entry lists no conflicts. With ncv 18 (16 + 2) the bit is set and dim
  // is refused; with 3 it is allowed.
  traits.dim = !StringCap("dim").empty() && (colorless < 0 || (colorless & 16) == 0);
  traits.family = TermFamilyOf(term, StringCap("kf1"));
  const std::string main_screen = WithoutPadding(StringCap("rmcup"));
  if (StringCap("smcup").empty() || main_screen.empty()) traits.clear = WithoutPadding(StringCap("clear"));
  traits.restore = WithoutPadding(StringCap("sgr0")) + WithoutPadding(StringCap("cnorm")) +
                   main_screen + traits.clear;
  return traits;
}

void ForEachKeyOfCurrentTerminal(const std::function<void(std::string_view cap, std::string_view value)>& each) {
  if (cur_term == nullptr) return;
  ForEachTerminfoKeyName([&](const char* cap) {
    const char* value = tigetstr(cap);
    if (value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0') each(cap, value);
  });
}

std::vector<std::pair<std::string, std::string>> KeysOfCurrentTerminal() {
  std::vector<std::pair<std::string, std::string>> keys;
  ForEachKeyOfCurrentTerminal([&](std::string_view cap, std::string_view value) { keys.emplace_back(cap, value); });
  return keys;
}

TerminalTraits ReadTerminalTraits(const char* term) {
  if (term == nullptr || *term == '\0') return {};
  TERMINAL* const before = cur_term;
  int err = 0;
  // Given err, setupterm returns on failure instead of printing a message and exiting.
  if (setupterm(term, STDOUT_FILENO, &err) != OK) {
    set_curterm(before);
    return {};
  }
  TerminalTraits traits = TraitsOfCurrentTerminal(term);
  traits.keys = KeysOfCurrentTerminal();
  // The keys are copied by now, so the entry they came from can be freed, once it is no longer the
  // current one.
  TERMINAL* const mine = set_curterm(before);
  del_curterm(mine);
  return traits;
}

void KeepPlayersPalette() {
  // Emptied where ncurses keeps it: sent, it says nothing.
  char* const reset = tigetstr("oc");
  if (reset != nullptr && reset != reinterpret_cast<char*>(-1)) reset[0] = '\0';
}

bool ShowsColorText(const TerminalTraits& traits) {
  // A missing number is negative in terminfo's answer, so it fails these tests too.
  return traits.known && traits.addressable && traits.settable && traits.colors >= 8 &&
         traits.pairs >= 9;
}

[[gnu::cold]] std::string NoColorTextReason(const char* term, const TerminalTraits& traits) {
  if (term == nullptr || *term == '\0') return "TERM is not set; it must name a terminal that shows colour";
  const std::string name = std::string("TERM=") + term;
  if (!traits.known) return name + " is a terminal type that terminfo does not know";
  return name + " cannot show 40 x 25 colour text";
}

KeyDecoder MakeKeyDecoder(const TerminalTraits& traits, bool utf8) {
  KeyDecoder decoder(traits.family, utf8);
  // Traits from TraitsOfCurrentTerminal carry no keys; unless the caller fills them in, only the
  // family and utf8 shape the decoder.
  for (const auto& [cap, value] : traits.keys) decoder.AddTerminfoKey(cap, value);
  return decoder;
}
