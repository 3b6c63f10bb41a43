// The static server of the tests and of tools/play web: the site's files and
// nothing outside it, whatever the request's path, and a request it cannot
// read leaves it serving. Requests go out raw, as a hostile client sends
// them, not as a browser would tidy them.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { Serve } from '../../tools/serve.mjs';

let folder, site;
before(() => {
  folder = mkdtempSync(join(tmpdir(), 'zenkapur-serve-'));
  site = join(folder, 'site');
  mkdirSync(site);
  writeFileSync(join(site, 'index.html'), 'the page\n');
  writeFileSync(join(folder, 'secret.txt'), 'outside\n');
});
after(() => rmSync(folder, { recursive: true, force: true }));

function Get(url, path) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    request({ hostname, port, path, method: 'GET' }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    }).on('error', reject).end();
  });
}

describe('the static server', () => {
  for (const root of [() => site, () => `${site}/`]) {
    test(`serves the site from ${root() === site ? 'its folder' : 'its folder with a slash'}`, async () => {
      const { server, url } = await Serve(root());
      try {
        assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
        assert.equal(server.address().address, '127.0.0.1');
        assert.deepEqual(await Get(url, '/'), { status: 200, body: 'the page\n' });
        assert.deepEqual(await Get(url, '/index.html'), { status: 200, body: 'the page\n' });
      } finally {
        await new Promise((resolve) => server.close(resolve));
      }
    });
  }

  test('serves nothing outside the site, and a path it cannot decode is a 404', async () => {
    const { server, url } = await Serve(site);
    try {
      for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt',
        '/%2e%2e%2fsecret.txt', '/..%5csecret.txt', `/${folder}/secret.txt`,
        `/${encodeURIComponent(join(folder, 'secret.txt'))}`, '/index.html%00',
        '/%', '/%zz', '/%e2%82']) {
        const { status, body } = await Get(url, path);
        assert.equal(status, 404, path);
        assert.doesNotMatch(body, /outside/, path);
      }
      assert.equal((await Get(url, '/')).status, 200);
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  });

  // As tools/play web starts it, from wherever the tree was put.
  for (const place of ['my games', 'jeux é#%', 'linked']) {
    test(`run alone from a folder named ${place}, it serves and says where`, async () => {
      const from = join(folder, place);
      if (place === 'linked') {
        symlinkSync(join(folder, 'real'), from);
        mkdirSync(join(folder, 'real'));
      } else {
        mkdirSync(from);
      }
      copyFileSync(fileURLToPath(new URL('../../tools/serve.mjs', import.meta.url)), join(from, 'serve.mjs'));
      const child = spawn(process.execPath, [join(from, 'serve.mjs'), site], { stdio: ['ignore', 'pipe', 'inherit'] });
      try {
        const url = await new Promise((resolve, reject) => {
          let out = '';
          child.stdout.on('data', (chunk) => {
            out += chunk;
            if (out.includes('\n')) resolve(out.trim());
          });
          child.on('exit', (code) => reject(new Error(`ended with ${code} and printed "${out}"`)));
        });
        assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
        assert.deepEqual(await Get(url, '/'), { status: 200, body: 'the page\n' });
      } finally {
        child.kill();
      }
    });
  }
});
