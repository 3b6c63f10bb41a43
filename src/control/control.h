// Game control: the command line, the loop of games and the help key
// handler. The one program end, EndProgram, is with the shared records.
#pragma once

#include "text/text.h"

// The arguments joined with single blanks, leading blanks removed, cut at CR
// or NUL, A-Z lower-cased.
Text CommandTail(int argc, const char* const* argv);

// Runs the program to its end and returns the exit status.
int RunProgram(const Text& command_tail);

// Never returns: the program goes on into the games.
[[noreturn]] void Main(const Text& command_tail);

// The opening help: the help box over the first board until a key.
void OpeningHelp();

void HelpKeyHandler();
