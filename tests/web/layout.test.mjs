// The page's size in each window a player brings: nothing wider than the
// window, no vertical scrolling in landscape and on desktops, a size that
// never changes during a game, with overlay and with classic scrollbars;
// at 320 x 256 scrolling one way at most.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { FirstGuessMisses, Guess, Launch, OpenGame, Screen, StartGame } from './support.mjs';

const kTouch = { hasTouch: true, isMobile: true };
const kWindows = [
  [360, 640], [390, 844], [412, 915], [844, 390], [1280, 800], [1366, 768], [1920, 1080],
];

let overlay, classic;
before(async () => {
  [overlay, classic] = await Promise.all([Launch(), Launch([], { scrollbars: true })]);
});
after(async () => { await Promise.all([overlay.Close(), classic.Close()]); });

const Sizes = (page) => page.evaluate(() => {
  const root = document.documentElement;
  return { scroll: [root.scrollWidth, root.scrollHeight], client: [root.clientWidth, root.clientHeight] };
});

// The document's scroll sizes at the opening and after each guess of a game
// lost at the sixth try.
async function SizesThroughAGame(env, context) {
  const page = await OpenGame(env, { bank: 'ABOUTCRANE', context });
  await StartGame(page);
  const sizes = [await Sizes(page)];
  await FirstGuessMisses(page);  // the secret is CRANE
  sizes.push(await Sizes(page));
  for (let r = 2; r <= 6; ++r) {
    await Guess(page, r, 'about');
    sizes.push(await Sizes(page));
  }
  assert.ok((await Screen(page))[23].includes('Play again'), 'the game is over');
  await page.context().close();
  return sizes;
}

describe('the page in each window', () => {
  for (const [scrollbars, env] of [['overlay', () => overlay], ['classic', () => classic]]) {
    test(`fits every window, with ${scrollbars} scrollbars, at the opening and after every guess`, async () => {
      const table = [], faults = [];
      for (const [width, height] of kWindows) {
        const phone = Math.min(width, height) < 600;
        const context = { viewport: { width, height }, ...(phone && scrollbars === 'overlay' ? kTouch : {}) };
        const sizes = await SizesThroughAGame(env(), context);
        table.push(`${`${width} x ${height}`.padEnd(12)} ${sizes.map((s) => s.scroll.join('x')).join(' ')}`);
        for (const [i, { scroll, client }] of sizes.entries()) {
          const at = `${width} x ${height}, ${i === 0 ? 'the opening' : `guess ${i}`}: ${scroll.join('x')}`;
          if (scroll[0] > client[0]) faults.push(`wider than the window at ${at}`);
          if (width > height && scroll[1] > client[1]) faults.push(`scrolls down at ${at}`);
          if (scroll.join() !== sizes[0].scroll.join()) faults.push(`the size changed at ${at}`);
        }
      }
      console.log(`Scroll sizes (${scrollbars} scrollbars), the opening then guesses 1-6:\n${table.join('\n')}`);
      assert.deepEqual(faults, []);
    });
  }

  test('at 320 x 256 the page scrolls one way at most, with either scrollbars', async () => {
    for (const env of [overlay, classic]) {
      const page = await OpenGame(env, { context: { viewport: { width: 320, height: 256 } } });
      await StartGame(page);
      const { scroll, client } = await Sizes(page);
      assert.ok(scroll[0] <= client[0] || scroll[1] <= client[1], JSON.stringify({ scroll, client }));
      await page.context().close();
    }
  });
});
