// The page around the game: the query string as the command tail, the end
// and a start again without a reload, a player's WORDS.DAT by the picker or
// dropped, taps and buttons on a phone-sized window, the words for players
// who cannot see the screen, the font's pixels, the notices, and a wait
// that runs no script.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import {
  Colors, EndedPage, Guess, kGiveUp, kNotInBank, kPlayAgain, kSite, Launch, OpenGame,
  RowLetters, Screen, Spoken, StartGame, Status, TrackTimers, WaitForEnd, WaitForGone, WaitForHelp,
  WaitForSpoken,
  WaitForText,
} from './support.mjs';

let env;
before(async () => { env = await Launch(); });
after(async () => { await env.Close(); });

describe('the command tail', () => {
  const kAbout = 'ZenKAPur 1.0\nGuess the secret five-letter word in six tries.\n\n' +
                 "Use '/mono' when running on a monochrome display\n";
  for (const query of ['?/about', '?/ABOUT', '?%20%20/help', '?/%3F']) {
    test(`${query} shows the about text and ends with status 0`, async () => {
      const page = await OpenGame(env, { query });
      assert.equal(await WaitForEnd(page), 0);
      assert.equal(await page.textContent('#output'), kAbout);
      assert.ok((await Screen(page)).every((row) => row.trim() === ''), 'nothing on the screen');
      await page.context().close();
    });
  }

  for (const [query, correct] of [['?/mono', 15], ['?/MoNo', 15], ['?/mono%20', 2], ['?-mono', 2],
                                  ['?/mono/about', 2], ['?%E0', 2]]) {
    test(`${query} plays with ${correct} for a letter in the right spot`, async () => {
      const page = await OpenGame(env, { query });
      await StartGame(page);
      await Guess(page, 1, 'crane');
      const colors = await Colors(page);
      assert.equal(colors[5][4], correct);  // C of row 1
      await page.context().close();
    });
  }
});

describe('the end and a start again', () => {
  test('after N a key starts the program again from the opening, without a reload', async () => {
    const page = await OpenGame(env);
    await page.evaluate(() => { window.sameDocument = true; });
    await StartGame(page);
    await Guess(page, 1, 'crane');
    await page.keyboard.down('n');
    assert.equal(await WaitForEnd(page), 0);
    assert.match(await Spoken(page), /The program has ended \(exit status 0\)/);
    await page.keyboard.down('n');  // the held N repeats: it starts nothing
    await page.keyboard.up('n');
    await page.keyboard.press('Shift');  // nor does a modifier alone
    await page.waitForTimeout(100);
    assert.equal(await Status(page), 0);
    await page.keyboard.press('Enter');
    await WaitForHelp(page);
    assert.equal(await Status(page), null);
    assert.equal(await page.evaluate(() => window.sameDocument), true);
    // The key that started it is not typed into the new run.
    await page.keyboard.press('q');
    await WaitForText(page, 'Guess 1/6');
    assert.equal(RowLetters(await Screen(page), 1), '     ');
    await page.context().close();
  });

  test('a tap on the screen after the end starts again too', async () => {
    const page = await EndedPage(env);
    await page.click('#screen');
    await WaitForHelp(page);
    await page.context().close();
  });
});

