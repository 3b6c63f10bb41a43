// The static server of the tests and of tools/play web: the site's files and
// nothing outside it, whatever the request's path, and a request it cannot
// read leaves it serving. Requests go out raw, as a hostile client sends
// them, not as a browser would tidy them.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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
});
