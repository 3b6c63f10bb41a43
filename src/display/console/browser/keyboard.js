// The letter keyboard below the screen, for phones and screen readers: the
// 26 letters in the QWERTY rows, Enter and Backspace on the bottom one, each
// a real button coloured as the game's panel colours its letter at that
// moment (read from the screen's cells) and named with its letter and what
// that colour means. Shown by default where the pointer is coarse; the
// player's choice is remembered.
import { ColorAt, Css, kRgb, layout, PanelShown } from './screen.js';
import { Meaning } from './words.js';

const kRows = ['QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM'];
const kShownKey = 'zenkapur.keyboard';

const board = document.getElementById('letters');
const toggle = document.getElementById('keyboard');
const keys = new Map();  // letter -> button

function Key(label, key, name) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.dataset.key = key;
  if (name) button.setAttribute('aria-label', name);
  return button;
}

// Builds the keys; `press(key)` is given each key value pressed.
export function MakeKeyboard(press) {
  kRows.forEach((letters, i) => {
    const row = document.createElement('div');
    row.className = 'row';
    if (i === 2) row.append(Key('Enter', 'Enter'));
    for (const letter of letters) {
      const button = Key(letter, letter.toLowerCase(), `${letter}, not tried`);
      button.dataset.state = 'untried';
      keys.set(letter, button);
      row.append(button);
    }
    if (i === 2) row.append(Key('⌫', 'Backspace', 'Backspace'));
    board.append(row);
  });
  board.addEventListener('mousedown', (event) => event.preventDefault());  // focus stays
  board.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) press(button.dataset.key);
  });

  let shown = matchMedia('(pointer: coarse)').matches;
  try {
    const kept = localStorage.getItem(kShownKey);
    if (kept !== null) shown = kept === 'shown';
  } catch {}
  const Show = () => {
    document.body.classList.toggle('keyboard-shown', shown);
    toggle.setAttribute('aria-pressed', String(shown));
  };
  Show();
  toggle.addEventListener('mousedown', (event) => event.preventDefault());
  toggle.addEventListener('click', () => {
    shown = !shown;
    Show();
    try {
      localStorage.setItem(kShownKey, shown ? 'shown' : 'hidden');
    } catch {}  // remembered for this page only
  });
}

const kStates = { 'right spot': 'correct', elsewhere: 'present', 'not in the word': 'absent' };

// Each key as the panel shows its letter now; while the panel is not on
// the screen the keys stay as they were.
export function ShowKeyColors(palette) {
  if (!PanelShown()) return;
  layout.panel.forEach(([row, col], n) => {
    const letter = String.fromCharCode(65 + n);
    const button = keys.get(letter);
    const color = ColorAt(row, col);
    const meaning = Meaning(color, palette);
    const state = meaning ? kStates[meaning] : 'untried';
    if (button.dataset.color === String(color) && button.dataset.state === state) return;
    button.dataset.color = String(color);
    button.dataset.state = state;
    const rgb = kRgb[color & 15];
    const light = 0.3 * (rgb >> 16) + 0.59 * (rgb >> 8 & 255) + 0.11 * (rgb & 255) > 100;
    button.style.setProperty('--key', Css(color));
    button.style.setProperty('--ink', light ? '#000' : '#fff');
    button.setAttribute('aria-label', `${letter}, ${meaning || 'not tried'}`);
  });
}
