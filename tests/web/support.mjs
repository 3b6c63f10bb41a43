// What the browser tests share: the site served on 127.0.0.1, Debian's
// chromium started headless with a fresh profile, the page opened on a
// bank of the test's, and the screen read back through the page's
// read-only view (window.zenkapur).
//
// Board row r (1-6) has its letters on screen row 3r + 3, columns 5, 8, 11,
// 14, 17; panel letter n (0-25) has its tile's top left at row 5 + 3(n div 6),
// column 21 + 3(n mod 6).
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  copyFileSync, cpSync, readdirSync, readFileSync, utimesSync, writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { Serve } from '../../tools/serve.mjs';

export const kSite = process.env.ZENKAPUR_SITE ||
                     fileURLToPath(new URL('../../build-web/site', import.meta.url));
const kGoldens = fileURLToPath(new URL('../goldens/', import.meta.url));

export const kOneWord = 'CRANE';
export const kTwoWords = 'ABOUTCRANE';
export const kPlayAgain = '  Play again (Y/N)?';
export const kGiveUp = 'Give up (Y/N)?';
export const kNotInBank = 'Not in word bank!';

// chromium from ZENKAPUR_CHROMIUM, else from PATH.
export function Chromium() {
  if (process.env.ZENKAPUR_CHROMIUM) return process.env.ZENKAPUR_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// playwright gives the browser a fresh profile folder of its own and
// removes it at the end; it passes --no-sandbox itself.
export const kBrowserArgs = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// The site on a server of its own and a browser, with `args` beside
// kBrowserArgs; Close ends both. Headless chromium hides its scrollbars
// unless `scrollbars` asks for them as a desktop shows them, taking room.
// `host` makes the server a host of another kind (tools/serve.mjs).
export async function Launch(args = [], { scrollbars = false, host = {} } = {}) {
  const { server, url } = await Serve(kSite, 0, host);
  const browser = await chromium.launch({ executablePath: Chromium(), headless: true,
                                          args: [...kBrowserArgs, ...args],
                                          ignoreDefaultArgs: scrollbars ? ['--hide-scrollbars'] : [] });
  return {
    url, browser,
    async Close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// Two builds of the site in `folder`, for a returning player: `first`, a
// copy of the site with its files dated a day back (so a host that sends
// Last-Modified lets the HTTP cache keep them), and `second`, the next
// build: its page sets window.secondBuild, and its worker's cache is named
// from its files, as the build names it (cmake/site_worker.cmake).
export function TwoBuilds(folder) {
  const first = join(folder, 'first'), second = join(folder, 'second');
  cpSync(kSite, first, { recursive: true });
  cpSync(kSite, second, { recursive: true });
  const old = new Date(Date.now() - 86400e3);
  for (const name of readdirSync(first)) utimesSync(join(first, name), old, old);
  writeFileSync(join(second, 'index.html'), readFileSync(join(second, 'index.html'), 'utf8')
    .replace('</body>', '<script>window.secondBuild = true;</script>\n</body>'));
  const worker = readFileSync(join(second, 'sw.js'), 'utf8');
  const Sha = (bytes) => createHash('sha256').update(bytes).digest('hex');
  const files = JSON.parse(/const kFiles = (\[.*\]);/.exec(worker)[1].replaceAll("'", '"'));
  const name = `zenkapur-${Sha(files.map((f) => `${f} ${Sha(readFileSync(join(second, f)))}\n`).join('')).slice(0, 16)}`;
  const firstCache = /zenkapur-[0-9a-f]{16}/.exec(worker)[0];
  writeFileSync(join(second, 'sw.js'), worker.replace(firstCache, name));
  return {
    first, second, firstCache, secondCache: name,
    // The second build's files over the first's, dated now: `names`, or all.
    PutUp(names = readdirSync(second)) {
      for (const name of names) copyFileSync(join(second, name), join(first, name));
    },
  };
}

// A returning player's visit in the browser profile folder `profile`: the
// page opened at `url` (offline, where asked), and, online, the update of
// the worker that the visit starts awaited to its end. Whether the second
// build's page ran, and the caches left.
export async function ReturningVisit(profile, url, { offline = false } = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: Chromium(), headless: true, args: kBrowserArgs, offline });
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    await WaitForHelp(page);
    const second = await page.evaluate(() => window.secondBuild === true);
    if (!offline) {
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        await registration.update().catch(() => {});  // joins the visit's own update
        const worker = registration.installing || registration.waiting;
        if (!worker) return;
        await new Promise((resolve) => {
          const Settled = () => ['activated', 'redundant'].includes(worker.state) && resolve();
          worker.addEventListener('statechange', Settled);
          Settled();
        });
      });
    }
    return { second, caches: await page.evaluate(() => caches.keys()) };
  } finally {
    await context.close();
  }
}

// A new page on the game, its WORDS.DAT the given bytes (null: the site's
// own) for every page of its context, after `before` has set up the page
// (a fake clock, say). The
// service worker is blocked unless the context allows it, as the routes
// that hand the page its bank do not see a worker's requests.
export async function OpenGame(env, { query = '', bank = kOneWord, context = {}, before } = {}) {
  const browserContext = await env.browser.newContext({ serviceWorkers: 'block', ...context });
  const page = await browserContext.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  if (bank !== null) {
    await browserContext.route('**/WORDS.DAT', (route) =>
      route.fulfill({ body: Buffer.from(bank, 'latin1'), contentType: 'application/octet-stream' }));
  }
  if (before) await before(page);
  await page.goto(env.url + query);
  return page;
}

