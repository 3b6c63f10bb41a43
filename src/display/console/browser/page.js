// The page around the program: it paints the cells the program hands it on
// the canvas, in the VGA font and the PC's colours; passes keydowns, taps on
// the letter panel and the buttons to the program; says in words what the
// screen shows, for players who cannot see it; and starts the program again
// when it has ended, or with a player's own WORDS.DAT. Nothing leaves the
// page: the only requests are for the site's own files.
//
// Each run is a fresh instance of the program, so every start is from the
// opening, as a new process would be. The query string, URL-decoded, is the
// command tail: ?/mono, ?/about, ?/daily (the page's "Word of the day"
// link), whose caption the program sets above the screen.
'use strict';

(() => {
  const kCols = 40;
  const kRows = 25;
  const kCellWidth = 16;  // 8 dots, each doubled as in 40-column mode
  const kCellHeight = 16;
  const kBlank = 32;
  const kGrey = 7;
  // The PC's own 16 text colours.
  const kRgb = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
  // As ImageData pixels, little-endian RGBA.
  const kPixel = kRgb.map((c) => (0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | c >> 16) >>> 0);

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(kCols * kCellWidth, kRows * kCellHeight);
  const pixels = new Uint32Array(image.data.buffer);
  const output = document.getElementById('output');
  const state = document.getElementById('state');
  const spoken = document.getElementById('spoken');
  const bankInput = document.getElementById('bank');
  const figures = document.getElementById('figures');
  const bars = document.getElementById('bars');
  const share = document.getElementById('share');
  const shared = document.getElementById('shared');
  const caption = document.getElementById('caption');

  // What the canvas shows, cell by cell, row by row from the top left.
  const bytes = new Uint8Array(kRows * kCols).fill(kBlank);
  const colors = new Uint8Array(kRows * kCols).fill(kGrey);

  let font = null;      // 16 bytes a glyph, in code page 437 order
  let glyphs = null;    // the Unicode character of each byte's glyph
  let program = null;   // the compiled program, instantiated once a run
  let shippedBank = null;
  let playerBank = null;
  let run = null;       // the run in progress, or the last one

  // ---- The screen

  function PaintCell(index, byte, color) {
    const fg = kPixel[color & 15];
    const bg = kPixel[0];
    const width = kCols * kCellWidth;
    let at = Math.floor(index / kCols) * kCellHeight * width + (index % kCols) * kCellWidth;
    for (let y = 0; y < kCellHeight; ++y, at += width) {
      const bits = font[byte * kCellHeight + y];
      for (let x = 0; x < 8; ++x) {
        const pixel = bits & (0x80 >> x) ? fg : bg;
        pixels[at + 2 * x] = pixel;
        pixels[at + 2 * x + 1] = pixel;
      }
    }
  }

  // Four bytes a cell: index (low, high), byte, colour, after the whole
  // canvas blank where `clear` says so. Only the rectangle around what
  // changed is put on the canvas.
  function Paint(changes, clear) {
    let top = kRows, bottom = -1, left = kCols, right = -1;
    if (clear) {
      Blank(false);
      top = left = 0;
      bottom = kRows - 1;
      right = kCols - 1;
    }
    for (let i = 0; i < changes.length; i += 4) {
      const index = changes[i] | changes[i + 1] << 8;
      bytes[index] = changes[i + 2];
      colors[index] = changes[i + 3];
      PaintCell(index, bytes[index], colors[index]);
      const row = Math.floor(index / kCols), col = index % kCols;
      top = Math.min(top, row);
      bottom = Math.max(bottom, row);
      left = Math.min(left, col);
      right = Math.max(right, col);
    }
    if (bottom < 0) return;
    context.putImageData(image, 0, 0, left * kCellWidth, top * kCellHeight,
                         (right - left + 1) * kCellWidth, (bottom - top + 1) * kCellHeight);
  }

  function Blank(put = true) {
    bytes.fill(kBlank);
    colors.fill(kGrey);
    pixels.fill(kPixel[0]);
    if (put) context.putImageData(image, 0, 0);
  }

  function RowText(row, from = 1, to = kCols) {
    let text = '';
    for (let col = from; col <= to; ++col) text += glyphs[bytes[(row - 1) * kCols + col - 1]];
    return text;
  }

  function ColorAt(row, col) { return colors[(row - 1) * kCols + col - 1]; }

  // ---- Words for what the screen shows

  const kTileLetterCols = [5, 8, 11, 14, 17];
  const kFlashQuiet = 1000;  // ms in which the same message is not said again

  function Say(words) {
    if (words.length > 0) spoken.textContent = words.join(' ');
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
    const counter = /Guess (\d)\/6/.exec(RowText(21, 21, 38));
    return counter ? Number(counter[1]) : 0;
  }

  function ScoreWords(r, score) {
    const letterRow = 3 * r + 3;
    const words = [];
    for (const col of kTileLetterCols) {
      const letter = RowText(letterRow, col, col);
      const color = ColorAt(letterRow, col);
      const meaning = color === score.correct ? 'right spot'
                    : color === score.present ? 'elsewhere'
                    : color === score.absent ? 'not in the word' : null;
      if (!/[A-Z]/.test(letter) || meaning === null) return null;
      words.push(`${letter} ${meaning}`);
    }
    return `Guess ${r}: ${words.join(', ')}.`;
  }

  function Describe(current) {
    const said = [];
    const heard = current.heard;
    if (RowText(4).includes('Guess the ZenKAPur in six tries.')) {
      if (!heard.help) said.push(HelpWords());
      heard.help = true;
      return Say(said);
    }
    heard.help = false;
    const inPlay = RowInPlay();
    if (inPlay > 0) {
      const ended = RowText(24).includes('Play again');
      const score = current.scoreColors();
      for (let r = 1; r <= 6; ++r) {
        const letters = kTileLetterCols.map((col) => RowText(3 * r + 3, col, col)).join('').trim();
        const words = (r < inPlay || ended) && letters.length === 5 ? ScoreWords(r, score) : null;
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
      }
      heard.message = message;
    } else {
      // Neither board nor help: say each row that changed, as written.
      for (let row = 1; row <= kRows; ++row) {
        const line = RowText(row).trim();
        if (line && heard.lines[row] !== line) said.push(line);
        heard.lines[row] = line;
      }
    }
    Say(said);
  }

  // ---- The player's record, as the program reads it from local storage

  function ShowRecord(module) {
    // The program's memory may grow in the call, which leaves an older view
    // of it empty.
    const at = module._zenkapur_record_figures();
    const f = new Int32Array(module.HEAPU8.buffer, at, 13);
    const [played] = f;
    const wonAt = Array.from(f.subarray(2, 8));
    const [lost, gaveUp] = f.subarray(8, 10);
    figures.textContent = module.UTF8ToString(module._zenkapur_record_text());
    const rows = wonAt.map((count, i) => [`Try ${i + 1}`, count, '']);
    rows.push(['Not won', lost + gaveUp, 'lost']);
    const most = Math.max(1, ...rows.map((row) => row[1]));
    bars.replaceChildren(...rows.map(([label, count, kind]) => {
      const item = document.createElement('li');
      item.className = kind;
      item.innerHTML = '<span class="label"></span><span class="bar"></span><span class="count"></span>';
      item.children[0].textContent = label;
      item.children[1].style.width = `${(8 * count / most).toFixed(2)}rem`;
      item.children[2].textContent = String(count);
      item.setAttribute('aria-label', `${label}: ${count}`);
      return item;
    }));
    share.disabled = played === 0;
  }

  share.addEventListener('click', async () => {
    const module = run && run.module;
    if (!module) return;
    const summary = module.UTF8ToString(module._zenkapur_record_summary());
    try {
      await navigator.clipboard.writeText(summary);
      shared.textContent = 'The last game is copied, without its letters.';
    } catch {
      shared.textContent = summary;  // to copy by hand
    }
  });

  // ---- The program's runs

  function Heard() {
    return { help: false, rows: [], entry: null, message: '', lastSaid: '', lastSaidAt: -Infinity,
             lines: [] };
  }

  // What the program calls on the page, for one run; a run that was left
  // (for a player's WORDS.DAT) is deaf to all of it.
  function PageFor(current) {
    const live = () => run === current;
    return {
      open() {},  // the canvas is blank before a run and after one
      close() { if (live()) Blank(); },
      caption(text) { if (live()) caption.textContent = text; },
      paint(changes, clear) {
        if (!live()) return;
        Paint(changes, clear);
        Describe(current);
      },
      write(text, lineEnd) {
        if (!live()) return;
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
      // A game was kept; the figures are read again once the program waits.
      recorded() { queueMicrotask(() => { if (live()) ShowRecord(current.module); }); },
    };
  }

  function CommandTail() {
    const query = location.search.slice(1);
    try {
      return decodeURIComponent(query);
    } catch {
      return query;  // not percent-encoded after all
    }
  }

  function Leave(current) {
    clearTimeout(current.timer);
    current.timer = null;
    current.wake = null;
  }

  async function Start() {
    if (run) {
      Leave(run);
      if (!run.ended) Blank();  // left in the middle: its screen goes
    }
    const current = { status: null, ended: false, wake: null, timer: null, module: null,
                      heard: Heard(), scoreColors: null };
    run = current;
    output.textContent = '';
    state.textContent = '';
    caption.textContent = '';
    const page = PageFor(current);
    const module = await createZenkapur({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(program, imports).then((instance) => receive(instance, program));
        return {};
      },
      print(text) { page.write(text, true); },
      printErr(text) { page.write(text, true); },
      zenkapurPage: page,
    });
    if (run !== current) return;
    current.module = module;
    current.scoreColors = () => {
      const packed = module._zenkapur_score_colors();
      return { correct: packed & 15, present: packed >> 8 & 15, absent: packed >> 16 & 15 };
    };
    if (!glyphs) {
      glyphs = Array.from({ length: 256 }, (_, b) => String.fromCodePoint(module._zenkapur_glyph(b)));
    }
    ShowRecord(module);
    const bank = playerBank || shippedBank;
    if (bank) module.FS.writeFile('/WORDS.DAT', bank);
    let status = null;
    try {
      status = await module.ccall('zenkapur_run', 'number', ['string'], [CommandTail()],
                                  { async: true });
    } catch (error) {
      if (run !== current) return;
      current.ended = true;
      caption.textContent = '';
      state.textContent = `The program stopped on an error (${error}). ` +
                          'Press a key or tap the screen to start it again.';
      Say([state.textContent]);
      return;
    }
    if (run !== current) return;
    current.status = status;
    current.ended = true;
    caption.textContent = '';
    state.textContent = `The program has ended (exit status ${status}). ` +
                        'Press a key or tap the screen to start it again.';
    Say([state.textContent]);
  }

  // ---- Keys, taps and files

  function Send(key, mods = {}) {
    const module = run && !run.ended && run.module;
    if (!module) return false;
    const encoded = new TextEncoder().encode(key);
    if (encoded.length > 64) return false;
    const buffer = module._zenkapur_key_buffer();
    module.HEAPU8.set(encoded, buffer);
    return module._zenkapur_key(encoded.length, mods.shiftKey ? 1 : 0, mods.ctrlKey ? 1 : 0,
                                mods.altKey ? 1 : 0, mods.metaKey ? 1 : 0) !== 0;
  }

  const kRestartKeys = new Set(['Enter', 'Escape', 'Backspace', 'F1']);

  window.addEventListener('keydown', (event) => {
    if (event.isComposing || !program) return;
    if (run && run.ended) {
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

  // A tap on a letter of the panel types it; anywhere else on the screen it
  // is a press that closes the help or the failure report.
  canvas.addEventListener('click', (event) => {
    if (run && run.ended) return void Start();
    const box = canvas.getBoundingClientRect();
    const col = Math.floor((event.clientX - box.left) / box.width * kCols) + 1;
    const row = Math.floor((event.clientY - box.top) / box.height * kRows) + 1;
    if (row >= 5 && row <= 19 && col >= 21 && col <= 38) {
      const top = 5 + 3 * Math.floor((row - 5) / 3);
      const left = 21 + 3 * Math.floor((col - 21) / 3);
      const letter = RowText(top + 1, left + 1, left + 1);
      if (RowText(top, left, left) === '╒' && /[A-Z]/.test(letter)) {
        Send(letter.toLowerCase());
        return;
      }
    }
    const module = run && run.module;
    if (module && !run.ended) module._zenkapur_tap();
  });

  for (const button of document.querySelectorAll('#keys button[data-key]')) {
    // Focus stays where it was, so that Space or Enter never presses a button.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (run && run.ended) return void Start();
      Send(button.dataset.key);
    });
  }

  async function OpenBank(file) {
    if (!file || !program) return;
    try {
      playerBank = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      state.textContent = `${file.name} could not be read: ${error.message}`;
      Say([state.textContent]);
      return;
    }
    Start();
  }

  document.getElementById('open').addEventListener('mousedown', (event) => event.preventDefault());
  document.getElementById('open').addEventListener('click', () => bankInput.click());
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

  // ---- The tests' read-only view

  window.zenkapur = {
    screen() {
      if (!glyphs) return null;
      return Array.from({ length: kRows }, (_, r) => RowText(r + 1));
    },
    colors() {
      return Array.from({ length: kRows }, (_, r) => Array.from(colors.subarray(r * kCols, (r + 1) * kCols)));
    },
    status() { return run && run.ended ? run.status : null; },
  };

  // ---- Start: the font before the first draw, the program, the bank

  async function Fetch(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // The program compiles while it downloads, where the host says what it
  // is; from any other host, once it is all there.
  async function Compile(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    if (response.headers.get('Content-Type') === 'application/wasm')
      return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
  }

  // The program's loader comes after this script, so that the downloads
  // start first.
  const Loaded = () => new Promise((resolve) => {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', resolve);
    else resolve();
  });

  (async () => {
    try {
      const [fontBytes, compiled, bank] = await Promise.all([
        Fetch('font.bin'), Compile('zenkapur.wasm'),
        // A site without WORDS.DAT plays as a folder without one does.
        Fetch('WORDS.DAT').catch(() => null), Loaded()]);
      font = fontBytes;
      shippedBank = bank;
      program = compiled;
    } catch (error) {
      state.textContent = `The game could not be loaded: ${error.message}`;
      return;
    }
    Blank(false);
    Start();
  })();
})();