describe("a player's WORDS.DAT", () => {
  const kLong = 'ABOUT'.repeat(6554);  // 32770 bytes: too long for a bank

  test('too long: the failure report, then status 255 and the reason', async () => {
    const page = await OpenGame(env, { bank: kLong });
    await WaitForText(page, 'Illegal function call in module ZENKAPUR');
    await WaitForText(page, 'Hit any key to return to system');
    await page.waitForTimeout(600);  // the report's pause: a key before it is not taken
    await page.keyboard.press('x');
    assert.equal(await WaitForEnd(page), 255);
    const output = await page.textContent('#output');
    assert.match(output, /Illegal function call in module ZENKAPUR at address [0-9A-F]{4}:[0-9A-F]{4}/);
    assert.match(output, /zenkapur: WORDS.DAT: .*32770 bytes/);
    await page.context().close();
  });

  test('a failure from the player\'s file offers the site\'s bank, in view at 1280 x 800, and plays with it', async () => {
    const page = await OpenGame(env, { context: { viewport: { width: 1280, height: 800 } } });
    await StartGame(page);
    page.once('dialog', (dialog) => dialog.accept());
    await page.setInputFiles('#bank', { name: 'WORDS.DAT', mimeType: 'application/octet-stream',
                                        buffer: Buffer.from('CRAN') });
    await WaitForHelp(page);
    await page.keyboard.press(' ');  // the secret is drawn: there is none
    await WaitForText(page, 'Hit any key to return to system');
    await page.waitForTimeout(600);
    await page.keyboard.press('x');
    assert.equal(await WaitForEnd(page), 255);
    assert.match(await page.textContent('#output'), /WORDS\.DAT: no words in its 4 bytes$/m);
    assert.doesNotMatch(await page.textContent('#output'), /zenkapur-bank/);
    assert.match(await page.textContent('#state'), /The WORDS\.DAT you opened cannot be played/);
    const offer = page.getByRole('button', { name: "Play with the site's own word bank" });
    for (const control of [offer, page.getByRole('button', { name: 'Open a WORDS.DAT' }),
                           page.getByRole('button', { name: 'Esc' }), page.locator('#state')]) {
      const box = await control.boundingBox();
      assert.ok(box && box.y >= 0 && box.y + box.height <= 800 && box.x + box.width <= 1280,
                JSON.stringify(box));
    }
    await offer.click();
    await StartGame(page);
    await Guess(page, 1, 'crane');  // the site's bank, CRANE alone here
    await WaitForText(page, '  Genius! The word was CRANE', 23);
    await page.context().close();
  });

  test('by the picker: the program starts again on it, once the player agrees to leave the game', async () => {
    const page = await OpenGame(env, { bank: null });
    await StartGame(page);
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.message());
      return asked.length === 1 ? dialog.dismiss() : dialog.accept();
    });
    const file = { name: 'WORDS.DAT', mimeType: 'application/octet-stream', buffer: Buffer.from('HOUSE') };
    await page.setInputFiles('#bank', file);
    await page.waitForTimeout(200);
    // Refused: the game goes on, no help of a new run.
    assert.ok((await Screen(page))[20].includes('Guess 1/6'));
    await page.setInputFiles('#bank', file);
    await WaitForHelp(page);
    await page.keyboard.press(' ');
    await WaitForText(page, 'Guess 1/6');
    await Guess(page, 1, 'house');
    await WaitForText(page, '  Genius! The word was HOUSE', 23);
    assert.deepEqual(asked, Array(2).fill('Start again with WORDS.DAT? The game under way is left.'));
    await page.context().close();
  });

  test('dropped on the page: too long is reported, and nothing else is fetched', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    const transfer = await page.evaluateHandle((bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([bytes], 'WORDS.DAT'));
      return data;
    }, kLong);
    page.once('dialog', (dialog) => dialog.accept());
    await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
    await WaitForText(page, 'Illegal function call in module ZENKAPUR');
    assert.deepEqual(requests, []);
    await page.context().close();
  });
});

