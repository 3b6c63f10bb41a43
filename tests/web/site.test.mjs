// The site as a player's browser keeps it: served from a sub-path of a
// host, installable (chromium's own check), playable offline after one
// visit, replaced by a new build on the next visit, and saying what to do
// when opened as a file.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { Serve } from '../../tools/serve.mjs';
import {
  Chromium, kBrowserArgs, kGiveUp, kPlayAgain, kSite, Launch, StartGame, WaitForEnd, WaitForText,
} from './support.mjs';

const kPath = 'games/zk/';

let env, host, root;
before(async () => {
  env = await Launch();
  root = mkdtempSync(join(tmpdir(), 'zenkapur-host-'));
  cpSync(kSite, join(root, kPath), { recursive: true });
  host = await Serve(root);
});
after(async () => {
  await env.Close();
  host.server.closeAllConnections();
  await new Promise((resolve) => host.server.close(resolve));
  rmSync(root, { recursive: true, force: true });
});

// A page of a fresh context on the site under kPath, once its service
// worker has taken it over; in a profile of its own where a browser
// installs (never in a private window).
async function Visit({ profile } = {}) {
  const context = profile
    ? await chromium.launchPersistentContext(profile, { executablePath: Chromium(), headless: true,
                                                        args: kBrowserArgs })
    : await env.browser.newContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.goto(host.url + kPath);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return page;
}

const Caches = (page) => page.evaluate(() => caches.keys());

// A game given up, then no other: the record keeps it.
async function PlayAndLeave(page) {
  await StartGame(page);
  await page.keyboard.type('crane');
  await page.keyboard.press('Escape');
  await WaitForText(page, kGiveUp, 23);
  await page.keyboard.press('y');
  await WaitForText(page, kPlayAgain, 24);
  await page.keyboard.press('n');
  assert.equal(await WaitForEnd(page), 0);
}

describe('installed and offline', () => {
  test('the manifest passes chromium\'s installability check, its icons made at 192 and 512', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'zenkapur-profile-'));
    const page = await Visit({ profile });
    const cdp = await page.context().newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = JSON.parse(readFileSync(`${kSite}/manifest.webmanifest`, 'utf8'));
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.theme_color, '#000000');
    for (const size of [192, 512]) {
      const png = readFileSync(`${kSite}/icon-${size}.png`);
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size]);
    }
    await page.context().close();
    rmSync(profile, { recursive: true, force: true });
  });

  test('after one visit a reload without network plays a whole game, from the sub-path', async () => {
    const page = await Visit();
    assert.equal((await Caches(page)).length, 1);
    await page.context().setOffline(true);
    await page.reload();
    await PlayAndLeave(page);
    assert.match(await page.evaluate(() => localStorage.getItem('zenkapur.record')), / gave-up /);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a new build replaces the old cache on the next visit, and its page runs at once', async () => {
    const site = join(root, 'second/');
    cpSync(kSite, site, { recursive: true });
    const serve = await Serve(site);
    const context = await env.browser.newContext();
    try {
    const page = await context.newPage();
    await page.goto(serve.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const [old] = await Caches(page);

    // The second build: another page, and so another cache name.
    const index = readFileSync(join(site, 'index.html'), 'utf8');
    writeFileSync(join(site, 'index.html'),
                  index.replace('</body>', '<script>window.secondBuild = true;</script>\n</body>'));
    const worker = readFileSync(join(site, 'sw.js'), 'utf8');
    assert.ok(worker.includes(old));
    writeFileSync(join(site, 'sw.js'), worker.replace(old, 'zenkapur-second'));

    await page.goto(serve.url);
    await page.waitForFunction(() => window.secondBuild === true, null, { timeout: 5000 });
    for (let tries = 0; (await Caches(page)).join() !== 'zenkapur-second'; ++tries) {
      assert.ok(tries < 100, `caches ${await Caches(page)}`);
      await page.waitForTimeout(100);
    }
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.secondBuild === true, null, { timeout: 5000 });
    await WaitForText(page, 'Guess the ZenKAPur in six tries.', 4);
    } finally {
      await context.close();
      serve.server.closeAllConnections();
      await new Promise((resolve) => serve.server.close(resolve));
    }
  });
});

describe('opened as a file', () => {
  test('says it must be served over HTTP, and how, and its buttons are disabled', async () => {
    const context = await env.browser.newContext();
    const page = await context.newPage();
    await page.goto(`file://${kSite}/index.html`);
    const said = /must be served over HTTP.*tools\/play web.*any static web server/;
    assert.match(await page.textContent('#state'), said);
    await page.waitForFunction(() => document.getElementById('spoken').textContent !== '');
    assert.match(await page.textContent('#spoken'), said);
    const enabled = await page.$$eval('button, input', (all) => all.filter((c) => !c.disabled).length);
    assert.equal(enabled, 0);
    await context.close();
  });
});
