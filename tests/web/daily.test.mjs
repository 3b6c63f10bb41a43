// The word of the day in the page, its clock set by the test: ?/daily and
// the page's link play the terminal's word for the same bank and date, the
// caption above the screen while it is played, a day already done shown
// with its result, the panel's days and the summary to copy.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import {
  GiveUp, kPlayAgain, Launch, OpenGame, Screen, StartGame, Status, WaitForEnd, WaitForText,
} from './support.mjs';

let env;
before(async () => { env = await Launch(); });
after(async () => { await env.Close(); });

// The shipped bank's words of 2027-01-01 to 07, from the table every build
// is held to (tests/support/day_words.h).
const kDayWords = readFileSync(new URL('../support/day_words.h', import.meta.url), 'utf8');
const kWeek = [1, 2, 3, 4, 5, 6, 7].map((day) => {
  const row = new RegExp(`\\{nullptr, 2027, 1, ${day}, ${day}, "([A-Z]{5})"\\}`).exec(kDayWords);
  assert.ok(row, `day_words.h has the shipped bank's word of 2027-01-0${day}`);
  return row[1];
});
const Noon = (day) => new Date(`2027-01-0${day}T12:00:00Z`);
const kUtc = { timezoneId: 'UTC', permissions: ['clipboard-read', 'clipboard-write'] };

const Caption = (page) => page.textContent('#caption');

describe('the word of the day', () => {
  test('?/daily plays the terminal\'s word of each date, with its caption', async () => {
    const page = await OpenGame(env, { bank: null, context: kUtc,
                                       before: (p) => p.clock.setFixedTime(Noon(1)) });
    const words = [];
    for (let day = 1; day <= 7; ++day) {
      await page.clock.setFixedTime(Noon(day));
      await page.goto(`${env.url}?/daily`);
      await StartGame(page);
      assert.equal(await Caption(page), `Word of the day #${day}`);
      words.push(await GiveUp(page));
      await page.keyboard.press('n');
      assert.equal(await WaitForEnd(page), 0);
      assert.equal(await Caption(page), '', 'the caption goes with the day\'s game');
    }
    assert.deepEqual(words, kWeek);
    await page.context().close();
  });

  test('the link plays it too; Y goes on with games drawn at random, without the caption', async () => {
    const page = await OpenGame(env, { bank: null, context: kUtc,
                                       before: (p) => p.clock.setFixedTime(Noon(3)) });
    await StartGame(page);
    assert.equal(await Caption(page), '');
    page.once('dialog', (dialog) => dialog.accept());  // the game under way is left
    await page.click('#daily');
    await page.waitForURL(/\?\/daily$/);
    await StartGame(page);
    assert.equal(await Caption(page), 'Word of the day #3');
    assert.equal(await GiveUp(page), kWeek[2]);
    await page.keyboard.press('y');
    await WaitForText(page, 'Guess 1/6');
    assert.equal(await Caption(page), '');
    await page.context().close();
  });

  test('the panel\'s days, the summary to copy, and a day already done', async () => {
    const page = await OpenGame(env, { bank: null, context: kUtc,
                                       before: (p) => p.clock.setFixedTime(Noon(5)) });
    await StartGame(page);
    const line = (day, rest) => `2 2027-01-0${day}T12:00:00+00:00 ${rest} 0123456789abcdef ${day}\n`;
    await page.evaluate((record) => localStorage.setItem('zenkapur.record', record),
                        line(1, 'won WRYLY REBUS,WRYLY') +
                        line(2, 'lost REBUS WRYLY,WRYLY,WRYLY,WRYLY,WRYLY,WRYLY') +
                        line(4, 'won BIRDS REBUS,BADGE,BIRDS'));
    await page.goto(`${env.url}?/daily`);
    await StartGame(page);
    assert.equal(await page.textContent('#figures'),
                 'Played 3, won 2 (67%). Run of wins 1, best 1. Days played 3, won 2. ' +
                 'Run of days 1, best 1. Today\'s word not played yet.');
    await page.keyboard.type('clunk');
    await page.keyboard.press('Enter');
    await WaitForText(page, kPlayAgain, 24);
    await page.waitForFunction(() => document.getElementById('figures').textContent.startsWith('Played 4'));
    assert.equal(await page.textContent('#figures'),
                 'Played 4, won 3 (75%). Run of wins 2, best 2. Days played 4, won 3. ' +
                 'Run of days 2, best 2. Today\'s word done.');
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('shared').textContent !== '');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'ZenKAPur #5 1/6\n🟩🟩🟩🟩🟩');
    await page.keyboard.press('n');
    assert.equal(await WaitForEnd(page), 0);
    assert.match(await page.textContent('#output'), /ZenKAPur #5 1\/6\n🟩🟩🟩🟩🟩\n$/);

    // Again that day: no game, the result as the terminal prints it.
    await page.goto(`${env.url}?/daily`);
    assert.equal(await WaitForEnd(page), 0);
    assert.equal(await page.textContent('#output'),
                 'The word of the day #5 is done: won at try 1.\n\nZenKAPur #5 1/6\n🟩🟩🟩🟩🟩\n\n' +
                 'The next word comes in 12 h.\n');
    assert.ok((await Screen(page)).every((row) => row.trim() === ''), 'the screen stays blank');
    assert.equal(await Caption(page), '');
    assert.equal(await Status(page), 0);
    assert.deepEqual(page.errors, []);

    // The way on: the result stays in view, and a key starts a random word.
    assert.match(await page.textContent('#state'), /Press a key or tap the screen to play a random word\.$/);
    await page.keyboard.press('x');
    await StartGame(page);
    assert.equal(await Caption(page), '');
    assert.equal(new URL(page.url()).search, '');
    assert.equal(await page.textContent('#daily'), 'Word of the day');
    await page.keyboard.type('crane');
    await page.keyboard.press('Enter');
    await WaitForText(page, 'Guess 2/6');  // a word of the bank, not the day's
    await page.context().close();
  });

  // A game under way left by the line above the screen: asked first, and
  // kept when the player says no.
  for (const [from, link] of [['', 'Word of the day'], ['?/daily', 'Play a random word']]) {
    test(`"${link}" mid-game${from ? ' on the day\'s word' : ''} asks first`, async () => {
      const page = await OpenGame(env, { bank: null, query: from, context: kUtc,
                                         before: (p) => p.clock.setFixedTime(Noon(2)) });
      await StartGame(page);
      await page.keyboard.type('cr');
      await WaitForText(page, '│C││R││ │', 6);
      assert.equal(await page.textContent('#daily'), link);
      const asked = [];
      page.on('dialog', (dialog) => {
        asked.push(dialog.message());
        if (asked.length === 1) dialog.dismiss();
        else dialog.accept();
      });
      await page.click('#daily');
      await page.waitForTimeout(200);
      assert.equal(new URL(page.url()).search, from);
      await WaitForText(page, '│C││R││ │', 6);
      await Promise.all([page.waitForEvent('load'), page.click('#daily')]);
      await StartGame(page);
      assert.equal(new URL(page.url()).search, from ? '' : '?/daily');
      assert.deepEqual(asked, [`${link}? The game under way is left.`, `${link}? The game under way is left.`]);
      assert.equal(await Caption(page), from ? '' : 'Word of the day #2');
      await page.context().close();
    });
  }
});
