// Whole games in the browser: the opening and the board against the
// terminal's golden screens, wins at a chosen try, the help key in its four
// forms, the flash of a word not in the bank, the give-up prompt, another
// game, the end.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import {
  Colors, FirstGuessMisses, Golden, Guess, kGiveUp, kNotInBank, kOneWord, kPlayAgain,
  kTwoWords, Launch, OpenGame, PanelColor, RowColors, RowLetters, Screen, StartGame, Status,
  WaitForEnd, WaitForGone, WaitForHelp, WaitForText,
} from './support.mjs';

// A table of tests/e2e that the terminal's and Wine's tests play too: a
// case a line, its fields split by '|' (the comment at its top says which).
function Table(name, fields) {
  const table = readFileSync(new URL(`../e2e/${name}`, import.meta.url), 'utf8');
  return table.split('\n').filter((line) => line.trim() && !line.startsWith('#')).map((line) => {
    const row = line.split('|').map((field) => field.trim());
    assert.equal(row.length, fields, `not a case of ${name}: ${line}`);
    return row;
  });
}

function Endings() {
  return Table('endings.txt', 5).map(([name, guesses, giveUp, end, row]) => {
    assert.ok(['', 'give up'].includes(giveUp), `not a field of endings.txt: ${giveUp}`);
    return { name, guesses: guesses.split(/ +/).filter(Boolean), giveUp: giveUp === 'give up',
             line: `  ${end}`, row: Number(row) };
  });
}

// The key names of help_keys.txt are playwright's.
const kHelpKeys = Table('help_keys.txt', 3);

let env;
before(async () => { env = await Launch(); });
after(async () => { await env.Close(); });

describe('the opening and the board', () => {
  for (const [query, palette] of [['', 'colour'], ['?/mono', 'mono']]) {
    test(`match the golden screens in ${palette}`, async () => {
      const page = await OpenGame(env, { query });
      await WaitForHelp(page);
      const opening = Golden(`opening_${palette}`);
      assert.deepEqual(await Screen(page), opening.text);
      assert.deepEqual(await Colors(page), opening.colors);

      await page.keyboard.press(' ');
      await WaitForText(page, 'Guess 1/6');
      const board = Golden(`board_empty_${palette}`);
      assert.deepEqual(await Screen(page), board.text);
      // The row in play is white; all else as DrawBoard leaves it.
      const colors = await Colors(page);
      for (let row = 5; row <= 7; ++row)
        for (let col = 4; col <= 18; ++col) board.colors[row - 1][col - 1] = 15;
      assert.deepEqual(colors, board.colors);
      await page.context().close();
    });
  }
});

describe('a whole game', () => {
  test('won at try 1', async () => {
    const page = await OpenGame(env, { bank: kOneWord });
    await StartGame(page);
    await Guess(page, 1, 'crane');
    await WaitForText(page, kPlayAgain, 24);
    const screen = await Screen(page);
    const colors = await Colors(page);
    assert.equal(screen[22].trimEnd(), '  Genius! The word was CRANE');
    assert.match(screen[20], /Guess 1\/6/);
    assert.equal(RowLetters(screen, 1), 'CRANE');
    assert.deepEqual(RowColors(colors, 1), [2, 2, 2, 2, 2]);
    for (const letter of 'CRANE') assert.equal(PanelColor(colors, letter), 2, letter);
    for (const letter of 'BOUT') assert.equal(PanelColor(colors, letter), 7);
    assert.equal(await Status(page), null);
    await page.context().close();
  });

  // The terminal's and Wine's table of endings: ABOUT misses at try 1 on the
  // bank of two, then the case's guesses.
  for (const c of Endings()) {
    test(c.name, async () => {
      const page = await OpenGame(env, { bank: kTwoWords });
      await StartGame(page);
      await FirstGuessMisses(page);
      const rows = ['ABOUT'];
      for (const word of c.guesses) {
        await Guess(page, rows.length + 1, word);
        rows.push(word.toUpperCase());
      }
      if (c.giveUp) {
        await page.keyboard.type('cr');
        await WaitForText(page, '│C││R│', 3 * (rows.length + 1) + 3);
        await page.keyboard.press('Escape');
        await WaitForText(page, kGiveUp, 23);
        await page.keyboard.press('y');
        rows.push('CR');
      }
      await WaitForText(page, kPlayAgain, 24);
      const screen = await Screen(page);
      const colors = await Colors(page);
      assert.equal(screen[22].trimEnd(), c.line);
      assert.match(screen[20], new RegExp(`Guess ${c.row}/6`));
      const won = rows.at(-1) === 'CRANE';
      rows.forEach((word, i) => {
        assert.equal(RowLetters(screen, i + 1), word.padEnd(5));
        const want = word === 'ABOUT' ? [14, 8, 8, 8, 8] : word === 'CRANE' ? [2, 2, 2, 2, 2]
                                                                         : [7, 7, 7, 7, 7];
        assert.deepEqual(RowColors(colors, i + 1), want, `row ${i + 1}`);
      });
      assert.equal(PanelColor(colors, 'A'), won ? 2 : 14);
      for (const letter of 'BOUT') assert.equal(PanelColor(colors, letter), 8, letter);
      for (const letter of 'CRNE') assert.equal(PanelColor(colors, letter), won ? 2 : 7, letter);
      assert.equal(await Status(page), null);
      await page.context().close();
    });
  }

  test('Y plays again, N ends the program with status 0', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    await Guess(page, 1, 'crane');
    await WaitForText(page, kPlayAgain, 24);
    await page.keyboard.press('x');  // neither Y nor N
    await page.keyboard.press('y');
    await WaitForText(page, 'Guess 1/6');
    assert.equal(RowLetters(await Screen(page), 1), '     ');
    await Guess(page, 1, 'crane');
    await WaitForText(page, kPlayAgain, 24);
    await page.keyboard.press('n');
    assert.equal(await WaitForEnd(page), 0);
    assert.match(await page.textContent('#state'), /ended \(exit status 0\)/);
    await page.context().close();
  });
});

