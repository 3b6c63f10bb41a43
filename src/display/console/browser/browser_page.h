// The page protocol: every call the program makes into the page around it,
// and every export the page calls. The page's side is the object it hands
// the module as `zenkapurPage` (run.js beside it); the link exports the
// functions of the extern "C" block below by their names, read from this
// file (cmake/web.cmake), so the list is kept here only.
//
// Cells go as four bytes each: index (two bytes, low first, row by row from
// the top left), byte, colour. What is handed over as JSON is an object
// whose fields are read by name.
#pragma once

#include <cstdint>
#include <string_view>

// ---- The program's calls into the page (zenkapurPage.NAME)

// open(): full-screen mode begins; the canvas is blank before it.
void PageOpen();
// close(): full-screen mode ends; the canvas is blanked.
void PageClose();
// paint(cells, clear): the changed cells, after the whole canvas is blanked
// where `clear` says so.
void PagePaint(const uint8_t* cells, int count, bool clear);
// write(text, lineEnd): plain output outside full screen (/about, /stats,
// the failure report's reason), UTF-8; the system's call
// (system/browser/browser_system.cc).
// wait(timeoutMs): a promise that settles at the next wake(), or after
// `timeout_ms`; a negative timeout sets no timer. The program unwinds to the
// browser until it settles.
void PageWait(int timeout_ms);
// wake(): a key press has arrived for a wait in progress.
void PageWake();
// recorded(): a game's line was kept; the figures are read again. The
// system's call (system/browser/record_file.cc).
// caption(text): a line above the canvas, never inside it (the word of
// the day's number while it is played), UTF-8; an empty one takes it away.
void PageCaption(std::string_view utf8);

// ---- The program's exports (Module._NAME), called by the page

extern "C" {
// Runs the program once with `tail` as its command tail; through ccall with
// async: the promise settles with the exit status. One run an instance.
int zenkapur_run(const char* tail);
// A buffer of 64 bytes for a key value, UTF-8, filled by the page before
// zenkapur_key.
char* zenkapur_key_buffer();
// A keydown, its key value the first `length` bytes of the buffer; 1 when
// the page should keep the browser's own action from it. Called only while
// the program waits.
int zenkapur_key(int length, int shift, int ctrl, int alt, int meta);
// A tap that types nothing: a press, which ends a wait for any key.
void zenkapur_tap();
// The Unicode code point of code page 437 byte `byte`'s glyph.
int zenkapur_glyph(int byte);
// JSON: the screen's size and where the board's and the panel's letters
// are: {"cols", "rows", "board": [6 rows of 5 [row, col]], "panel": [26
// [row, col], A first], "counter": [row, col]} (1-based).
const char* zenkapur_layout();
// JSON: the colours of the run's palette by meaning: {"correct", "present",
// "absent", "untried"}.
const char* zenkapur_palette();
// JSON: the player's figures, read from the record as /stats reads them:
// {"played", "won", "wonAt": [6], "lost", "gaveUp", "run", "best",
// "notUnderstood", "kept": whether a game can be kept, "why": why not,
// "text": the figures as the panel says them, the days' among them, one
// paragraph (PanelText)}.
const char* zenkapur_record_figures();
// The last game of the record, to share, as /share prints it (ShareText),
// its lines joined by LF: its result and a row of marks a guess, without a
// letter. Empty when no game is kept.
const char* zenkapur_record_summary();
}
