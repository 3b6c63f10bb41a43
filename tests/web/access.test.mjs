// The page for players who use a screen reader, the keyboard or the zoom:
// the keys and the board in the accessibility tree, the game area that
// takes keys in browse mode, Space that never scrolls, a screen that grows
// with the zoom, and Enter and Space that press the focused button only.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import {
  EndedPage, FirstGuessMisses, kGiveUp, kHelpLine, kSite, Launch, OpenGame, RowLetters, Screen, Spoken, StartGame,
  Status, WaitForHelp, WaitForSpoken, WaitForText,
} from './support.mjs';

let env;
before(async () => { env = await Launch(); });
after(async () => { await env.Close(); });

// Chromium's own accessibility tree: each node's role, name and children.
export async function AxTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const Of = (node) => ({ role: node.role?.value, name: node.name?.value || '',
    children: (node.childIds || []).map((id) => byId.get(id)).filter(Boolean).map(Of) });
  return Of(nodes[0]);
}

function Find(node, test) {
  if (test(node)) return node;
  for (const child of node.children) {
    const found = Find(child, test);
    if (found) return found;
  }
  return null;
}

function All(node, test, found = []) {
  if (test(node)) found.push(node);
  for (const child of node.children) All(child, test, found);
  return found;
}

// The board's table as text: a line a row, its cells' names.
export function BoardText(tree) {
  const table = Find(tree, (n) => n.role === 'table' && n.name === 'The board');
  assert.ok(table, 'the board is in the tree');
  return All(table, (n) => n.role === 'row').map((row) =>
    All(row, (n) => ['cell', 'rowheader', 'columnheader'].includes(n.role)).map((c) => c.name).join(' | '));
}

describe('the accessibility tree', () => {
  test('after a guess, each key and each cell of the board says its letter and its state', async () => {
    const page = await OpenGame(env, { bank: 'ABOUTCRANE', context: { hasTouch: true, isMobile: true,
                                                                      viewport: { width: 360, height: 640 } } });
    await StartGame(page);
    await FirstGuessMisses(page);  // ABOUT, the secret CRANE
    await page.keyboard.type('cr');
    await WaitForText(page, '│C││R││ │', 9);
    const tree = await AxTree(page);
    const board = BoardText(tree);
    assert.deepEqual(board, [
      'Guess | 1 | 2 | 3 | 4 | 5',
      '1 | A, elsewhere | B, not in the word | O, not in the word | U, not in the word | T, not in the word',
      '2 | C | R | empty | empty | empty',
      '3 | empty | empty | empty | empty | empty',
      '4 | empty | empty | empty | empty | empty',
      '5 | empty | empty | empty | empty | empty',
      '6 | empty | empty | empty | empty | empty',
    ]);
    console.log(`The board in the accessibility tree after one guess:\n${board.join('\n')}`);
    const keys = Find(tree, (n) => n.role === 'group' && n.name === 'Letter keys');
    const names = All(keys, (n) => n.role === 'button').map((n) => n.name);
    assert.deepEqual(names.slice(0, 11), ['Q, not tried', 'W, not tried', 'E, not tried',
      'R, not tried', 'T, not in the word', 'Y, not tried', 'U, not in the word', 'I, not tried',
      'O, not in the word', 'P, not tried', 'A, elsewhere']);
    assert.ok(names.includes('B, not in the word') && names.includes('C, not tried'), names.join());
    assert.deepEqual([names[19], names[27]], ['Enter', 'Backspace']);
    const game = Find(tree, (n) => n.role === 'application');
    assert.match(game.name, /Type a five-letter word and press Enter/);
    await page.context().close();
  });

  test('with the letter keys hidden, their states are in the tree, and the toggle says what it shows and whether', async () => {
    const page = await OpenGame(env, { bank: 'ABOUTCRANE', context: { viewport: { width: 1280, height: 800 } } });
    await StartGame(page);
    await FirstGuessMisses(page);  // ABOUT, the secret CRANE
    const tree = await AxTree(page);
    const keys = Find(tree, (n) => n.role === 'group' && n.name === 'Letter keys');
    assert.ok(keys, 'the letter keys are in the tree');
    const names = All(keys, (n) => n.role === 'button').map((n) => n.name);
    for (const name of ['A, elsewhere', 'B, not in the word', 'T, not in the word', 'C, not tried'])
      assert.ok(names.includes(name), `${name} in ${names.join()}`);
    assert.equal(await page.$eval('#letters', (e) => e.getBoundingClientRect().width), 1, 'out of sight');
    const toggle = page.getByRole('button', { name: 'Letter keys on screen', exact: true });
    for (const expanded of ['false', 'true']) {
      assert.equal(await toggle.getAttribute('aria-expanded'), expanded);
      assert.equal(await toggle.getAttribute('aria-controls'), 'letters');
      await toggle.click();
    }
    await page.context().close();
  });

  test('the help is said with its example words', async () => {
    const page = await OpenGame(env);
    await WaitForSpoken(page, /^Help\. /);
    const said = await Spoken(page);
    for (const example of [/WUMBO, spelled W U M B O: 'W' is in the right spot\./,
                           /RADIO, spelled R A D I O: 'D' is in the word in another spot\./,
                           /GREAT, spelled G R E A T: 'A' is not anywhere in the word\./]) {
      assert.match(said, example);
    }
    await page.context().close();
  });

  test('a prompt shown twice within a second is said twice, and a new game is said', async () => {
    const page = await OpenGame(env, { bank: 'CRANE' });
    await StartGame(page);
    await WaitForSpoken(page, /New game\. Guess 1 of 6\./);
    const heard = [];
    await page.exposeFunction('heard', (text) => heard.push(text.trim()));
    await page.evaluate(() => new MutationObserver(() => window.heard(document.getElementById('spoken').textContent))
      .observe(document.getElementById('spoken'), { childList: true, characterData: true, subtree: true }));
    for (const key of ['Escape', 'n', 'Escape']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(300);
    }
    await page.keyboard.press('y');
    await WaitForText(page, 'Play again', 24);
    await page.keyboard.press('y');
    await WaitForSpoken(page, /^New game\. Guess 1 of 6\.$/);
    assert.deepEqual(heard.slice(0, 3), ['Give up (Y/N)?', 'Not given up: guess on.', 'Give up (Y/N)?']);
    await page.context().close();
  });

  test('Esc, the help opening and closing, and N at the give-up prompt are said', async () => {
    const page = await OpenGame(env);
    await WaitForSpoken(page, /^Help\. /);
    await page.keyboard.press(' ');
    await WaitForSpoken(page, /^Help closed\./);
    await page.keyboard.press('Escape');
    await WaitForSpoken(page, /^Give up \(Y\/N\)\?$/);
    await page.keyboard.press('n');
    await WaitForSpoken(page, /^Not given up: guess on\.$/);
    await page.keyboard.press('F1');
    await WaitForSpoken(page, /^Help\. /);
    await page.context().close();
  });
});

