// The program's runs: each start is a fresh instance of the compiled
// program, so every start is from the opening, as a new process would be,
// with the query string, URL-decoded, as its command tail (?/mono, ?/about,
// ?/daily: the page's "Word of the day" link; ?/hard, ?/daily /hard).
// The page's side of the protocol (src/display/console/browser_page.h) is
// the object PageFor makes for each run.
import { HardMode } from './hard.js';
import { ShowKeyColors } from './keyboard.js';
import { ShowRecord } from './record.js';
import { Blank, layout, Learn, Paint } from './screen.js';
import { Describe, Heard, Say } from './words.js';

const game = document.getElementById('game');
const output = document.getElementById('output');
const state = document.getElementById('state');
const siteBank = document.getElementById('site-bank');
const caption = document.getElementById('caption');
const daily = document.getElementById('daily');

let program = null;      // the compiled program, instantiated once a run
let shippedBank = null;  // the site's WORDS.DAT, or null where it has none
let playerBank = null;   // a WORDS.DAT the player opened
let run = null;          // the run in progress, or the last one
const early = [];        // keys typed before the run could take them, in order

export const Loaded = () => program !== null;
export const Ended = () => run !== null && run.ended;
export const Status = () => (run && run.ended ? run.status : null);
// What the screen of the latest run shows, as the program last told it.
export const Shown = () => (run ? run.shown : null);

// What the program calls on the page, for one run; a run that was left
// (for a player's WORDS.DAT) is deaf to all of it.
function PageFor(current) {
  const live = () => run === current;
  return {
    open() {
      if (live()) game.classList.remove('text');
    },
    close() {
      if (!live()) return;
      Blank();
      current.shown = null;
    },
    paint(changes, clear, shown) {
      if (!live()) return;
      Paint(changes, clear);
      current.shown = shown;
      Describe(current.heard, shown);
      ShowKeyColors(shown);
    },
    // Text outside full screen (/about, /stats, a failure's reason) takes
    // the place of the blank screen.
    write(text, lineEnd) {
      if (!live()) return;
      game.classList.add('text');
      output.textContent += text + (lineEnd ? '\n' : '');
      if (lineEnd && output.textContent.trim()) Say([output.textContent.trim()]);
    },
    wait(timeoutMs) {
      return new Promise((resolve) => {
        if (!live()) return;  // never settles: the run is over
        current.wake = () => {
          clearTimeout(current.timer);
          current.timer = null;
          current.wake = null;
          resolve();
        };
        if (timeoutMs >= 0) current.timer = setTimeout(current.wake, timeoutMs);
      });
    },
    wake() { if (current.wake) current.wake(); },
    // Above the screen, never on it: the word of the day's number.
    caption(text) { if (live()) caption.textContent = text; },
    // A game was kept; the figures are read again once the program is out.
    recorded() { queueMicrotask(() => { if (live()) ShowRecord(current.module); }); },
    // Asked as a game begins and as its first guess is entered.
    hard() { return HardMode(); },
  };
}

export function CommandTail() {
  const query = location.search.slice(1);
  try {
    return decodeURIComponent(query);
  } catch {
    return query;  // not percent-encoded after all
  }
}

let tail = CommandTail();
// As the program reads it: leading spaces dropped, in any case.
const IsDaily = () => tail.replace(/^ +/, '').toLowerCase() === '/daily';

function ShowWayOn() {
  daily.textContent = IsDaily() ? 'Play a random word' : 'Word of the day';
  daily.href = IsDaily() ? location.pathname : '?/daily';
}
ShowWayOn();

function Leave(current) {
  clearTimeout(current.timer);
  current.timer = null;
  current.wake = null;
}

// A word of the program's state, shown and said.
export function Tell(text) {
  state.textContent = text;
  Say([text]);
}

let drawn = null;  // called once a run has drawn its first screen

export function OnceDrawn(then) { drawn = then; }