describe('the bank as the page hands it over', () => {
  const kTaken = 'ABOUT'.repeat(6553) + 'AB';  // 32767 bytes: the longest taken
  const kTooLong = /^zenkapur: WORDS\.DAT: File too large: 32768 bytes/m;
  // An empty bank fails as the secret is drawn, after the help; one too
  // long at once. The word of the day reads it before the screen is made,
  // and reports its refusal as any game does.
  for (const [name, query, bank, refused] of [
    ['a site without WORDS.DAT: an empty bank', '', undefined, /^zenkapur: WORDS\.DAT: no words in its 0 bytes/m],
    ['the longest bank taken plays', '', kTaken, null],
    ['a byte longer is refused from its size', '', kTaken + 'X', kTooLong],
    ['a byte longer, for the word of the day', '?/daily', kTaken + 'X', kTooLong],
  ]) {
    test(name, async () => {
      const page = await OpenGame(env, bank === undefined
        ? { bank: null, before: (p) => p.route('**/WORDS.DAT', (route) => route.fulfill({ status: 404 })) }
        : { query, bank });
      if (!refused) {
        await StartGame(page);
      } else {
        if (bank === undefined) {
          await WaitForHelp(page);
          await page.keyboard.press(' ');
        }
        await WaitForText(page, 'Hit any key to return to system');
        await page.waitForTimeout(600);  // the report's pause
        await page.keyboard.press('x');
        assert.equal(await WaitForEnd(page), 255);
        assert.match(await page.textContent('#output'), refused);
      }
      await page.context().close();
    });
  }
});

describe('keys typed while the program loads', () => {
  test('are kept and handed to it in order when it starts', async () => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const page = await OpenGame(env, { before: (p) => p.route('**/zenkapur.wasm', async (route) => {
      await held;
      await route.continue();
    }) });
    await page.waitForFunction(() => document.readyState === 'complete' && window.zenkapur);
    // Space closes the opening help; then a word.
    await page.keyboard.press(' ');
    await page.keyboard.type('crane');
    assert.equal(await Screen(page), null);  // nothing has started yet
    release();
    await WaitForText(page, '│C││R││A││N││E│', 6);
    await page.context().close();
  });
});

describe('taps and buttons, on a phone-sized window', () => {
  const kPhone = { viewport: { width: 360, height: 640 }, hasTouch: true, isMobile: true };

  // The middle of a cell of the canvas, in page coordinates.
  async function CellPoint(page, row, col) {
    const box = await page.locator('#screen').boundingBox();
    return { x: box.x + (col - 0.5) * box.width / 40, y: box.y + (row - 0.5) * box.height / 25 };
  }

  test('the screen fits the width at 4:3, and every key is on the page', async () => {
    const page = await OpenGame(env, { context: kPhone });
    await WaitForHelp(page);
    const box = await page.locator('#screen').boundingBox();
    assert.ok(box.width <= 360 && box.width >= 300, `width ${box.width}`);
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.02, `${box.width} x ${box.height}`);
    for (const name of ['Enter', 'Backspace', 'Esc', 'Help (F1)', 'Y, not tried', 'N, not tried']) {
      const button = page.getByRole('button', { name, exact: true });
      const at = await button.boundingBox();
      assert.ok(at && at.y > box.y + box.height && at.x >= 0 && at.x + at.width <= 360, name);
    }
    await page.context().close();
  });

  test('a tap closes the help, taps on the panel type, the buttons give the keys', async () => {
    const page = await OpenGame(env, { context: kPhone });
    await WaitForHelp(page);
    let point = await CellPoint(page, 10, 10);
    await page.touchscreen.tap(point.x, point.y);
    await WaitForText(page, 'Guess 1/6');
    // C, R, A, N, E, and a tap between tiles types nothing.
    for (const [row, col] of [[6, 27], [12, 37], [6, 21], [12, 24], [6, 33], [4, 30]]) {
      point = await CellPoint(page, row, col);
      await page.touchscreen.tap(point.x, point.y);
    }
    await WaitForText(page, '│C││R││A││N││E│', 6);
    // Y and N from the letter keys, shown on a touch screen.
    const tap = (name) => (name.length === 1 ? page.locator(`#letters [data-key="${name.toLowerCase()}"]`)
                                             : page.getByRole('button', { name, exact: true })).tap();
    await tap('Backspace');
    await WaitForText(page, '│C││R││A││N││ │', 6);
    await tap('Esc');
    await WaitForText(page, kGiveUp, 23);
    await tap('N');
    await WaitForGone(page, 'Give up');
    await tap('Help (F1)');
    await WaitForHelp(page);
    await tap('Y');  // any key closes the help
    await WaitForText(page, 'Guess 1/6');
    point = await CellPoint(page, 6, 33);
    await page.touchscreen.tap(point.x, point.y);
    await tap('Enter');
    await WaitForText(page, kPlayAgain, 24);
    await tap('N');
    assert.equal(await WaitForEnd(page), 0);
    await page.context().close();
  });
});

