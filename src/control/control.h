// Game control: the command line, the loop of games, the help key handler
// and the one program end.
#pragma once

#include <string_view>

#include "display/console/console.h"

// The arguments joined with single blanks, leading blanks removed, cut at CR
// or NUL, A-Z lower-cased.
Text CommandTail(int argc, const char* const* argv);

// Runs the program to its end and returns the exit status.
int RunProgram(const Text& command_tail);

// Never returns: the program goes on into the games.
[[noreturn]] void Main(const Text& command_tail);

[[noreturn]] void EndProgram();

void HelpKeyHandler();
