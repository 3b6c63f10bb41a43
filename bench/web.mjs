// The bench's browser part: what a player feels of the site in headless
// chromium (first frame, also of a reload on a slow network, key to cell,
// script while waiting, the visit at which a new build runs) and what it
// weighs, each figure beside its mark. Run by hand after building the site:
//
//   cmake --build build-web --target zenkapur_bench_web
//   (or: node bench/web.mjs build-web/site build-web/bench-floor, after
//   tools/deps test and with zenkapur_bench_floor built)
//
// Its first paints are also each a ratio to the floor's, the least an
// emscripten page does to show 40 x 25 cells (bench/floor_page.cc), both
// loaded in turn in one run, at normal speed, with the processor slowed
// 4 x and with 150 ms added to every round trip.
//
// It exits non-zero only when it could not run, never because of a figure.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { Serve } from '../tools/serve.mjs';
import {
  Launch, kOneWord, OpenGame, ReturningVisit, StartGame, TrackTimers, TwoBuilds, WaitForHelp,
} from '../tests/web/support.mjs';

const kLoads = 15;
const kSlowLoads = 5;
const kSlow = 3000;  // ms before each answer of the slow network
const kKeys = 60;
const kFloorLoads = 9;
const kConditions = [
  { name: 'normal speed', cpu: 1, latency: 0 },
  { name: 'processor slowed 4 x', cpu: 4, latency: 0 },
  { name: '150 ms added to every round trip', cpu: 1, latency: 150 },
];
// What the page is to ask for in its first round trip after the page itself.
const kFirstRound = ['zenkapur.wasm', 'font.bin', 'WORDS.DAT'];

// Each put of changed cells, timed: the page's paints pass a dirty
// rectangle, its blanking of the whole canvas does not. And each keydown's
// time, taken before the page's own listener.
function Instrument() {
  window.benchPaints = [];
  window.benchKeys = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (args.length === 7) window.benchPaints.push(performance.now());
  };
  window.addEventListener('keydown', (event) => window.benchKeys.push(event.timeStamp), true);
  const frame = window.requestAnimationFrame;
  window.benchFrames = 0;
  window.requestAnimationFrame = (f) => { ++window.benchFrames; return frame(f); };
}

const Median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const Quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.floor(q * (values.length - 1))];
const Ms = (value) => `${value.toFixed(2)} ms`;

function Mark(name, figure, met, mark) {
  console.log(`${name.padEnd(34)} ${figure.padEnd(24)} ${met ? 'meets' : 'MISSES'} ${mark}`);
}

const site = process.argv[2] || process.env.ZENKAPUR_SITE;
const floorSite = process.argv[3];
if (!site) {
  console.error('usage: node bench/web.mjs SITE [FLOOR]');
  process.exit(2);
}
process.env.ZENKAPUR_SITE = site;

console.log('== the site');
let total = 0, totalGzipped = 0;
for (const name of readdirSync(site).sort()) {
  const bytes = readFileSync(join(site, name));
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzipped += gzipped;
  console.log(`  ${name.padEnd(16)} ${String(bytes.length).padStart(8)} bytes ${String(gzipped).padStart(8)} gzipped`);
}
console.log(`  ${'all'.padEnd(16)} ${String(total).padStart(8)} bytes ${String(totalGzipped).padStart(8)} gzipped`);

