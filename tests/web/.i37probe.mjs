import { Launch, OpenGame } from './support.mjs';
function Probe() {
  window.probe = {};
  const mark = (k) => { if (!(k in window.probe)) window.probe[k] = performance.now(); };
  const cs = WebAssembly.compileStreaming, c = WebAssembly.compile, inst = WebAssembly.instantiate;
  WebAssembly.compileStreaming = async (...a) => { mark('compile start'); const m = await cs.apply(WebAssembly, a); mark('compiled'); return m; };
  WebAssembly.compile = async (...a) => { mark('compile start'); const m = await c.apply(WebAssembly, a); mark('compiled'); return m; };
  WebAssembly.instantiate = async (...a) => { mark('instantiate start'); const r = await inst.apply(WebAssembly, a); mark('instantiated'); return r; };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) { put.apply(this, args); if (args.length === 7) mark('first paint'); };
  document.addEventListener('DOMContentLoaded', () => mark('DOMContentLoaded'));
  let create;
  Object.defineProperty(window, 'createZenkapur', { configurable: true,
    get() { return create && (async (...a) => { mark('create called'); const m = await create(...a); mark('module ready');
      const cc = m.ccall; m.ccall = (...b) => { mark('ccall'); const r = cc.apply(m, b); mark('ccall returned'); return r; };
      const wf = m.FS.writeFile; m.FS.writeFile = (...b) => { mark('writeFile'); const r = wf.apply(m.FS, b); mark('written'); return r; };
      return m; }); },
    set(v) { create = v; } });
}
const env = await Launch();
const rows = [];
for (let i = 0; i < 7; ++i) {
  const page = await OpenGame(env, { bank: null, before: (p) => p.addInitScript(Probe) });
  await page.waitForFunction(() => window.probe && window.probe['first paint'], null, { timeout: 30000 });
  const r = await page.evaluate(() => {
    const res = {};
    for (const e of performance.getEntriesByType('resource')) res[new URL(e.name).pathname.slice(1) || 'index'] = [e.startTime, e.responseEnd];
    return { probe: window.probe, res, nav: performance.getEntriesByType('navigation')[0].responseEnd };
  });
  rows.push(r);
  await page.context().close();
}
await env.Close();
const med = (f) => { const v = rows.map(f).sort((a, b) => a - b); return v[Math.floor(v.length / 2)].toFixed(1); };
console.log('html responseEnd', med((r) => r.nav));
for (const name of ['zenkapur.wasm', 'zenkapur.js', 'font.bin', 'WORDS.DAT', 'main.js', 'run.js', 'screen.js'])
  console.log(name, 'start', med((r) => (r.res[name] || [NaN])[0]), 'end', med((r) => (r.res[name] || [0, NaN])[1]));
for (const k of ['DOMContentLoaded', 'compile start', 'compiled', 'create called', 'instantiate start', 'instantiated', 'module ready', 'writeFile', 'written', 'ccall', 'first paint', 'ccall returned'])
  console.log(k, med((r) => r.probe[k] ?? NaN));
