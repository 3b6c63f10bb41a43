// The record beside the screen where the browser refuses or runs out of
// local storage, with two tabs of the site open, as /stats shows it, and
// the last game shared by the system's sheet, the clipboard or by hand.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  GiveUp, Guess, kPlayAgain, Launch, OpenGame, StartGame, WaitForEnd, WaitForText,
} from './support.mjs';

let env;
before(async () => { env = await Launch(); });
after(async () => { await env.Close(); });

const Figures = (page) => page.textContent('#figures');

async function WinAndAgain(page) {
  await Guess(page, 1, 'crane');
  await WaitForText(page, kPlayAgain, 24);
  await page.keyboard.press('y');
  await WaitForText(page, 'Guess 1/6');
}

// For page.addInitScript: local storage that throws as the browser does
// where it is turned off.
function RefuseStorage() {
  Object.defineProperty(window, 'localStorage', {
    get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
}

// Fills the site's local storage until not even a short line fits.
async function FillStorage(page) {
  await page.evaluate(() => {
    let size = 1 << 22, n = 0;
    for (; size >= 64; size >>= 1) {
      try {
        for (;;) localStorage.setItem(`filler${n++}`, 'x'.repeat(size));
      } catch {}
    }
  });
}

describe('where games cannot be kept', () => {
  const kCases = [
    ['refused', (p) => p.addInitScript(RefuseStorage), null, /the browser refuses this site local storage/],
    ['full', null, FillStorage, /the browser's local storage for this site is full/],
  ];
  for (const [name, setUp, fill, why] of kCases) {
    test(`storage ${name}: the panel and /stats say that games are not kept, and why`, async () => {
      const page = await OpenGame(env, { before: setUp || undefined });
      if (fill) {
        await page.evaluate(() => localStorage.setItem('zenkapur.record',
          '1 2026-12-30T14:05:09+01:00 won CRANE CRANE 0123456789abcdef\n'));
        await fill(page);
        await page.reload();
      }
      await StartGame(page);
      assert.match(await Figures(page), new RegExp(`^Games are not being kept: ${why.source}\\.`));
      await WinAndAgain(page);
      await WinAndAgain(page);
      const figures = await Figures(page);
      assert.match(figures, why);
      // The full record still reads; nothing was added to it.
      if (fill) assert.match(figures, /Played 1, won 1/);
      await page.goto(page.url() + '?/stats');
      await WaitForEnd(page);
      assert.match(await page.textContent("#output"), new RegExp(`cannot be written: ${why.source}`));
      await page.context().close();
    });
  }
});

// What a page reads where a game's line is in a page's own key
// (zenkapur.record.<page>) and maybe not in the record, which may end in a
// line cut short: each line counted once, none glued to another.
describe('the record and the pages\' own lines', () => {
  const kWon = '1 2026-12-30T14:05:09+01:00 won CRANE CRANE 0123456789abcdef';
  const kLost = '1 2026-12-31T09:00:00+01:00 gave-up CRANE - 0123456789abcdef';
  const kCases = [
    ['only a page\'s own line', { 'zenkapur.record.a': `${kWon}\n` }, 1],
    ['the line in both', { 'zenkapur.record': `${kWon}\n`, 'zenkapur.record.a': `${kWon}\n` }, 1],
    ['the record\'s last line without its line end', { 'zenkapur.record': kWon,
                                                       'zenkapur.record.a': `${kLost}\n` }, 2],
    ['two pages, one line each', { 'zenkapur.record.a': `${kWon}\n`, 'zenkapur.record.b': `${kLost}\n` }, 2],
  ];
  for (const [name, storage, played] of kCases) {
    test(`${name}: played ${played}, every line understood`, async () => {
      const page = await OpenGame(env);
      await page.evaluate((items) => {
        for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
      }, storage);
      await page.goto(page.url() + '?/stats');
      await WaitForEnd(page);
      const stats = await page.textContent('#output');
      assert.match(stats, new RegExp(`Games played +${played}\n`));
      assert.match(stats, /Lines not understood: 0\n/);
      await page.context().close();
    });
  }
});

describe('two tabs', () => {
  // Both tabs in view, as on two windows side by side: no timer of the
  // other is slowed down.
  const kSideBySide = ['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                       '--disable-backgrounding-occluded-windows'];
  let sideEnv;
  before(async () => { sideEnv = await Launch(kSideBySide); });
  after(async () => { await sideEnv.Close(); });

  test('games ended in two tabs at the same moment keep both lines, and each tab shows the other\'s', async () => {
    const first = await OpenGame(sideEnv);
    const second = await first.context().newPage();
    await second.goto(first.url());
    const pages = [first, second];
    await Promise.all(pages.map(StartGame));
    const kRounds = 8;
    for (let round = 1; round <= kRounds; ++round) {
      await Promise.all(pages.map(async (page) => {
        await page.keyboard.type('crane');
        await WaitForText(page, '│C││R││A││N││E│', 6);
      }));
      await Promise.all(pages.map((page) => page.keyboard.press('Enter')));
      await Promise.all(pages.map((page) => WaitForText(page, kPlayAgain, 24)));
      await Promise.all(pages.map((page) => page.keyboard.press('y')));
      await Promise.all(pages.map((page) => WaitForText(page, 'Guess 1/6')));
    }
    // Each game is in the record as the program reads it; without a reload,
    // each tab's figures count the other's games too.
    for (const page of pages) {
      await page.waitForFunction((n) => document.getElementById('figures').textContent.startsWith(`Played ${n},`),
                                 2 * kRounds, { timeout: 5000 });
    }
    // One game more in the first tab shows in the second at once.
    await WinAndAgain(first);
    await second.waitForFunction((n) => document.getElementById('figures').textContent.startsWith(`Played ${n},`),
                                 2 * kRounds + 1, { timeout: 5000 });
    // And so is it for a new page, and /stats.
    const third = await first.context().newPage();
    await third.goto(first.url() + '?/stats');
    await WaitForEnd(third);
    assert.match(await third.textContent('#output'), new RegExp(`Games played +${2 * kRounds + 1}\n`));
    await first.context().close();
  });
});

describe('sharing from two tabs', () => {
  // A wins at the first try, then B gives up; C plays none.
  test('each tab shares its own last game; a tab that played none, the record\'s, saying so', async () => {
    const a = await OpenGame(env, { context: { permissions: ['clipboard-read', 'clipboard-write'] } });
    const [b, c] = [await a.context().newPage(), await a.context().newPage()];
    await Promise.all([b.goto(a.url()), c.goto(a.url())]);
    await StartGame(a);
    await a.keyboard.type('crane');
    await a.keyboard.press('Enter');
    await WaitForText(a, kPlayAgain, 24);
    await StartGame(b);
    await GiveUp(b);
    await StartGame(c);
    const kGaveUp = /^ZenKAPur given up before a guess$/;
    for (const [page, summary, said] of [
      [a, /^ZenKAPur 1\/6\n🟩🟩🟩🟩🟩$/, /^The last game is copied/],
      [b, kGaveUp, /^The last game is copied/],
      [c, kGaveUp, /^This tab has played no game yet: the record's last game is copied/],
    ]) {
      await page.waitForFunction(() => !document.getElementById('share').disabled);
      await page.evaluate(() => { document.getElementById('shared').textContent = ''; });
      await page.click('#share');
      await page.waitForFunction(() => document.getElementById('shared').textContent !== '');
      assert.match(await page.evaluate(() => navigator.clipboard.readText()), summary);
      assert.match(await page.textContent('#shared'), said);
    }
    await a.context().close();
  });
});

describe('text in place of the screen', () => {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 640 }]) {
    test(`?/stats and ?/about show their text within the first screen at ${viewport.width} x ${viewport.height}`, async () => {
      for (const [query, first] of [['?/stats', 'Games played'], ['?/about', 'ZenKAPur 1.0']]) {
        const page = await OpenGame(env, { query, context: { viewport } });
        await WaitForEnd(page);
        assert.ok(!(await page.locator('#screen').isVisible()), 'no empty screen');
        const box = await page.locator('#output').boundingBox();
        assert.ok(box.y >= 0 && box.y + 40 <= viewport.height, `${query} at ${box.y}`);
        assert.ok((await page.textContent('#output')).includes(first));
        // The end and the way to start again are in view too.
        const state = await page.locator('#state').boundingBox();
        assert.ok(state.y + state.height <= viewport.height, `state at ${state.y}`);
        await page.context().close();
      }
    });
  }
});

describe('sharing the last game', () => {
  const kLine = '1 2026-12-30T14:05:09+01:00 won CRANE ABOUT,CRANE 0123456789abcdef\n';
  const kSummary = 'ZenKAPur 2/6\n🟨⬛⬛⬛⬛\n🟩🟩🟩🟩🟩';

  // For page.addInitScript: the share sheet, or none, and a clipboard that
  // refuses or takes the text.
  function Devices([sheet, clipboard]) {
    window.given = null;
    Object.defineProperty(navigator, 'share', {
      value: sheet ? async (data) => { window.given = ['sheet', data.text]; } : undefined });
    Object.defineProperty(navigator, 'clipboard', { value: {
      async writeText(text) {
        if (!clipboard) throw new DOMException('Write permission denied.', 'NotAllowedError');
        window.given = ['clipboard', text];
      } } });
  }

  for (const [sheet, clipboard, by] of [[true, true, 'sheet'], [false, true, 'clipboard'], [false, false, 'hand']]) {
    test(`by the ${by === 'hand' ? 'summary shown to copy, its line breaks kept' : by}`, async () => {
      const page = await OpenGame(env, { before: (p) => p.addInitScript(Devices, [sheet, clipboard]) });
      await page.evaluate((line) => localStorage.setItem('zenkapur.record', line), kLine);
      await page.reload();
      await StartGame(page);
      await page.click('#share');
      await page.waitForFunction(() => document.getElementById('shared').textContent !== '');
      if (by === 'hand') {
        assert.equal(await page.evaluate(() => window.given), null);
        // The page has played none: the record's, as it says.
        assert.equal(await page.innerText('#shared'),
                     `This tab has played no game yet: the record's last game, to copy:\n${kSummary}`);
      } else {
        assert.deepEqual(await page.evaluate(() => window.given), [by, kSummary]);
      }
      await page.context().close();
    });
  }
});
