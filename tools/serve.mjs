// A static file server for the site, on 127.0.0.1 and a free port: what any
// static host does, with no special headers. For the tests, the bench and
// tools/play web. The tests may make it a host of another kind through
// `host`, read at each request: `caching` 'no-store' (the default),
// 'last-modified' (Last-Modified and 304s, no Cache-Control, as most plain
// static servers send) or a Cache-Control value beside Last-Modified
// ('max-age=600'); `delay`, in ms before each answer (Infinity: none).
import { createReadStream, realpathSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// Serves `root`; resolves with the server and its address once it listens.
export function Serve(root, port = 0, host = {}) {
  const site = resolve(root);
  const server = createServer((request, response) => {
    const delay = host.delay || 0;
    if (delay === Infinity) return;  // the answer never comes
    if (delay > 0) return void setTimeout(() => Answer(request, response), delay);
    Answer(request, response);
  });
  function Answer(request, response) {
    if (response.destroyed) return;
    let size = -1, file = '', modified = null;
    try {
      // A path that does not decode throws, and is not found.
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      // A folder's page is its index.html, as on any static host.
      file = normalize(join(site, path.endsWith('/') ? `${path}index.html` : path));
      if (file.startsWith(site + sep)) {
        const found = statSync(file);
        if (found.isFile()) {
          size = found.size;
          modified = new Date(Math.floor(found.mtimeMs / 1000) * 1000);
        }
      }
    } catch {}
    if ((request.method !== 'GET' && request.method !== 'HEAD') || size < 0) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found\n');
      return;
    }
    const caching = host.caching || 'no-store';
    const headers = { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                      'Content-Length': size };
    if (caching === 'no-store') {
      headers['Cache-Control'] = 'no-store';
    } else {
      headers['Last-Modified'] = modified.toUTCString();
      if (caching !== 'last-modified') headers['Cache-Control'] = caching;
      const since = Date.parse(request.headers['if-modified-since'] || '');
      if (since >= modified.getTime()) {
        response.writeHead(304, { 'Last-Modified': headers['Last-Modified'] }).end();
        return;
      }
    }
    response.writeHead(200, headers);
    if (request.method === 'HEAD') response.end();
    else createReadStream(file).pipe(response);
  }
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({
        server, url: `http://127.0.0.1:${server.address().port}/`,
        // Kept-alive connections would hold close() open.
        Close() {
          server.closeAllConnections();
          return new Promise((done) => server.close(done));
        },
      });
    });
  });
}

// Run alone: node serve.mjs SITE [PORT]; prints the URL, serves until ended.
// The script's URL is percent-encoded and its links resolved; the path it
// was started by may be neither.
function RunAlone() {
  try {
    return realpathSync(process.argv[1]) === fileURLToPath(import.meta.url);
  } catch {
    return false;  // no script named, or not a file
  }
}
if (RunAlone()) {
  const { url } = await Serve(process.argv[2], Number(process.argv[3] || 0));
  console.log(url);
}
