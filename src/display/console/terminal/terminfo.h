// What terminfo says of a terminal type, read without touching the terminal,
// and the key decoder it calls for.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/console/terminal/keys.h"

struct TerminalTraits {
  bool known = false;        // terminfo has the type
  bool addressable = false;  // cursor addressing
  bool settable = false;     // a way to set the foreground colour
  int colors = 0;
  int pairs = 0;
  bool dim = false;  // faint text that keeps its colour
  TermFamily family = TermFamily::kXterm;
  std::vector<std::pair<std::string, std::string>> keys;  // capability, string
  // What clears the screen where no alternate screen hides the game's at
  // the end; empty where one does.
  std::string clear;
  // Attributes off, cursor on, main screen back (or the screen cleared).
  std::string restore;
};

// Reads the entry of its own; for the one ncurses has read already, the
// current one, but for its keys, which are many to look up and wanted only
// once keys are read.
TerminalTraits ReadTerminalTraits(const char* term);
TerminalTraits TraitsOfCurrentTerminal(const char* term);
std::vector<std::pair<std::string, std::string>> KeysOfCurrentTerminal();
void ForEachKeyOfCurrentTerminal(const std::function<void(std::string_view cap, std::string_view value)>& each);
// Whether the type can show 40-column colour text at all.
bool ShowsColorText(const TerminalTraits& traits);
// Why not, as a line for the ordinary screen.
std::string NoColorTextReason(const char* term, const TerminalTraits& traits);
KeyDecoder MakeKeyDecoder(const TerminalTraits& traits, bool utf8);
// For the terminal ncurses now drives: it is not to set the terminal's
// colours back to their defaults (orig_colors) when it takes the screen
// again after a stop. The game changes no colour of the terminal's, so
// that would only undo a palette of the player's own.
void KeepPlayersPalette();
