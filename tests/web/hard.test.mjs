// Hard mode in the page: the "Hard mode" switch, its state said and
// remembered, taking effect at once before a game's first guess and from
// the next game after it; the tails ?/hard and ?/daily /hard; the refusal's
// message said for screen readers.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  Colors, GiveUp, Guess, Launch, OpenGame, RowColors, Screen, StartGame,
  WaitForSpoken, WaitForText,
} from './support.mjs';

let env;
before(async () => { env = await Launch(); });
after(async () => { await env.Close(); });

// CARTE once, CRANE 6551 times and POUTY once: the secret is nearly always
// CRANE, and POUTY drops the C that CARTE finds in place.
const kBank = 'CARTE' + 'CRANE'.repeat(6551) + 'POUTY';
const kCarteOnCrane = [2, 14, 14, 8, 2];
const kRefusal = '1st must be C';

const Switch = (page) => page.evaluate(() => {
  const hard = document.getElementById('hard');
  return { role: hard.getAttribute('role'), checked: hard.getAttribute('aria-checked'),
           disabled: hard.disabled, shown: hard.textContent.trim() };
});
const RecordLines = (page) => page.evaluate(
  () => (localStorage.getItem('zenkapur.record') || '').split('\n').filter(Boolean));

// Games given up until a first guess of CARTE scores as against CRANE.
async function CarteOnCrane(page) {
  for (let game = 1; game <= 5; ++game) {
    await Guess(page, 1, 'carte');
    const ended = (await Screen(page)).some((l) => l.includes('Play again'));
    if (!ended && String(RowColors(await Colors(page), 1)) === String(kCarteOnCrane)) return;
    if (!ended) await GiveUp(page);
    await page.keyboard.press('y');
    await WaitForText(page, 'Guess 1/6');
  }
  throw new Error('CARTE never scored as against CRANE');
}

// Types `word` at row 2 and Enter: refused, the try not used.
async function Refused(page, word, message) {
  await page.keyboard.type(word);
  await page.keyboard.press('Enter');
  await WaitForText(page, message, 23);
  assert.ok((await Screen(page)).some((l) => l.includes('Guess 2/6')), 'a try was used');
}

describe('hard mode', () => {
  test('the switch: said, at once before the first guess, from the next game, remembered', async () => {
    const page = await OpenGame(env, { bank: kBank });
    await StartGame(page);
    assert.deepEqual(await Switch(page), { role: 'switch', checked: 'false', disabled: false,
                                           shown: 'Hard mode off' });
    const name = await page.getByRole('switch', { name: 'Hard mode' }).count();
    assert.equal(name, 1, 'the switch is named "Hard mode"');
    // On before the first guess: this game is hard.
    await page.click('#hard');
    assert.equal((await Switch(page)).checked, 'true');
    assert.equal((await Switch(page)).shown, 'Hard mode on');
    await CarteOnCrane(page);
    await Refused(page, 'pouty', kRefusal);
    // Off after it: this game stays hard, the next is not.
    await page.click('#hard');
    assert.equal((await Switch(page)).checked, 'false');
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Backspace');
    await Refused(page, 'zzzzz', 'Not in word bank!');
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Backspace');
    await Refused(page, 'pouty', kRefusal);
    await GiveUp(page);
    await page.keyboard.press('y');
    await WaitForText(page, 'Guess 1/6');
    await CarteOnCrane(page);
    await Guess(page, 2, 'pouty');
    await WaitForText(page, 'Guess 3/6');
    await GiveUp(page);
    const lines = await RecordLines(page);
    assert.match(lines.at(-2), /^3 \S+ gave-up CRANE CARTE [0-9a-f]{16} -$/);
    assert.match(lines.at(-1), /^1 \S+ gave-up CRANE CARTE,POUTY [0-9a-f]{16}$/);
    // Remembered: on again, then a new visit.
    await page.click('#hard');
    await page.reload();
    await StartGame(page);
    assert.equal((await Switch(page)).checked, 'true');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('?/hard and ?/daily /hard play hard games, whose refusal is said', async () => {
    const page = await OpenGame(env, { bank: kBank, query: '?/hard' });
    await StartGame(page);
    assert.deepEqual(await Switch(page), { role: 'switch', checked: 'true', disabled: true,
                                           shown: 'Hard mode on' });
    await CarteOnCrane(page);
    await page.keyboard.type('pouty');
    await page.keyboard.press('Enter');
    await WaitForSpoken(page, new RegExp(kRefusal));
    await WaitForText(page, kRefusal, 23);
    await GiveUp(page);
    assert.match((await RecordLines(page)).at(-1), /^3 \S+ gave-up CRANE CARTE [0-9a-f]{16} -$/);

    await page.goto(`${env.url}?/daily%20/hard`);
    await StartGame(page);
    assert.equal((await Switch(page)).checked, 'true');
    const caption = await page.textContent('#caption');
    const day = /^Word of the day #(\d+)$/.exec(caption);
    assert.ok(day, caption);
    await GiveUp(page);
    assert.match((await RecordLines(page)).at(-1),
                 new RegExp(`^3 \\S+ gave-up [A-Z]{5} - [0-9a-f]{16} ${day[1]}$`));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
