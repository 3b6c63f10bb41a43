// The keys the tests, the bench and the harness press, in their two forms,
// each named once. The key decoder's own tests keep their tables of
// sequences.
#pragma once

#include <string_view>

#include "display/console/console.h"
#include "text/text.h"

// As a terminal in its usual modes (xterm's) sends them: typed into a
// pseudo-terminal by the end-to-end and Wine tests and the bench.
namespace keys {
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kShiftF1 = "\x1b[1;2P";
inline constexpr std::string_view kAltF1 = "\x1b[1;3P";
inline constexpr std::string_view kCtrlF1 = "\x1b[1;5P";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kCtrlZ = "\x1a";
}  // namespace keys

// As the console hands them to the game (PollKey's key texts): fed to the
// scripted device. A key without a code is code 0 and its PC scan code.
namespace key_texts {
inline const Text kF1 = kKeyF1;
inline const Text kShiftF1 = kKeyShiftF1;
inline const Text kAltF1 = kKeyAltF1;
inline const Text kCtrlF1 = kKeyCtrlF1;
inline const Text kF2{"\0\x3C", 2};
inline const Text kF10{"\0\x44", 2};
inline const Text kUp{"\0\x48", 2};
inline const Text kHome{"\0\x47", 2};
inline const Text kDelete{"\0\x53", 2};
inline const Text kEsc = "\x1b";
inline const Text kEnter = "\r";
inline const Text kBackspace = "\b";
inline const Text kCtrlC = "\x03";
}  // namespace key_texts
