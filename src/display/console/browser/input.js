// Keys, taps and files: keydowns go to the program, except Enter and Space
// on a focused control, which press it, and Ctrl+C or Cmd+C with text
// selected, which copies it; a control pressed with the mouse or a finger
// leaves the focus with the game; a tap on a letter of the panel
// types it, anywhere else on the screen it is a press (it closes the help
// or the failure report); "Open a WORDS.DAT" and a file dropped on the page
// start the program again with that bank, asking first when a game is
// under way, as following the link to the word of the day, or from it to a
// random word, does.
import { Ended, Loaded, Playing, Send, Shown, Start, Tap, Tell, UseBank } from './run.js';
import { canvas, CellUnder, Ready } from './screen.js';

const bankInput = document.getElementById('bank');
const output = document.getElementById('output');
const game = document.getElementById('game');
const daily = document.getElementById('daily');

const kRestartKeys = new Set(['Enter', 'Escape', 'Backspace', 'F1']);

// Where Enter and Space are the control's own.
const OwnsKeys = (target) => target instanceof Element &&
  target.closest('button, a[href], input, select, textarea, summary') !== null;

function Copies(event) {
  if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'c') return false;
  const selection = getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== '';
}

// Any key or tap once the program has ended starts it again.
export function Press(key) {
  if (Ended()) return void Start();
  Send(key);
}

addEventListener('keydown', (event) => {
  if (event.isComposing || Copies(event)) return;
  if ((event.key === 'Enter' || event.key === ' ') && OwnsKeys(event.target)) return;
  if (Ended()) {
    // A held key that ended the program must not start it again at once.
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.repeat;
    if (plain && (event.key.length === 1 || kRestartKeys.has(event.key))) {
      event.preventDefault();
      Start();
    }
    return;
  }
  if (Send(event.key, event)) event.preventDefault();
});

function TapScreen(event) {
  if (Ended()) return void Start();
  if (!Ready()) return;
  const [row, col] = CellUnder(event.clientX, event.clientY);
  // A tap anywhere on a panel letter's tile types it.
  const shown = Shown();
  const key = shown && shown.panel && shown.panel.find(({ tile: [top, left, bottom, right] }) =>
    row >= top && row <= bottom && col >= left && col <= right);
  if (key) return void Send(key.letter.toLowerCase());
  Tap();
}
canvas.addEventListener('click', TapScreen);
output.addEventListener('click', () => { if (Ended()) Start(); });

// A control clicked by mouse or finger (a click with a count) leaves the
// next Enter, Space or letter to the game.
document.addEventListener('click', (event) => {
  if (event.detail === 0 || !(event.target instanceof Element)) return;
  if (event.target.closest('button, a[href]')) game.focus({ preventScroll: true });
});

daily.addEventListener('click', (event) => {
  if (Playing() && !confirm(`${daily.textContent}? The game under way is left.`)) event.preventDefault();
});

for (const button of document.querySelectorAll('#keys button[data-key]')) {
  // Focus stays where it was, so that a tap leaves no button to press again.
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => Press(button.dataset.key));
}

async function OpenBank(file) {
  if (!file || !Loaded()) return;
  if (Playing() && !confirm(`Start again with ${file.name}? The game under way is left.`)) return;
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    Tell(`${file.name} could not be read: ${error.message}`);
    return;
  }
  UseBank(bytes);
  Start();
}

const open = document.getElementById('open');
open.addEventListener('mousedown', (event) => event.preventDefault());
open.addEventListener('click', () => bankInput.click());
bankInput.addEventListener('change', () => {
  OpenBank(bankInput.files[0]);
  bankInput.value = '';
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  OpenBank(event.dataTransfer.files[0]);
});
