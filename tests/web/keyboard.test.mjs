// The letter keyboard below the screen: its colours are the panel's after
// every guess, its keys are large enough for a thumb on a small phone, a
// whole game is played by taps without the page scrolling, it is shown where
// the pointer is coarse and the player's choice is remembered, and its
// states stay visible in forced colours.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  Colors, Guess, kPlayAgain, Launch, OpenGame, PanelColor, RowLetters, Screen, StartGame, WaitForEnd,
  WaitForHelp, WaitForText,
} from './support.mjs';

let env;
before(async () => { env = await Launch(); });
after(async () => { await env.Close(); });

const kTouch = { hasTouch: true, isMobile: true };
export const kPhones = [
  { name: '360 x 640', context: { viewport: { width: 360, height: 640 }, ...kTouch } },
  { name: '390 x 844', context: { viewport: { width: 390, height: 844 }, ...kTouch } },
  { name: '844 x 390', context: { viewport: { width: 844, height: 390 }, ...kTouch } },
];

// Words with letters twice and three times, the secret any of them.
const kRepeats = 'EERIELEVELLLAMAMAMMASPEED';
const kRgb = { 2: 'rgb(0, 170, 0)', 7: 'rgb(170, 170, 170)', 8: 'rgb(85, 85, 85)',
               14: 'rgb(255, 255, 85)', 15: 'rgb(255, 255, 255)' };
// The letter on each colour: black on the light ones, white on dark grey.
const kInk = { 2: 'rgb(0, 0, 0)', 7: 'rgb(0, 0, 0)', 8: 'rgb(255, 255, 255)', 14: 'rgb(0, 0, 0)',
               15: 'rgb(0, 0, 0)' };

const Keys = (page) => page.$$eval('#letters button', (buttons) => buttons.map((b) => ({
  key: b.dataset.key, name: b.getAttribute('aria-label') || b.textContent,
  color: b.dataset.color === undefined ? null : Number(b.dataset.color),
  background: getComputedStyle(b).backgroundColor,
  ink: getComputedStyle(b).color,
})));

