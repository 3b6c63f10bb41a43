// Whole games in the browser: the opening and the board against the
// terminal's golden screens, wins at a chosen try, the help key in its four
// forms, the flash of a word not in the bank, the give-up prompt, another
// game, the end.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  Colors, FirstGuessMisses, Golden, Guess, kGiveUp, kNotInBank, kOneWord, kPlayAgain,
  kTwoWords, Launch, OpenGame, PanelColor, RowColors, RowLetters, Screen, StartGame, Status,
  WaitForEnd, WaitForGone, WaitForHelp, WaitForText,
} from './support.mjs';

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
  // Before a later try, ABOUT misses on the bank of two until CRANE wins.
  const kCases = [
    { name: 'won at try 1', at: 1, line: '  Genius! The word was CRANE' },
    { name: 'won at try 3', at: 3, line: '  Impressive! The word was CRANE' },
    { name: 'won at try 6', at: 6, line: '  Phew! The word was CRANE' },
  ];
  for (const c of kCases) {
    test(c.name, async () => {
      const page = await OpenGame(env, { bank: c.at > 1 ? kTwoWords : kOneWord });
      await StartGame(page);
      const rows = [];
      if (c.at > 1) {
        await FirstGuessMisses(page);
        rows.push('ABOUT');
      }
      while (rows.length < c.at - 1) {
        await Guess(page, rows.length + 1, 'about');
        rows.push('ABOUT');
      }
      await Guess(page, rows.length + 1, 'crane');
      rows.push('CRANE');
      await WaitForText(page, kPlayAgain, 24);
      const screen = await Screen(page);
      const colors = await Colors(page);
      assert.equal(screen[22].trimEnd(), c.line);
      assert.match(screen[20], new RegExp(`Guess ${rows.length}/6`));
      rows.forEach((word, i) => {
        assert.equal(RowLetters(screen, i + 1), word);
        assert.deepEqual(RowColors(colors, i + 1), word === 'CRANE' ? [2, 2, 2, 2, 2] : [14, 8, 8, 8, 8]);
      });
      for (const letter of 'CRANE') assert.equal(PanelColor(colors, letter), 2, letter);
      for (const letter of 'BOUT') assert.equal(PanelColor(colors, letter), rows.length > 1 ? 8 : 7);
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
  const kForms = ['F1', 'Shift+F1', 'Control+F1', 'Alt+F1'];

  test('each form while typing shows the help; a key brings the board back', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    await page.keyboard.type('cr');
    for (const form of kForms) {
      await page.keyboard.press(form);
      await WaitForHelp(page);
      await page.keyboard.press('q');  // closes the help, is not typed
      await WaitForText(page, 'Guess 1/6');
      assert.equal(RowLetters(await Screen(page), 1), 'CR   ', form);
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
    const page = await OpenGame(env, { before: (p) => p.clock.install() });
    await StartGame(page);
    await page.keyboard.type('about');
    await page.waitForFunction(() => window.zenkapur.screen()[5].includes('│A││B││O││U││T│'),
                               null, { polling: 10 });
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    await page.keyboard.press('Enter');
    const message = async () => (await Screen(page))[22].slice(2, 19);
    const blank = ' '.repeat(17);
    let elapsed = 0;
    for (const [at, want] of [[200, blank], [300, kNotInBank], [450, kNotInBank], [550, blank],
                              [700, blank], [800, kNotInBank], [2000, kNotInBank]]) {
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