const host = {};  // the bench's server, made slow for a while
const env = await Launch([], { host });
try {
  console.log(`== headless chromium ${env.browser.version()}`);
  const firsts = [];
  for (let i = 0; i < kLoads; ++i) {
    const page = await OpenGame(env, { bank: null, before: (p) => p.addInitScript(Instrument) });
    await WaitForHelp(page);
    firsts.push(await page.evaluate(() => window.benchPaints[0]));
    await page.context().close();
  }

  // A first visit with the service worker: what the page fetches, and what
  // the worker fetches to keep; then reloads without network, served by it.
  const visit = await env.browser.newContext();
  const fetched = { page: [], worker: [] };
  visit.on('response', (response) => {
    const from = response.request().serviceWorker() ? 'worker' : 'page';
    fetched[from].push(basename(new URL(response.url()).pathname) || 'index.html');
  });
  await visit.addInitScript(Instrument);
  const visitor = await visit.newPage();
  await visitor.goto(env.url);
  await WaitForHelp(visitor);
  await visitor.evaluate(() => navigator.serviceWorker.ready);
  await visitor.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await visitor.waitForTimeout(500);
  const Weigh = (names) => names.reduce(([raw, gz], name) => {
    const bytes = readFileSync(join(site, name));
    return [raw + bytes.length, gz + gzipSync(bytes, { level: 9 }).length];
  }, [0, 0]);
  const [pageBytes, pageGzipped] = Weigh(fetched.page);
  const [workerBytes, workerGzipped] = Weigh(fetched.worker.filter((name) => name !== 'sw.js'));
  const pageFiles = fetched.page.length, workerFiles = fetched.worker.length;
  await visit.setOffline(true);
  const offline = [];
  for (let i = 0; i < kLoads; ++i) {
    await visitor.reload();
    await WaitForHelp(visitor);
    offline.push(await visitor.evaluate(() => window.benchPaints[0]));
  }
  // Reloads with every file kept and every answer 3 s late.
  const slow = [];
  host.delay = kSlow;
  for (let i = 0; i < kSlowLoads; ++i) {
    await visitor.reload({ waitUntil: 'domcontentloaded' });
    await WaitForHelp(visitor);
    slow.push(await visitor.evaluate(() => window.benchPaints[0]));
  }
  host.delay = 0;
  await visit.close();

  // A returning player across two builds, from a host that sends
  // Last-Modified and no Cache-Control: the visit, from the new build's
  // upload, at which its page first runs.
  const folder = mkdtempSync(join(tmpdir(), 'zenkapur-bench-builds-'));
  let newBuildAt = 0;
  try {
    const builds = TwoBuilds(folder);
    const served = await Serve(builds.first, 0, { caching: 'last-modified' });
    const profile = join(folder, 'profile');
    await ReturningVisit(profile, served.url);
    builds.PutUp();
    for (let visit = 1; visit <= 5 && newBuildAt === 0; ++visit) {
      if ((await ReturningVisit(profile, served.url)).second) newBuildAt = visit;
    }
    await served.Close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }

  const page = await OpenGame(env, { bank: kOneWord, before: async (p) => {
    await p.addInitScript(TrackTimers);
    await p.addInitScript(Instrument);
  } });
  await StartGame(page);
  await page.waitForTimeout(200);
  const toCell = [];
  for (let i = 0; i < kKeys; ++i) {
    const before = await page.evaluate(() => [window.benchKeys.length, window.benchPaints.length]);
    await page.keyboard.press(i % 2 ? 'Backspace' : 'c');
    await page.waitForFunction(([keys, paints]) => window.benchKeys.length > keys &&
      window.benchPaints.length > paints, before, { polling: 'raf' });
    toCell.push(await page.evaluate(([keys, paints]) =>
      window.benchPaints[paints] - window.benchKeys[keys], before));
    await page.waitForTimeout(20);
  }

  await page.waitForTimeout(200);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map((m) => [m.name, m.value]));
  const frames = await page.evaluate(() => window.benchFrames);
  const start = await metrics();
  await page.waitForTimeout(5000);
  const end = await metrics();
  const timers = await page.evaluate(() => window.pendingTimers());
  const framesAfter = await page.evaluate(() => window.benchFrames);
  const script = (end.ScriptDuration - start.ScriptDuration) * 1000;
  const tasks = (end.TaskDuration - start.TaskDuration) * 1000;
  await page.context().close();

  const floor = floorSite ? await AgainstTheFloor(env) : null;

  console.log('== figures');
  Mark('first frame after the page starts', `median ${Ms(Median(firsts))}`, Median(firsts) <= 100,
       '(100 ms)');
  console.log(`${''.padEnd(34)} min ${Ms(Math.min(...firsts))}, max ${Ms(Math.max(...firsts))}, ${kLoads} loads`);
  Mark('first frame, offline reload', `median ${Ms(Median(offline))}`, Median(offline) <= 100,
       '(100 ms, served by the service worker)');
  console.log(`${''.padEnd(34)} min ${Ms(Math.min(...offline))}, max ${Ms(Math.max(...offline))}, ${kLoads} reloads`);
  Mark('first frame, reload, answers 3 s late', `median ${Ms(Median(slow))}`, Median(slow) <= 1000,
       '(1 s, served by the service worker)');
  console.log(`${''.padEnd(34)} min ${Ms(Math.min(...slow))}, max ${Ms(Math.max(...slow))}, ${kSlowLoads} reloads`);
  Mark('a new build first runs at visit', newBuildAt ? String(newBuildAt) : 'none of 5',
       newBuildAt >= 1 && newBuildAt <= 2, '(2 at most; Last-Modified, no Cache-Control)');
  Mark('first visit: the page fetches', `${(pageGzipped / 1024).toFixed(1)} KB gzipped`, pageGzipped < 100 * 1024,
       `(100 KB; ${(pageBytes / 1024).toFixed(1)} KB as served, ${pageFiles} files)`);
  console.log(`${''.padEnd(34)} the worker keeps ${workerFiles} files: ${(workerBytes / 1024).toFixed(1)} KB, ` +
              `${(workerGzipped / 1024).toFixed(1)} KB gzipped`);
  Mark('key to its cell drawn', `median ${Ms(Median(toCell))}`, Median(toCell) <= 2, '(2 ms)');
  console.log(`${''.padEnd(34)} 90% ${Ms(Quantile(toCell, 0.9))}, max ${Ms(Math.max(...toCell))}, ${kKeys} keys`);
  Mark('site gzipped', `${(totalGzipped / 1024).toFixed(1)} KB`, totalGzipped < 100 * 1024, '(100 KB)');
  Mark('timers pending while waiting', String(timers), timers === 0, '(none)');
  Mark('animation frames asked while waiting', String(framesAfter - frames), framesAfter === frames,
       '(none)');
  Mark('script in 5 s of waiting', Ms(script), script < 1, '(none but the bench\'s own calls)');
  console.log(`${''.padEnd(34)} all tasks ${Ms(tasks)} (the bench's own calls included)`);
  if (floor) {
    console.log('== against the floor (bench/floor_page.cc), first paint, medians of ' +
                `${kFloorLoads} loads each in turn`);
    for (const { condition, page: p, floor: f } of floor.conditions) {
      Mark(`first paint, ${condition.name}`.padEnd(34), `${Ms(Median(p))} / ${Ms(Median(f))}`,
           Median(p) <= 1.5 * Median(f), `ratio ${(Median(p) / Median(f)).toFixed(2)} (1.5 x the floor's)`);
    }
    console.log(`${''.padEnd(34)} the page's response ended at ${Ms(floor.page)}; ` +
                kFirstRound.map((name) => `${name} asked at ${Ms(floor.asked[name])}`).join(', '));
    const late = kFirstRound.filter((name) => !(floor.asked[name] < floor.page + floor.roundTrip));
    Mark('asked in the first round trip', late.length ? `not ${late.join(', ')}` : 'all three',
         late.length === 0, `(within ${Ms(floor.roundTrip)} of the page, at 150 ms a round trip)`);
  }
} finally {
  await env.Close();
}

