// The letter keyboard below the screen, for phones and screen readers: the
// 26 letters in the QWERTY rows, Enter and Backspace on the bottom one, each
// a real button coloured as the game's panel colours its letter at that
// moment and named with its letter and what that colour means, as the
// program tells them. Shown by default where the pointer is coarse; the
// player's choice is remembered.
import { Css, kRgb } from './screen.js';
import { StateWords } from './words.js';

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
  // Hidden, the letters stay in the accessibility tree with their states,
  // out of sight and out of the Tab order (Enter and Backspace are the
  // other buttons then).
  const Show = () => {
    document.body.classList.toggle('keyboard-shown', shown);
    board.classList.toggle('unseen', !shown);
    for (const button of board.querySelectorAll('button')) {
      button.tabIndex = shown ? 0 : -1;
      if (button.dataset.key.length > 1) button.hidden = !shown;
    }
    toggle.setAttribute('aria-expanded', String(shown));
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

// Each key as the panel shows its letter now (`shown`, browser_page.h);
// while the panel is not on the screen the keys stay as they were.
export function ShowKeyColors(shown) {
  if (!shown.panel || keys.size === 0) return;  // none yet: made with the first screen
  for (const { letter, state, color } of shown.panel) {
    const button = keys.get(letter);
    if (button.dataset.color === String(color) && button.dataset.state === state) continue;
    button.dataset.color = String(color);
    button.dataset.state = state;
    const rgb = kRgb[color & 15];
    const light = 0.3 * (rgb >> 16) + 0.59 * (rgb >> 8 & 255) + 0.11 * (rgb & 255) > 100;
    button.style.setProperty('--key', Css(color));
    button.style.setProperty('--ink', light ? '#000' : '#fff');
    button.setAttribute('aria-label', `${letter}, ${StateWords(state) || 'not tried'}`);
  }
}
