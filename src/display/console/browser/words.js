// Words for what the screen shows, for players who cannot see it: a live
// region says what changes (the help, the letters typed, each scored guess,
// the messages), and a visually hidden table of the board's six rows, kept
// in step with the screen, lets them go back over the guesses. What the
// screen shows is the program's to tell (browser_page.h, paint): this module
// only puts it into sentences.
import { layout, RowText } from './screen.js';

const kFlashQuiet = 1000;  // ms in which the same message is not said again

const spoken = document.getElementById('spoken');
const boardTable = document.getElementById('board');

// Words the same as the last are told apart by a no-break space, so that
// they are said again.
export function Say(words) {
  if (words.length === 0) return;
  const text = words.join(' ');
  spoken.textContent = spoken.textContent === text ? `${text}\u00a0` : text;
}

// What was last said, for one run.
export function Heard() {
  return { help: false, rows: [], entry: null, message: '', prompt: '', lastSaid: '',
           lastSaidAt: -Infinity, lines: [] };
}

// A letter's state in words; null for one typed and not scored, or untried.
const kStateWords = { correct: 'right spot', present: 'elsewhere', absent: 'not in the word' };
export const StateWords = (state) => kStateWords[state] || null;

// The help's lines, each example's word before the line that tells of it
// (the line that names its letter).
function HelpWords(help) {
  const lines = help.lines.map((line) => {
    const example = help.examples.find((e) => line.includes(`'${e.word[e.tile]}'`));
    return example ? `${example.word}, spelled ${example.word.split('').join(' ')}: ${line}.` : line;
  });
  return `Help. ${lines.join(' ')} Press a key to close the help.`;
}

// Each tile of board row r (1-6): its letter and what its colour means
// (null: typed, not scored), or null where the tile is empty.
const RowCells = (shown, r) =>
  shown.board[r - 1].map((tile) => tile && { letter: tile.letter, meaning: StateWords(tile.state) });

function ScoreWords(r, cells) {
  if (cells.some((cell) => !cell || !cell.meaning)) return null;
  return `Guess ${r}: ${cells.map((cell) => `${cell.letter} ${cell.meaning}`).join(', ')}.`;
}

// The hidden table: a row a guess, a cell a letter.
function ShowBoard(shown, inPlay, ended) {
  for (let r = 1; r <= 6; ++r) {
    const cells = RowCells(shown, r);
    const tableRow = boardTable.rows[r];
    const scored = (r < inPlay || ended) && ScoreWords(r, cells) !== null;
    cells.forEach((cell, c) => {
      const text = !cell ? 'empty' : scored ? `${cell.letter}, ${cell.meaning}` : cell.letter;
      const td = tableRow.cells[c + 1];
      if (td.textContent !== text) td.textContent = text;
    });
  }
}

export function Describe(heard, shown) {
  const said = [];
  if (shown.help) {
    if (!heard.help) said.push(HelpWords(shown.help));
    heard.help = true;
    return Say(said);
  }
  if (heard.help) said.push('Help closed.');
  heard.help = false;
  const inPlay = shown.counter;
  if (inPlay > 0) {
    const ended = shown.prompt === 'play again';
    ShowBoard(shown, inPlay, ended);
    for (let r = 1; r <= 6; ++r) {
      const cells = RowCells(shown, r);
      const letters = cells.map((cell) => (cell ? cell.letter : ' ')).join('').trim();
      const words = (r < inPlay || ended) && letters.length === 5 ? ScoreWords(r, cells) : null;
      if (words && heard.rows[r] !== words) said.push(words);
      heard.rows[r] = words;
      const fresh = r === 1 && inPlay === 1 && !letters && (heard.entry === null || heard.prompt === 'play again');
      if (fresh && !ended) {
        heard.entry = letters;
        said.push('New game. Guess 1 of 6.');
      } else if (r === inPlay && !ended && !words && letters !== heard.entry) {
        heard.entry = letters;
        said.push(letters ? `Typed ${letters.split('').join(' ')}.` : 'Row empty.');
      }
    }
    const message = shown.message;
    const now = performance.now();
    if (message && message !== heard.message) {
      // A prompt each time it is shown; a flashed message once a second.
      if (shown.prompt || message !== heard.lastSaid || now - heard.lastSaidAt > kFlashQuiet) said.push(message);
      heard.lastSaid = message;
      heard.lastSaidAt = now;
    } else if (!message && heard.prompt === 'give up' && !ended) {
      said.push('Not given up: guess on.');
    }
    heard.message = message;
    heard.prompt = shown.prompt;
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