export async function Start() {
  if (!program) return;
  if (run) {
    Leave(run);
    if (!run.ended) Blank();  // left in the middle: its screen goes
  }
  const current = { status: null, ended: false, wake: null, timer: null, module: null,
                    heard: Heard(), shown: null, bank: playerBank };
  run = current;
  output.textContent = '';
  state.textContent = '';
  caption.textContent = '';
  siteBank.hidden = true;
  game.classList.remove('text');
  const page = PageFor(current);
  const module = await createZenkapur({
    // At once, from the compiled program: no task between the page's
    // modules and the program's first screen.
    instantiateWasm(imports, receive) {
      receive(new WebAssembly.Instance(program, imports), program);
      return {};
    },
    print(text) { page.write(text, true); },
    printErr(text) { page.write(text, true); },
    zenkapurPage: page,
  });
  if (run !== current) return;
  current.module = module;
  Learn(module);
  const bank = playerBank || shippedBank;
  if (bank) {
    const buffer = module._zenkapur_bank_buffer(bank.length);
    module.HEAPU8.set(bank, buffer);  // after it: the memory may have grown
  }
  let status = null;
  try {
    let ran;
    try {
      ran = module.ccall('zenkapur_run', 'number', ['string'], [tail], { async: true });
    } finally {
      // The figures beside the board once the program has drawn its first
      // screen, not before it.
      ShowRecord(module);
      if (drawn) {
        const then = drawn;
        drawn = null;
        then();
      }
    }
    // The keys typed while it loaded, now that it waits for them.
    for (const [key, mods] of early.splice(0)) Send(key, mods);
    status = await ran;
  } catch (error) {
    if (run !== current) return;
    current.ended = true;
    caption.textContent = '';
    Tell(`The program stopped on an error (${error}). ` +
           'Press a key or tap the screen to start it again.');
    return;
  }
  if (run !== current) return;
  current.status = status;
  current.ended = true;
  caption.textContent = '';
  if (status !== 0 && current.bank) {
    // The player's file failed it; the next start is with the site's bank.
    playerBank = null;
    siteBank.hidden = false;
    Tell('The WORDS.DAT you opened cannot be played; what is wrong with it is above. ' +
           "Press a key or tap here to play with the site's own word bank, or open another.");
    return;
  }
  if (status === 0 && IsDaily()) {
    // The day's word is done: on to a random word.
    tail = '';
    history.replaceState(null, '', location.pathname + location.hash);
    ShowWayOn();
    Tell(`The program has ended (exit status ${status}). ` +
         'Press a key or tap the screen to play a random word.');
    return;
  }
  Tell(`The program has ended (exit status ${status}). ` +
         'Press a key or tap the screen to start it again.');
}

// A key for the program; true when the browser's own action is to be kept
// from it. Before the program takes keys they wait in order.
export function Send(key, mods = {}) {
  if (!program || !run || (!run.module && !run.ended)) {
    early.push([key, { shiftKey: mods.shiftKey, ctrlKey: mods.ctrlKey, altKey: mods.altKey,
                       metaKey: mods.metaKey }]);
    return true;
  }
  const module = !run.ended && run.module;
  if (!module) return false;
  const encoded = new TextEncoder().encode(key);
  if (encoded.length > layout.keyBytes) return false;
  const buffer = module._zenkapur_key_buffer();
  module.HEAPU8.set(encoded, buffer);
  return module._zenkapur_key(encoded.length, mods.shiftKey ? 1 : 0, mods.ctrlKey ? 1 : 0,
                              mods.altKey ? 1 : 0, mods.metaKey ? 1 : 0) !== 0;
}

export function Tap() {
  if (run && run.module && !run.ended) run.module._zenkapur_tap();
}

// A game is under way: a run that is not over and has been past the opening.
export const Playing = () => run !== null && !run.ended && run.heard.rows.length > 0;

export function UseProgram(compiled, bank) {
  program = compiled;
  shippedBank = bank;
}

export function UseBank(bytes) { playerBank = bytes; }

siteBank.addEventListener('click', () => {
  playerBank = null;
  Start();
});
