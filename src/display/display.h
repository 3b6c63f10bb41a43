// The play screen and the help screen.
#pragma once

// Leaves the cursor at row 23, column 1, colour 7.
void DrawBoard();
// Leaves the cursor at row 21, column 1, colour ColorAbsent.
void ShowHelp();