// The network and processor of a condition, for one page before it loads.
async function Emulate(page, condition) {
  const cdp = await page.context().newCDPSession(page);
  if (condition.cpu !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: condition.cpu });
  if (condition.latency) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: condition.latency, downloadThroughput: -1, uploadThroughput: -1,
    });
  }
}

// The first put on the canvas of the floor and of the page, loaded in turn,
// in each condition; and, with round trips slowed, when the page asked for
// the program, its font and its bank.
async function AgainstTheFloor(env) {
  const floor = await Serve(floorSite);
  const { url } = floor;
  try {
    const conditions = [];
    let asked = {}, page = 0;
    const slow = kConditions.find((c) => c.latency);
    for (const condition of kConditions) {
      const result = { condition, page: [], floor: [] };
      for (let i = 0; i < kFloorLoads; ++i) {
        const context = await env.browser.newContext();
        const floorPage = await context.newPage();
        await floorPage.addInitScript(Instrument);
        await Emulate(floorPage, condition);
        await floorPage.goto(url);
        await floorPage.waitForFunction(() => window.benchPaints.length > 0, null, { timeout: 60000 });
        result.floor.push(await floorPage.evaluate(() => window.benchPaints[0]));
        await context.close();

        const game = await OpenGame(env, { bank: null, before: async (p) => {
          await p.addInitScript(Instrument);
          await Emulate(p, condition);
        } });
        await game.waitForFunction(() => window.benchPaints.length > 0, null, { timeout: 60000 });
        result.page.push(await game.evaluate(() => window.benchPaints[0]));
        if (condition === slow && i === 0) {
          [page, asked] = await game.evaluate((names) => {
            const entries = performance.getEntriesByType('resource');
            const at = {};
            for (const name of names) {
              const entry = entries.find((e) => new URL(e.name).pathname.endsWith(`/${name}`));
              at[name] = entry ? entry.startTime : Infinity;
            }
            return [performance.getEntriesByType('navigation')[0].responseEnd, at];
          }, kFirstRound);
        }
        await game.context().close();
      }
      conditions.push(result);
    }
    return { conditions, page, asked, roundTrip: slow.latency };
  } finally {
    await floor.Close();
  }
}