describe('for players who cannot see the screen', () => {
  // The live region's text and the buttons' names, from chromium's own
  // accessibility tree.
  async function AccessibilityTree(page) {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const textOf = (node) => (node.role?.value === 'StaticText' ? node.name?.value || '' : '') +
      (node.childIds || []).map((id) => byId.get(id)).filter(Boolean).map(textOf).join('');
    const live = nodes.filter((node) => (node.properties || []).some(
      (p) => p.name === 'live' && p.value.value === 'polite') && !(node.properties || []).some(
      (p) => p.name === 'container-live'));
    return {
      live: live.map(textOf),
      buttons: nodes.filter((node) => node.role?.value === 'button').map((node) => node.name.value),
    };
  }

  // Said, and so in the tree's live region.
  async function WaitForSaid(page, pattern) {
    await WaitForSpoken(page, pattern);
    const tree = await AccessibilityTree(page);
    assert.ok(tree.live.some((text) => pattern.test(text)), `${pattern} in ${tree.live}`);
  }

  test('the buttons have names', async () => {
    const page = await OpenGame(env);
    await WaitForHelp(page);
    const { buttons } = await AccessibilityTree(page);
    for (const name of ['Enter', 'Backspace', 'Esc', 'Help (F1)', 'Y', 'N', 'Open a WORDS.DAT'])
      assert.ok(buttons.includes(name), `${name} in ${buttons}`);
    await page.context().close();
  });

  test('the help, the typing, each scored guess, the messages and the end are said', async () => {
    const page = await OpenGame(env, { bank: 'ABOUTCRANE' });
    await WaitForSaid(page, /^Help\. Guess the ZenKAPur in six tries\..*'A' is not anywhere in the word/);
    await page.keyboard.press(' ');
    await WaitForText(page, 'Guess 1/6');
    await page.keyboard.type('cr');
    await WaitForSaid(page, /^Typed C R\.$/);
    await page.keyboard.type('axe');
    await page.keyboard.press('Enter');
    await WaitForSaid(page, new RegExp(kNotInBank));
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type('about');
    await page.keyboard.press('Enter');
    // ABOUT won, or missed CRANE.
    await WaitForSaid(page, /^Guess 1: A (right spot, B right spot, O right spot, U right spot, T right spot\. .*Genius! The word was ABOUT Play again \(Y\/N\)\?|elsewhere, B not in the word, O not in the word, U not in the word, T not in the word\.)/);
    if (!(await Screen(page))[23].includes('Play again')) {
      await page.keyboard.press('Escape');
      await WaitForSaid(page, /^Give up \(Y\/N\)\?$/);
      await page.keyboard.press('y');
      await WaitForSaid(page, /^The word was CRANE Play again \(Y\/N\)\?$/);
    }
    await page.context().close();
  });

  test('the failure report is said as it reads', async () => {
    const page = await OpenGame(env, { bank: 'ABOUT'.repeat(6554) });
    await WaitForSaid(page, /Illegal function call in module ZENKAPUR at address .* Hit any key to return to system/);
    await page.context().close();
  });
});