describe('the help key', () => {
  const kForms = [...new Set(kHelpKeys.map(([, open]) => open))];

  test('each form while typing shows the help; a key brings the board back', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    await page.keyboard.type('cr');
    for (const [name, open, close] of kHelpKeys) {
      await page.keyboard.press(open);
      await WaitForHelp(page);
      await page.keyboard.press(close);  // closes the help, is not typed
      await WaitForText(page, 'Guess 1/6');
      assert.equal(RowLetters(await Screen(page), 1), 'CR   ', name);
    }
    await page.keyboard.type('ane');
    await page.keyboard.press('Enter');
    await WaitForText(page, 'Genius!', 23);
    await page.context().close();
  });

  test('each form at the give-up prompt shows the help; the prompt still takes Y', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    for (const form of kForms) {
      await page.keyboard.press('Escape');
      await WaitForText(page, kGiveUp, 23);
      await page.keyboard.press(form);
      await WaitForHelp(page);
      await page.keyboard.press(' ');
      await WaitForText(page, 'Guess 1/6');
      assert.ok(!(await Screen(page))[22].includes(kGiveUp), form);
      await page.keyboard.press('n');  // the prompt, waiting without its text
    }
    await page.keyboard.press('Escape');
    await WaitForText(page, kGiveUp, 23);
    await page.keyboard.press('y');
    await WaitForText(page, '  The word was CRANE', 23);
    await page.context().close();
  });

  test('the browser keeps its own help and actions from F1', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener('keydown', (e) => window.seen.push(`${e.key}:${e.defaultPrevented}`));
    });
    for (const key of ['F1', 'Shift+F1', 'a', 'F5', 'Tab']) {
      // F5 would reload: only its default is looked at, on an event the
      // page makes itself, which the browser does not act on.
      if (key === 'F5' || key === 'Tab') {
        await page.evaluate((k) => window.dispatchEvent(
          new KeyboardEvent('keydown', { key: k, cancelable: true })), key);
      } else {
        await page.keyboard.press(key);
      }
      if (key.endsWith('F1')) {
        await WaitForHelp(page);
        await page.keyboard.press('Shift');  // a modifier alone closes the help
        await WaitForText(page, 'Guess 1/6');
      }
    }
    assert.deepEqual(await page.evaluate(() => window.seen.filter((s) => !s.startsWith('Shift:'))),
                     ['F1:true', 'F1:true', 'a:true', 'F5:false', 'Tab:false']);
    await page.context().close();
  });
});

describe('guess entry', () => {
  test('a word not in the bank flashes at 0, 0.25, 0.5 and 0.75 s and stays', async () => {
    // A fake clock just past midnight, where the program's 32-bit clock is
    // as fine as its hundredths, and the flash begun on a whole second: each
    // step then ends within the 4 ms that a pause sleeps between readings.
    const page = await OpenGame(env, {
      context: { timezoneId: 'UTC' },
      before: (p) => p.clock.install({ time: Date.UTC(2027, 0, 2, 0, 0, 1) }),
    });
    await StartGame(page);
    await page.keyboard.type('about');
    await page.waitForFunction(() => window.zenkapur.screen()[5].includes('│A││B││O││U││T│'),
                               null, { polling: 10 });
    await page.clock.pauseAt(await page.evaluate(() => Math.ceil(Date.now() / 1000) * 1000 + 1000));
    await page.keyboard.press('Enter');
    const message = async () => (await Screen(page))[22].slice(2, 19);
    const blank = ' '.repeat(17);
    let elapsed = 0;
    for (const [at, want] of [[249, blank], [255, kNotInBank], [499, kNotInBank], [505, blank],
                              [749, blank], [755, kNotInBank], [2000, kNotInBank]]) {
      await page.clock.runFor(at - elapsed);
      elapsed = at;
      assert.equal(await message(), want, `at ${at} ms`);
    }
    // The letters stay for editing.
    await page.clock.resume();
    await page.keyboard.press('Backspace');
    await WaitForText(page, '│A││B││O││U││ │', 6);
    await page.context().close();
  });

  test('Esc then N or Esc goes back to typing; Esc then Y gives up', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    await page.keyboard.type('cr');
    for (const answer of ['n', 'N', 'Escape']) {
      await page.keyboard.press('Escape');
      await WaitForText(page, kGiveUp, 23);
      for (const ignored of ['Enter', 'Control+c', 'q', 'ArrowUp']) await page.keyboard.press(ignored);
      await page.keyboard.press(answer);
      await WaitForGone(page, kGiveUp);
      assert.equal(RowLetters(await Screen(page), 1), 'CR   ', answer);
    }
    await page.keyboard.press('Escape');
    await WaitForText(page, kGiveUp, 23);
    await page.keyboard.press('y');
    await WaitForText(page, '  The word was CRANE', 23);
    const screen = await Screen(page);
    assert.equal(RowLetters(screen, 1), 'CR   ');
    assert.equal(screen[23].trimEnd(), kPlayAgain);
    await page.context().close();
  });

  test('Ctrl+C ends the program at once with status 0', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    await page.keyboard.type('cr');
    await page.keyboard.press('Control+c');
    assert.equal(await WaitForEnd(page), 0);
    assert.ok((await Screen(page)).every((row) => row.trim() === ''), 'the screen given back blank');
    await page.context().close();
  });
});