describe('the letter keyboard', () => {
  for (const query of ['', '?/mono']) {
    test(`colours each letter as the panel does, after every guess of a game with repeated letters${query ? ` (${query})` : ''}`, async () => {
      const page = await OpenGame(env, { bank: kRepeats, query, context: kPhones[0].context });
      await StartGame(page);
      const words = { 2: 'right spot', 15: 'right spot', 14: 'elsewhere', 8: 'not in the word' };
      if (query) Object.assign(words, { 2: 'not in the word' });
      for (const [r, word] of ['level', 'llama', 'mamma', 'eerie', 'speed'].entries()) {
        await Guess(page, r + 1, word);
        const colors = await Colors(page);
        const keys = (await Keys(page)).filter((k) => k.key.length === 1);
        assert.equal(keys.length, 26);
        for (const key of keys) {
          const letter = key.key.toUpperCase();
          const panel = PanelColor(colors, letter);
          assert.equal(key.color, panel, `${letter} after ${word}`);
          assert.equal(key.background, kRgb[panel], `${letter}'s colour after ${word}`);
          assert.equal(key.ink, kInk[panel], `${letter}'s text on its colour after ${word}`);
          assert.equal(key.name, `${letter}, ${words[panel] || 'not tried'}`);
        }
        if ((await Screen(page))[23].includes('Play again')) break;
      }
      await page.context().close();
    });
  }

  test('on 360 x 640 every key is at least 32 x 44 with 4 px between keys', async () => {
    const page = await OpenGame(env, { context: kPhones[0].context });
    await WaitForHelp(page);
    const rows = await page.$$eval('#letters .row', (rows) => rows.map((row) =>
      [...row.children].map((b) => { const r = b.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })));
    assert.deepEqual(rows.map((row) => row.length), [10, 9, 9]);
    for (const row of rows) {
      for (const [left, , width, height] of row) {
        assert.ok(width >= 32 && height >= 44, `${width} x ${height}`);
        assert.ok(left >= 0 && left + width <= 360, `key at ${left} of ${width}`);
      }
      for (let i = 1; i < row.length; ++i) {
        const gap = row[i][0] - (row[i - 1][0] + row[i - 1][2]);
        assert.ok(gap >= 4 - 0.01, `gap ${gap}`);
      }
    }
    for (let i = 1; i < rows.length; ++i) {
      const gap = rows[i][0][1] - (rows[i - 1][0][1] + rows[i - 1][0][3]);
      assert.ok(gap >= 4 - 0.01, `row gap ${gap}`);
    }
    await page.context().close();
  });

  test('on 360 x 640 no other control lies within 8 px of a key, and a tap 6 px outside Enter presses nothing', async () => {
    const page = await OpenGame(env, { context: kPhones[0].context });
    await StartGame(page);
    const Boxes = (selector) => page.$$eval(selector, (all) => all.filter((e) => e.offsetParent !== null)
      .map((e) => ({ name: e.textContent.trim(), ...e.getBoundingClientRect().toJSON() })));
    const keys = await Boxes('#letters button');
    const others = await Boxes('button:not(#letters button), a[href]');
    const Apart = (a, b) => Math.max(b.left - a.right, a.left - b.right, b.top - a.bottom, a.top - b.bottom);
    for (const key of keys) {
      for (const other of others) {
        assert.ok(Apart(key, other) >= 8 - 0.01, `${other.name} ${Apart(key, other)} px from ${key.name}`);
      }
    }
    // Around Enter: each side's middle and each corner, 6 px out.
    const enter = keys.find((k) => k.name === 'Enter');
    const xs = [enter.left - 6, (enter.left + enter.right) / 2, enter.right + 6];
    const ys = [enter.top - 6, (enter.top + enter.bottom) / 2, enter.bottom + 6];
    const points = xs.flatMap((x, i) => ys.map((y, j) => [x, y, i === 1 && j === 1])).filter((p) => !p[2]);
    for (const [x, y] of points) {
      const hit = await page.evaluate(([px, py]) => {
        const control = document.elementFromPoint(px, py)?.closest('button, a[href]');
        return control ? control.textContent.trim() : null;
      }, [x, y]);
      assert.equal(hit, null, `a tap at ${x}, ${y} lands on ${hit}`);
    }
    // And a real tap just below it: no give-up prompt, no letter.
    await page.touchscreen.tap((enter.left + enter.right) / 2, enter.bottom + 6);
    await page.waitForTimeout(100);
    const screen = await Screen(page);
    assert.ok(!screen[22].includes('Give up') && RowLetters(screen, 1) === '     ', screen.join('\n'));
    await page.context().close();
  });

  for (const { name, context } of kPhones) {
    test(`a whole game by taps on ${name}, the screen and every key in view, the page never scrolled`, async () => {
      const page = await OpenGame(env, { bank: 'ABOUTCRANE', context });
      const { width, height } = context.viewport;
      const InView = async () => {
        for (const selector of ['#screen', '#letters button']) {
          for (const box of await page.$$eval(selector, (all) => all.map((e) => e.getBoundingClientRect().toJSON()))) {
            assert.ok(box.top >= 0 && box.left >= 0 && box.bottom <= height + 0.5 && box.right <= width + 0.5,
                      `${selector} at ${JSON.stringify(box)} in ${width} x ${height}`);
          }
        }
        assert.equal(await page.evaluate(() => scrollY), 0);
      };
      await WaitForHelp(page);
      await InView();
      await page.locator('#screen').tap();
      await WaitForText(page, 'Guess 1/6');
      const tap = (key) => page.locator(`#letters [data-key="${key}"]`).tap();
      for (const [r, word] of ['about', 'crane'].entries()) {
        for (const letter of word) await tap(letter);
        await tap('Enter');
        await page.waitForFunction((row) => window.zenkapur.screen().some(
          (l) => l.includes(`Guess ${row + 1}/6`) || l.includes('Play again')), r + 1);
        await InView();
        if ((await Screen(page))[23].includes('Play again')) break;
      }
      await WaitForText(page, kPlayAgain, 24);
      await tap('n');
      assert.equal(await WaitForEnd(page), 0);
      await InView();
      await page.context().close();
    });
  }

  test('shown where the pointer is coarse, hidden elsewhere; the choice is remembered', async () => {
    for (const [context, shown] of [[kPhones[0].context, true], [{ viewport: { width: 1280, height: 800 } }, false]]) {
      const page = await OpenGame(env, { context });
      await WaitForHelp(page);
      // In sight: more than the screen readers' box of one pixel.
      const Shown = () => page.$eval('#letters', (e) => e.getBoundingClientRect().width > 1);
      assert.equal(await Shown(), shown);
      assert.equal(await page.getAttribute('#keyboard', 'aria-expanded'), String(shown));
      await page.click('#keyboard');
      assert.equal(await Shown(), !shown);
      await page.reload();
      await WaitForHelp(page);
      assert.equal(await Shown(), !shown);
      await page.context().close();
    }
  });

  test('in forced colours the keys\' states have borders and marks of their own, and the bars show', async () => {
    const page = await OpenGame(env, { bank: 'ABOUTCRANE', context: kPhones[0].context });
    await page.emulateMedia({ forcedColors: 'active' });
    await page.evaluate(() => localStorage.setItem('zenkapur.record',
      '1 2026-12-30T14:05:09+01:00 won CRANE ABOUT,CRANE 0123456789abcdef\n'));
    await page.reload();
    await StartGame(page);
    await Guess(page, 1, 'about');
    const Looks = (key) => page.$eval(`#letters [data-key="${key}"]`, (b) => {
      const style = getComputedStyle(b);
      return `${style.borderTopStyle} ${style.borderTopWidth} ${getComputedStyle(b, '::after').content}`;
    });
    const colors = await Colors(page);
    const byState = new Map();
    for (const key of 'abotuq') byState.set(PanelColor(colors, key.toUpperCase()), await Looks(key));
    assert.ok(byState.size >= 2, `states ${[...byState.keys()]}`);
    assert.equal(new Set(byState.values()).size, byState.size, JSON.stringify([...byState]));
    const [bar, page_] = await page.evaluate(() => [
      getComputedStyle(document.querySelector('#bars .bar')).backgroundColor,
      getComputedStyle(document.body).backgroundColor]);
    assert.notEqual(bar, page_);
    await page.context().close();
  });
});
