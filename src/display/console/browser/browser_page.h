// The page protocol: every call the program makes into the page around it,
// and every export the page calls. The page's side is the object it hands
// the module as `zenkapurPage` (run.js beside it); the link exports the
// functions of the extern "C" block below by their names, read from this
// file (cmake/web.cmake), so the list is kept here only; those marked
// "waits" may be on the stack when the program waits (Asyncify).
//
// Cells go as four bytes each: index (two bytes, low first, row by row from
// the top left), byte, colour. What is handed over as JSON is an object
// whose fields are read by name.
#pragma once

#include <cstdint>
#include <string_view>

// The longest key value the page hands over, in bytes.
inline constexpr int kPageKeyBytes = 64;

// ---- The program's calls into the page (zenkapurPage.NAME)

// open(): full-screen mode begins; the canvas is blank before it.
void PageOpen();
// close(): full-screen mode ends; the canvas is blanked.
void PageClose();
// paint(cells, clear, shown): the changed cells, after the whole canvas is
// blanked where `clear` says so; `shown`, what the screen shows now in
// words, is JSON (null where the device was given no reading of it):
//   {"help": null, or the help box's {"lines": its words line by line,
//      "examples": [{"word", "tile": 0-4, "state"}]},
//    "counter": the row in play as the counter box says it, 0 without one,
//    "board": 6 rows of 5 tiles, each null (no letter) or {"letter",
//      "state": "typed", "correct", "present" or "absent"},
//    "panel": null while the letter panel is not all there, else 26
//      {"letter", "state" ("untried" or a scoring one), "color": 0-15,
//      "tile": [top, left, bottom, right] (1-based cells)}, A first,
//    "prompt": "give up", "play again" or "",
//    "message": the message line and the one below it, as said}.
void PagePaint(const uint8_t* cells, int count, bool clear, std::string_view shown_json);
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
// hard(): the page's "Hard mode" switch is on.
bool PageHardMode();

// ---- The program's exports (Module._NAME), called by the page

extern "C" {
// A buffer of `size` bytes for the bank's WORDS.DAT, filled by the page
// before zenkapur_run; a run handed none plays as a folder without one.
char* zenkapur_bank_buffer(int size);
// Runs the program once with `tail` as its command tail; through ccall with
// async: the promise settles with the exit status. One run an instance.
int zenkapur_run(const char* tail);  // waits
// A buffer of kPageKeyBytes for a key value, UTF-8, filled by the page
// before zenkapur_key.
char* zenkapur_key_buffer();
// A keydown, its key value the first `length` bytes of the buffer; 1 when
// the page should keep the browser's own action from it. Called only while
// the program waits.
int zenkapur_key(int length, int shift, int ctrl, int alt, int meta);
// A tap that types nothing: a press, which ends a wait for any key.
void zenkapur_tap();
// The glyphs of code page 437's 256 bytes in their order, UTF-8: one call
// for the page's whole table (none of them is NUL).
const char* zenkapur_glyphs();
// JSON: the screen's size, the key buffer's, and the record's key in local
// storage: {"cols", "rows", "keyBytes", "recordKey"}.
const char* zenkapur_layout();
// JSON: the player's figures, read from the record as /stats reads them:
// {"played", "won", "wonAt": [6], "lost", "gaveUp", "run", "best",
// "notUnderstood", "kept": whether a game can be kept, "why": why not,
// "text": the figures as the panel says them, the days' among them, one
// paragraph (PanelText)}.
const char* zenkapur_record_figures();
// A buffer of `size` bytes for a page's own lines of the record, UTF-8,
// filled by the page before zenkapur_record_summary; it lasts until the
// next call.
char* zenkapur_lines_buffer(int size);
// The last game of the first `length` bytes of the lines buffer, or of the
// record where `length` is negative, to share, as /share prints it
// (ShareText), its lines joined by LF: its result and a row of marks a
// guess, without a letter. Empty when there is no game.
const char* zenkapur_record_summary(int length);
}