// For page.addInitScript: counts the timers the page has pending
// (window.pendingTimers()), from before its own script runs; it may set no
// interval at all.
export function TrackTimers() {
  const pending = new Set();
  const set = window.setTimeout, clear = window.clearTimeout;
  window.setTimeout = (f, ms, ...rest) => {
    const id = set(() => { pending.delete(id); f(...rest); }, ms);
    pending.add(id);
    return id;
  };
  window.clearTimeout = (id) => { pending.delete(id); clear(id); };
  window.setInterval = () => { throw new Error('no intervals'); };
  window.pendingTimers = () => pending.size;
}

export const Screen = (page) => page.evaluate(() => window.zenkapur.screen());
export const Colors = (page) => page.evaluate(() => window.zenkapur.colors());
export const Status = (page) => page.evaluate(() => window.zenkapur.status());
export const Spoken = (page) => page.evaluate(() => document.getElementById('spoken').textContent);

// Waits until the live region's words match `pattern`.
export async function WaitForSpoken(page, pattern) {
  try {
    await page.waitForFunction((source) => new RegExp(source).test(
      document.getElementById('spoken').textContent), pattern.source, { polling: 10, timeout: 5000 });
  } catch {
    throw new Error(`${pattern} not said; the last words: ${await Spoken(page)}`);
  }
}

// Waits for the program to end; its exit status.
export async function WaitForEnd(page) {
  await page.waitForFunction(() => window.zenkapur.status() !== null, null, { polling: 10 });
  return Status(page);
}

// Waits until some row holds `text` (or, given a row, that row does).
export async function WaitForText(page, text, row = 0, timeout = 5000) {
  try {
    await page.waitForFunction(([want, at]) => {
      const rows = window.zenkapur.screen();
      return rows && (at ? rows[at - 1].includes(want) : rows.some((r) => r.includes(want)));
    }, [text, row], { timeout, polling: 10 });
  } catch {
    throw new Error(`no "${text}"${row ? ` on row ${row}` : ''} on the screen:\n` +
                    ((await Screen(page)) || []).join('\n'));
  }
}

export async function WaitForGone(page, text, timeout = 5000) {
  await page.waitForFunction((want) => !window.zenkapur.screen().some((r) => r.includes(want)),
                             text, { timeout, polling: 10 });
}

export const kHelpLine = 'Guess the ZenKAPur in six tries.';

export async function WaitForHelp(page) { await WaitForText(page, kHelpLine, 4); }

// The secret, given up at the first try.
export async function GiveUp(page) {
  await page.keyboard.press('Escape');
  await WaitForText(page, kGiveUp, 23);
  await page.keyboard.press('y');
  await WaitForText(page, kPlayAgain, 24);
  return (await Screen(page))[22].trim().replace('The word was ', '');
}

// From the opening to the first try: the help closed with Space.
export async function StartGame(page) {
  await WaitForHelp(page);
  await page.keyboard.press(' ');
  await WaitForText(page, 'Guess 1/6');
}

// A page whose program was started and ended by Ctrl+C.
export async function EndedPage(env, options) {
  const page = await OpenGame(env, options);
  await StartGame(page);
  await page.keyboard.press('Control+c');
  if (await WaitForEnd(page) !== 0) throw new Error('Ctrl+C ended the program with an error');
  return page;
}

export function RowLetters(screen, r) {
  return [5, 8, 11, 14, 17].map((col) => screen[3 * r + 2][col - 1]).join('');
}

// The colour of a 3 x 3 tile when all nine cells share it, else -1.
export function TileColor(colors, top, left) {
  const color = colors[top - 1][left - 1];
  for (let dr = 0; dr < 3; ++dr)
    for (let dc = 0; dc < 3; ++dc)
      if (colors[top - 1 + dr][left - 1 + dc] !== color) return -1;
  return color;
}

export function RowColors(colors, r) {
  return [1, 2, 3, 4, 5].map((k) => TileColor(colors, 3 * r + 2, 3 * k + 1));
}

export function PanelColor(colors, letter) {
  const n = letter.charCodeAt(0) - 65;
  return TileColor(colors, 5 + 3 * Math.floor(n / 6), 21 + 3 * (n % 6));
}

// Types `word` and Enter at board row r, and waits until the row is scored:
// the counter has moved on, or the game has ended.
export async function Guess(page, r, word) {
  await page.keyboard.type(word);
  await page.waitForFunction(([row, want]) => {
    const s = window.zenkapur.screen();
    return [5, 8, 11, 14, 17].map((c) => s[3 * row + 2][c - 1]).join('') === want;
  }, [r, word.toUpperCase()], { polling: 10, timeout: 5000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction((row) => {
    const s = window.zenkapur.screen();
    return s.some((l) => l.includes(`Guess ${row + 1}/6`) || l.includes('Play again'));
  }, r, { polling: 10, timeout: 5000 });
}

// Plays kTwoWords until a game's first guess, ABOUT, does not win: the
// secret is then CRANE. A game that ABOUT wins is answered with Y.
export async function FirstGuessMisses(page) {
  for (let game = 1; game <= 30; ++game) {
    await Guess(page, 1, 'about');
    const screen = await Screen(page);
    if (!screen.some((l) => l.includes('Play again'))) return;
    await page.keyboard.press('y');
    await WaitForText(page, 'Guess 1/6');
  }
  throw new Error('ABOUT won 30 games in a row');
}

// A golden screen: 25 rows of glyphs, a blank line, 25 rows of colour digits.
export function Golden(name) {
  const lines = readFileSync(`${kGoldens}${name}.txt`, 'utf8').split('\n');
  return {
    text: lines.slice(0, 25),
    colors: lines.slice(26, 51).map((line) => [...line].map((digit) => parseInt(digit, 16))),
  };
}
