// Words for what the screen shows, for players who cannot see it: a live
// region says what changes (the help, the letters typed, each scored guess,
// the messages), and a visually hidden table of the board's six rows, kept
// in step with the screen, lets them go back over the guesses.
import { ColorAt, layout, LetterAt, RowText } from './screen.js';

const kFlashQuiet = 1000;  // ms in which the same message is not said again
const kHelpLine = 'Guess the ZenKAPur in six tries.';
const kGiveUp = 'Give up (Y/N)?';

const spoken = document.getElementById('spoken');
const boardTable = document.getElementById('board');

export function Say(words) {
  if (words.length > 0) spoken.textContent = words.join(' ');
}

// What was last said, for one run.
export function Heard() {
  return { help: false, rows: [], entry: null, message: '', lastSaid: '', lastSaidAt: -Infinity,
           lines: [] };
}

export function Meaning(color, palette) {
  return color === palette.correct ? 'right spot'
       : color === palette.present ? 'elsewhere'
       : color === palette.absent ? 'not in the word' : null;
}

function HelpWords() {
  const lines = [];
  for (let row = 4; row <= 21; ++row) {
    const line = RowText(row, 3, 38).trim();
    if (line && !/[╒│╘]/.test(line)) lines.push(line);
  }
  return 'Help. ' + lines.join(' ') + ' Press a key to close the help.';
}

// The board's row in play from the counter box, or 0 where there is none.
function RowInPlay() {
  const [row, col] = layout.counter;
  const counter = /Guess (\d)\/6/.exec(RowText(row, col, layout.cols - 2));
  return counter ? Number(counter[1]) : 0;
}

// Each cell of board row r (1-6): its letter and what its colour means
// (null: typed, not scored), or null where the tile is empty.
function RowCells(r, palette) {
  return layout.board[r - 1].map((place) => {
    const letter = LetterAt(place);
    if (!/[A-Z]/.test(letter)) return null;
    return { letter, meaning: Meaning(ColorAt(...place), palette) };
  });
}

function ScoreWords(r, cells) {
  if (cells.some((cell) => !cell || !cell.meaning)) return null;
  return `Guess ${r}: ${cells.map((cell) => `${cell.letter} ${cell.meaning}`).join(', ')}.`;
}

// The hidden table: a row a guess, a cell a letter.
function ShowBoard(palette, inPlay, ended) {
  for (let r = 1; r <= 6; ++r) {
    const cells = RowCells(r, palette);
    const tableRow = boardTable.rows[r];
    const scored = (r < inPlay || ended) && ScoreWords(r, cells) !== null;
    cells.forEach((cell, c) => {
      const text = !cell ? 'empty' : scored ? `${cell.letter}, ${cell.meaning}` : cell.letter;
      const td = tableRow.cells[c + 1];
      if (td.textContent !== text) td.textContent = text;
    });
  }
}

export function Describe(heard, palette) {
  const said = [];
  if (RowText(4).includes(kHelpLine)) {
    if (!heard.help) said.push(HelpWords());
    heard.help = true;
    return Say(said);
  }
  if (heard.help) said.push('Help closed.');
  heard.help = false;
  const inPlay = RowInPlay();
  if (inPlay > 0) {
    const ended = RowText(24).includes('Play again');
    ShowBoard(palette, inPlay, ended);
    for (let r = 1; r <= 6; ++r) {
      const cells = RowCells(r, palette);
      const letters = cells.map((cell) => (cell ? cell.letter : ' ')).join('').trim();
      const words = (r < inPlay || ended) && letters.length === 5 ? ScoreWords(r, cells) : null;
      if (words && heard.rows[r] !== words) said.push(words);
      heard.rows[r] = words;
      if (r === inPlay && !ended && !words && letters !== heard.entry) {
        heard.entry = letters;
        said.push(letters ? `Typed ${letters.split('').join(' ')}.` : 'Row empty.');
      }
    }
    const message = [RowText(23).trim(), RowText(24).trim()].filter(Boolean).join(' ');
    const now = performance.now();
    if (message && message !== heard.message) {
      if (message !== heard.lastSaid || now - heard.lastSaidAt > kFlashQuiet) said.push(message);
      heard.lastSaid = message;
      heard.lastSaidAt = now;
    } else if (!message && heard.message === kGiveUp && !ended) {
      said.push('Not given up: guess on.');
    }
    heard.message = message;
  } else {
    // Neither board nor help: say each row that changed, as written.
    for (let row = 1; row <= layout.rows; ++row) {
      const line = RowText(row).trim();
      if (line && heard.lines[row] !== line) said.push(line);
      heard.lines[row] = line;
    }
  }
  Say(said);
}