describe('Space, zoom and focus', () => {
  // The browser's zoom: fewer CSS pixels, each more device pixels.
  const Zoom = (percent, width = 1280, height = 800) => ({
    viewport: { width: Math.round(width * 100 / percent), height: Math.round(height * 100 / percent) },
    deviceScaleFactor: percent / 100 });

  test('Space at the opening help closes it, and the page is not scrolled, at 100 % and 200 %', async () => {
    for (const percent of [100, 200]) {
      const page = await OpenGame(env, { context: Zoom(percent) });
      await WaitForHelp(page);
      await page.keyboard.press(' ');
      await WaitForText(page, 'Guess 1/6');
      await page.keyboard.press(' ');  // ignored by the game
      await page.waitForTimeout(100);
      assert.equal(await page.evaluate(() => scrollY), 0, `${percent} %`);
      await page.context().close();
    }
  });

  test('zoom never makes a capital shorter in device pixels than at 100 %, at 1280 x 800 and 1366 x 768', async () => {
    // The capital's rows of dots in the font, of its 16.
    const font = readFileSync(`${kSite}/font.bin`);
    const dots = [...font.subarray(0x5A * 16, 0x5A * 16 + 16)].filter((b) => b !== 0).length;
    for (const [width, height] of [[1280, 800], [1366, 768]]) {
      const heights = [];
      for (const percent of [100, 200, 400]) {
        const page = await OpenGame(env, { context: Zoom(percent, width, height) });
        await WaitForHelp(page);
        const box = await page.locator('#screen').boundingBox();
        heights.push(box.height / 25 * dots / 16 * percent / 100);
        await page.context().close();
      }
      console.log(`A capital's height in device pixels at ${width} x ${height}, 100, 200 and 400 %: ` +
                  heights.map((h) => h.toFixed(1)).join(', '));
      assert.ok(heights.every((h) => h >= heights[0] - 0.01), heights.join());
    }
  });

  // Each button focused, Enter pressed: what the button does, and nothing
  // of the game's Enter.
  const kButtons = [
    ['Y', async (page) => assert.equal(RowLetters(await Screen(page), 1), 'CRANY')],
    ['N', async (page) => assert.equal(RowLetters(await Screen(page), 1), 'CRANN')],
    ['Backspace', async (page) => assert.equal(RowLetters(await Screen(page), 1), 'CRA  ')],
    ['Esc', (page) => WaitForText(page, kGiveUp, 23)],
    ['Help (F1)', (page) => WaitForHelp(page)],
    ['Letter keys on screen', async (page) => assert.equal(await page.getAttribute('#keyboard', 'aria-expanded'), 'true')],
  ];
  for (const [name, check] of kButtons) {
    test(`Enter on the focused ${name} button presses it, not the game's Enter`, async () => {
      const page = await OpenGame(env);
      await StartGame(page);
      await page.keyboard.type('cran');
      await WaitForText(page, '│N││ │', 6);
      await page.getByRole('button', { name, exact: true }).focus();
      await page.keyboard.press('Enter');
      await page.waitForTimeout(100);
      await check(page);
      assert.ok((await Screen(page)).some((row) => row.includes('Guess 1/6') || row.includes(kHelpLine)));
      await page.context().close();
    });
  }

  test('Enter on the focused Open a WORDS.DAT button opens the file chooser', async () => {
    const page = await OpenGame(env);
    await StartGame(page);
    const chooser = page.waitForEvent('filechooser', { timeout: 2000 });
    await page.getByRole('button', { name: 'Open a WORDS.DAT' }).focus();
    await page.keyboard.press('Enter');
    await chooser;
    await page.context().close();
  });

  // Each control pressed with the mouse, what undoes its press by keys
  // where it changed the game; then CRANE typed and Enter win the game.
  const kRecord = '1 2026-12-30T14:05:09+01:00 won CRANE ABOUT,CRANE 0123456789abcdef\n';
  const kClicked = [
    ['button', 'Esc', 'n'],
    ['button', 'Help (F1)', ' '],
    ['button', 'Backspace', ''],
    ['button', 'Letter keys on screen', ''],
    ['button', 'Open a WORDS.DAT', ''],
    ['button', 'Copy the last game', ''],
    ['link', 'Licence', ''],
    ['link', "The word lists' notice", ''],
  ];
  for (const [role, name, undo] of kClicked) {
    test(`after a click on ${name}, the keys go to the game`, async () => {
      const page = await OpenGame(env, { context: { permissions: ['clipboard-read', 'clipboard-write'] } });
      await page.evaluate((line) => localStorage.setItem('zenkapur.record', line), kRecord);
      await page.reload();
      await StartGame(page);
      page.on('filechooser', () => {});  // left unanswered, as a player who closes it
      await page.getByRole(role, { name, exact: true }).click();
      if (undo) await page.keyboard.press(undo);
      assert.equal(await page.evaluate(() => document.activeElement.closest('button, a, input')), null,
                   'no control keeps the focus');
      await page.keyboard.type('crane');
      await page.keyboard.press('Enter');
      await WaitForText(page, 'Play again', 24);
      await page.context().close();
    });
  }

  test('Tab reaches the game area and every control, each showing where the focus is', async () => {
    const page = await OpenGame(env, { context: { viewport: { width: 1280, height: 800 } } });
    await StartGame(page);
    const reached = [];
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => {
        const e = document.activeElement;
        if (e === document.body) return null;
        const style = getComputedStyle(e);
        return { name: e.getAttribute('aria-label') || e.textContent.trim().slice(0, 30), visible: e.matches(':focus-visible'),
                 outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
      });
      if (focused === null) continue;  // the document itself, before the first control
      if (reached.some((r) => r.name === focused.name)) break;
      reached.push(focused);
    }
    const names = reached.map((r) => r.name);
    for (const name of ['Word of the day', 'ZenKAPur. Type a five-letter word and press Enter;',
                        'Esc', 'Help (F1)', 'Y', 'N', 'Open a WORDS.DAT', 'Letter keys on screen', 'Licence',
                        "The word lists' notice", "The font's notice"]) {
      assert.ok(names.some((n) => n.startsWith(name.slice(0, 30))), `${name} not reached: ${names.join(' / ')}`);
    }
    for (const r of reached) assert.ok(r.visible && r.outline, `${r.name}: no focus indicator`);
    await page.context().close();
  });

  // Text selected on the page, Ctrl+C or Cmd+C: the page keeps the key from
  // the game and leaves it to the browser, which copies (Cmd+C does only on
  // a Mac), mid-game and at the play-again prompt.
  for (const [keys, at, copies] of [['Control+c', 'mid-game', true], ['Meta+c', 'mid-game', false],
                                    ['Control+c', 'the play-again prompt', true]]) {
    test(`${keys} with the figures selected is the browser's, ${at}, and the game goes on`, async () => {
      const page = await OpenGame(env);
      await StartGame(page);
      if (at === 'mid-game') {
        await page.keyboard.type('cr');
        await WaitForText(page, '│C││R││ │', 6);
      } else {
        await page.keyboard.type('crane');
        await page.keyboard.press('Enter');
        await WaitForText(page, 'Play again', 24);
      }
      const copied = await page.evaluate(() => {
        window.copied = [];
        window.prevented = null;
        document.addEventListener('copy', () => window.copied.push(String(getSelection())));
        addEventListener('keydown', (event) => { window.prevented = event.defaultPrevented; });
        getSelection().selectAllChildren(document.getElementById('figures'));
        return String(getSelection());
      });
      await page.keyboard.press(keys);
      await page.waitForTimeout(100);
      assert.equal(await page.evaluate(() => window.prevented), false);
      assert.deepEqual(await page.evaluate(() => window.copied), copies ? [copied] : []);
      assert.equal(await Status(page), null, 'the program runs on');
      if (at === 'mid-game') assert.equal(RowLetters(await Screen(page), 1), 'CR   ');
      await page.context().close();
    });
  }

  test('after the end, Space on a focused button presses it and starts nothing', async () => {
    const page = await EndedPage(env);
    await page.getByRole('button', { name: 'Letter keys on screen' }).focus();
    await page.keyboard.press(' ');
    await page.waitForTimeout(200);
    assert.equal(await page.getAttribute('#keyboard', 'aria-expanded'), 'true');
    assert.equal(await Status(page), 0);
    await page.context().close();
  });
});
