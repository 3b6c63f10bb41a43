// A browser's keydown turned into the key texts of PollKey. Pure, and free
// of emscripten, so it is built and tested anywhere.
//
// Model: a keydown names its key by the DOM's `key`: the character the
// layout made of it (its case already decided by Shift and Caps Lock), or a
// name such as "F1", "Enter" or "Shift"; beside it the modifiers held. A
// character is its code page 437 byte (Ctrl with a letter gives the control
// code, Ctrl+C 3; Ctrl with Alt and a character is AltGr: the character); a
// character outside code page 437, or one whose byte is a control code, is
// no key. Alt with a character gives code 0 and the PC's Alt scan code, or
// nothing where the PC has none. F1-F12, the cursor and editing keys are
// code 0 and the PC scan code for the key and the modifier held (Shift+F1
// 84, Ctrl+F1 94, Alt+F1 104). Shift, Ctrl or Alt alone is a press without a
// key, which ends WaitKey only. With the Meta key held the key is the
// browser's alone.
//
// The page claims (keeps the browser's own action from) only the keys the
// game uses: the letters, Space (the key that closes the help, which would
// scroll the page), Backspace, Enter, Esc, F1 in every form and Ctrl+C.
// Every other key still reaches the game, and the browser acts on it too
// (F5, Ctrl+R, Tab).
#pragma once

#include <string_view>

#include "display/console/console.h"

struct BrowserKeyEvent {
  std::string_view key;  // UTF-8, as the DOM gives it
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

struct BrowserKey {
  bool press = false;    // the console sees a key press
  Text key;              // its key text; empty for a modifier alone
  bool claimed = false;  // the page prevents the browser's default action
};

BrowserKey TranslateBrowserKey(const BrowserKeyEvent& event);
