// The site as a player's browser keeps it: served from a sub-path of a
// host, installable (chromium's own check), playable offline after one
// visit, a new build run by the second visit whatever the host says of
// caching, a reload that waits on no network, and saying what to do when
// opened as a file.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { Serve } from '../../tools/serve.mjs';
import {
  Chromium, kBrowserArgs, kGiveUp, kPlayAgain, kSite, Launch, ReturningVisit, StartGame, TwoBuilds,
  WaitForEnd, WaitForText,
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
  await host.Close();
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
});

describe('a returning player', () => {
  // Each host as plain static servers are set up, and a build put up whole
  // or its worker first (an upload under way): the visit, counted from the
  // whole build being up, at which the new page first runs.
  const kHosts = [
    { caching: 'last-modified', upload: 'whole' },
    { caching: 'max-age=600', upload: 'whole' },
    { caching: 'last-modified', upload: 'worker first' },
  ];
  for (const { caching, upload } of kHosts) {
    test(`runs a new build by the second visit, from a host that sends ${caching}, put up ${upload}; offline it plays the newest`, async () => {
      const folder = mkdtempSync(join(tmpdir(), 'zenkapur-builds-'));
      const builds = TwoBuilds(folder);
      const served = await Serve(builds.first, 0, { caching });
      const profile = join(folder, 'profile');
      try {
        const first = await ReturningVisit(profile, served.url);
        assert.deepEqual(first, { second: false, caches: [builds.firstCache] });
        if (upload === 'worker first') {
          builds.PutUp(['sw.js']);
          // Its files are not yet its build's: it is not installed, the old
          // build plays on, online and off.
          assert.deepEqual(await ReturningVisit(profile, served.url), first);
          assert.deepEqual(await ReturningVisit(profile, served.url, { offline: true }), first);
        }
        builds.PutUp();
        let ran = 0;
        for (let visit = 1; visit <= 3 && ran === 0; ++visit) {
          if ((await ReturningVisit(profile, served.url)).second) ran = visit;
        }
        console.log(`${caching}, put up ${upload}: the new build first ran at visit ${ran}`);
        assert.ok(ran >= 1 && ran <= 2, `visit ${ran}`);
        assert.deepEqual(await ReturningVisit(profile, served.url, { offline: true }),
                         { second: true, caches: [builds.secondCache] });
      } finally {
        await served.Close();
        rmSync(folder, { recursive: true, force: true });
      }
    });
  }

  // A reload with every file kept, whatever the network does.
  for (const delay of [3000, Infinity]) {
    test(`a reload shows the game within 1 s when ${delay === Infinity ? 'no answer comes' : 'every answer takes 3 s'}`, async () => {
      const host = {};
      const served = await Serve(kSite, 0, host);
      const context = await env.browser.newContext();
      try {
        const page = await context.newPage();
        await page.goto(served.url);
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        host.delay = delay;
        const started = Date.now();
        await page.reload({ waitUntil: 'domcontentloaded' });
        await WaitForText(page, 'Guess the ZenKAPur in six tries.', 4);
        const took = Date.now() - started;
        console.log(`Reload with ${delay} ms a response: the help in ${took} ms`);
        assert.ok(took < 1000, `${took} ms`);
      } finally {
        await context.close();
        await served.Close();
      }
    });
  }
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