describe("the player's record", () => {
  const kLine = /^1 \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d (won|lost|gave-up) CRANE (\S+) [0-9a-f]{16}$/;

  test('keeps the lines in local storage, shows the figures and copies the last game without letters', async () => {
    const page = await OpenGame(env, {
      context: { permissions: ['clipboard-read', 'clipboard-write'] } });
    await StartGame(page);
    assert.equal(await page.textContent('#figures'), 'No game kept yet.');
    assert.ok(await page.isDisabled('#share'));
    await page.keyboard.press('Escape');
    await WaitForText(page, kGiveUp, 23);
    await page.keyboard.press('y');
    await WaitForText(page, kPlayAgain, 24);
    await page.keyboard.press('y');
    await WaitForText(page, 'Guess 1/6');
    await Guess(page, 1, 'crane');
    await WaitForText(page, kPlayAgain, 24);
    await page.waitForFunction(() => document.getElementById('figures').textContent.startsWith('Played 2'));

    const lines = (await page.evaluate(() => localStorage.getItem('zenkapur.record'))).split('\n');
    assert.equal(lines.length, 3);
    assert.equal(lines[2], '');
    assert.deepEqual(lines.slice(0, 2).map((line) => line.match(kLine)?.slice(1, 3)),
                     [['gave-up', '-'], ['won', 'CRANE']]);
    assert.equal(await page.textContent('#figures'), 'Played 2, won 1 (50%). Run of wins 1, best 1.' +
                 ' Days played 0, won 0. Run of days 0, best 0. Today\'s word not played yet.');
    const bars = await page.$$eval('#bars li', (items) => items.map((item) => item.getAttribute('aria-label')));
    assert.deepEqual(bars, ['Try 1: 1', 'Try 2: 0', 'Try 3: 0', 'Try 4: 0', 'Try 5: 0', 'Try 6: 0',
                            'Not won: 1']);

    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('shared').textContent !== '');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, 'ZenKAPur 1/6\n🟩🟩🟩🟩🟩');

    // A start again reads the same record; /stats shows it as text.
    await page.goto(env.url + '?/stats');
    await WaitForEnd(page);
    const stats = await page.textContent('#output');
    assert.match(stats, /2/);
    assert.match(stats, /local storage/);
    assert.equal(await page.textContent('#figures'), 'Played 2, won 1 (50%). Run of wins 1, best 1.' +
                 ' Days played 0, won 0. Run of days 0, best 0. Today\'s word not played yet.');
    await page.context().close();
  });

  test('lines it cannot read are counted; the marks of a lost game', async () => {
    const page = await OpenGame(env, {
      context: { permissions: ['clipboard-read', 'clipboard-write'] } });
    await page.evaluate(() => localStorage.setItem('zenkapur.record', 'garbage\n' +
      '1 2026-12-30T14:05:09+01:00 lost CRANE ABOUT,ABOUT,CRATE,ABOUT,ABOUT,NACRE 0123456789abcdef\n' +
      '9 2026-12-30T14:06:09+01:00 won CRANE CRANE 0123456789abcdef\n'));
    await page.reload();
    await WaitForHelp(page);
    assert.equal(await page.textContent('#figures'),
                 'Played 1, won 0 (0%). Run of wins 0, best 0.' +
                 ' Days played 0, won 0. Run of days 0, best 0. Today\'s word not played yet. 2 lines not understood.');
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('shared').textContent !== '');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                 'ZenKAPur X/6\n🟨⬛⬛⬛⬛\n🟨⬛⬛⬛⬛\n🟩🟩🟩⬛🟩\n' +
                 '🟨⬛⬛⬛⬛\n🟨⬛⬛⬛⬛\n🟨🟨🟨🟨🟩');
    await page.context().close();
  });

  test('a huge record of characters outside ASCII neither stops the page nor loses a game', async () => {
    const page = await OpenGame(env);
    // 12 MB as the program reads it, in UTF-8, all one line.
    await page.evaluate(() => localStorage.setItem('zenkapur.record', '€'.repeat(4_000_000)));
    await page.reload();
    await StartGame(page);
    assert.equal(await page.textContent('#figures'), 'No game kept yet.');
    await Guess(page, 1, 'crane');
    await WaitForText(page, kPlayAgain, 24);
    await page.waitForFunction(() => document.getElementById('figures').textContent.startsWith('Played 1'));
    assert.equal(await page.textContent('#figures'),
                 'Played 1, won 1 (100%). Run of wins 1, best 1.' +
                 ' Days played 0, won 0. Run of days 0, best 0. Today\'s word not played yet. 1 line not understood.');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the screen', () => {
  test('a box-drawing cell shows the font glyph in its colour', async () => {
    const page = await OpenGame(env);
    await WaitForHelp(page);
    const font = readFileSync(`${kSite}/font.bin`);
    const screen = await Screen(page);
    const colors = await Colors(page);
    // Row 3: the help box's top, ═ in white; row 2: the title's Z in light green.
    for (const [row, col, glyph, byte, rgb] of [[3, 3, '═', 0xCD, [255, 255, 255]],
                                                [3, 2, '╒', 0xD5, [255, 255, 255]],
                                                [2, 15, 'Z', 0x5A, [0x55, 0xFF, 0x55]]]) {
      assert.equal(screen[row - 1][col - 1], glyph);
      assert.ok(colors[row - 1][col - 1] === 15 || colors[row - 1][col - 1] === 10);
      const pixels = await page.evaluate(([r, c]) => Array.from(document.getElementById('screen')
        .getContext('2d').getImageData((c - 1) * 16, (r - 1) * 16, 16, 16).data), [row, col]);
      for (let y = 0; y < 16; ++y)
        for (let x = 0; x < 16; ++x) {
          const on = (font[byte * 16 + y] & (0x80 >> (x >> 1))) !== 0;
          const at = 4 * (16 * y + x);
          assert.deepEqual(pixels.slice(at, at + 3), on ? rgb : [0, 0, 0], `${glyph} at ${x},${y}`);
        }
    }
    // The double line is two lines, not the single line some tables map it to.
    assert.deepEqual([...font.subarray(0xCD * 16, 0xCD * 16 + 16)].filter((b) => b === 0xFF).length, 2);
    await page.context().close();
  });

  test('the site carries the licence and the word lists\' notice beside WORDS.DAT', async () => {
    const page = await OpenGame(env, { bank: null });
    await WaitForHelp(page);
    const text = async (name) => (await page.request.get(env.url + name)).text();
    const words = await text('WORDS-NOTICE.txt');
    assert.match(words, /wamerican and wbritish packages/);
    assert.match(words, /SCOWL \(Spell Checker Oriented Word Lists\) is a collection of/);
    assert.match(words, /Copyright 2000-2011 by Kevin Atkinson/);
    assert.equal(words, readFileSync(`${kSite}/../WORDS-NOTICE.txt`, 'utf8'));
    assert.match(await text('FONT-NOTICE.txt'),
                 /^font\.bin holds the VGA 8 x 16 glyphs[\s\S]*console-setup-linux[\s\S]*public domain[\s\S]*Dmitry Bolkhovityanov/);
    assert.match(await text('LICENSE.txt'), /Permission is hereby granted/);
    assert.equal((await page.request.get(env.url + 'WORDS.DAT')).status(), 200);
    for (const name of ['LICENSE.txt', 'WORDS-NOTICE.txt', 'FONT-NOTICE.txt'])
      assert.equal(await page.getAttribute(`a[href="${name}"]`, 'href'), name);
    await page.context().close();
  });

  test('no script runs while the game waits for a key', async () => {
    const page = await OpenGame(env, { before: (p) => p.addInitScript(TrackTimers) });
    await StartGame(page);
    await page.keyboard.type('cr');
    await WaitForText(page, '│C││R││ │', 6);
    await page.waitForTimeout(200);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const script = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'ScriptDuration').value;
    const before = await script();
    await page.waitForTimeout(5000);
    const spent = (await script()) - before;
    assert.equal(await page.evaluate(() => window.pendingTimers()), 0);
    // What the test's own calls cost is all there is.
    assert.ok(spent < 0.005, `${(spent * 1000).toFixed(2)} ms of script in 5 s of waiting`);
    await page.keyboard.type('a');
    await WaitForText(page, '│C││R││A│', 6);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

