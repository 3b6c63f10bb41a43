// The "Hard mode" switch beside the screen: the player's choice, kept in
// local storage, which the program asks for as each game begins and again
// as its first guess is entered (zenkapurPage.hard()), so that a change
// holds from the next game, or at once before a game's first guess. An
// address whose tail asks for hard mode (?/hard, ?/daily /hard) plays it
// whatever the switch says: the switch then shows it on, and cannot be
// turned off there.
const button = document.getElementById('hard');
const state = button.querySelector('.state');
const note = document.getElementById('hard-note');
const kKey = 'zenkapur.hard';

function Stored() {
  try {
    return localStorage.getItem(kKey) === 'on';
  } catch {
    return false;  // storage refused: the switch starts off
  }
}

let chosen = false;  // read as the switch is made
let byAddress = false;

function Show() {
  const on = chosen || byAddress;
  button.setAttribute('aria-checked', String(on));
  state.textContent = on ? 'on' : 'off';
  button.disabled = byAddress;
  note.textContent = byAddress
    ? 'Set by the address.'
    : 'Every letter found must be used in the next guesses: from the next game, or at once before the first guess.';
}

export const HardMode = () => chosen;

// `tail`: the command tail the program is started with.
export function MakeHardSwitch(tail) {
  chosen = Stored();
  byAddress = /^ *(\/hard( +\/daily)?|\/daily +\/hard)$/i.test(tail);
  Show();
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    chosen = !chosen;
    try {
      localStorage.setItem(kKey, chosen ? 'on' : 'off');
    } catch {
      // Not remembered; it holds for this page.
    }
    Show();
  });
  // Another tab's choice.
  addEventListener('storage', (event) => {
    if (event.key !== kKey) return;
    chosen = Stored();
    Show();
  });
}
