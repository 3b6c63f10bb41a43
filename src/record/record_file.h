// Where a form of the player's record keeps its lines (record.h): a file
// under $XDG_STATE_HOME/zenkapur (by default ~/.local/state/zenkapur) on
// POSIX, under %LOCALAPPDATA%\ZenKAPur on Windows, in the page's local
// storage in a browser. One form per system, chosen at build time
// (record_file_posix.cc, record_file_windows.cc, record_file_browser.cc).
//
// The game never needs its record: whatever the system refuses (no home, a
// read-only or full disk, a link, a FIFO or a folder in the way) leaves the
// game as it is; what was refused is said once the game is over, and by
// /stats. Nothing is followed or written through a link. Only whole lines
// are ever added, each with one append, so two games that end at once never
// mix their lines; and nothing is ever rewritten or removed.
#pragma once

#include <string_view>

#include "record/record.h"

// Adds `line` (LF included) to the end of the record, as RecordAppendBytes
// has it. The folders are made for the player only. False when anything was
// refused; `refused` then names the record and, as its note, why.
bool AppendToRecord(std::string_view line, RecordPlace* refused = nullptr);

// What was appended is made durable; before the next game starts. Costs
// nothing when nothing is pending.
void SettleRecord();

// The record as far as it can be read: from RecordReadStart, never through
// a link, nothing but the player's own file; and whether a game could be
// kept there (place.refused). `cut`: the text starts inside the record.
struct RecordContents {
  Text text;
  bool cut = false;
  RecordPlace place;
};
RecordContents ReadRecord();
