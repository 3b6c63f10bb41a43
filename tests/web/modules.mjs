// Whether the packages of package-lock.json are installed here, each at its
// locked version: exit status 0 if so, else 77 with the first one missing.
// With arguments, when they are, runs node with those arguments in this
// folder and ends with its status: the page tests start through it, so that
// without their packages they are skipped with the reason, not failed.
//
//   node tests/web/modules.mjs [NODE-ARGUMENT...]
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

function missing() {
  const lock = JSON.parse(readFileSync(join(here, 'package-lock.json'), 'utf8'));
  for (const [path, entry] of Object.entries(lock.packages ?? {})) {
    if (path === '' || entry.optional) continue;
    const name = path.replace(/^.*node_modules\//, '');
    let version = null;
    try {
      version = JSON.parse(readFileSync(join(here, path, 'package.json'), 'utf8')).version;
    } catch {
      // Not there, or not readable: not installed.
    }
    if (version !== entry.version) {
      const found = version === null ? 'is not installed' : `is installed at ${version}`;
      return `${name} ${entry.version} of tests/web/package-lock.json ${found}` +
        ' (tools/deps test installs it)';
    }
  }
  return null;
}

const reason = missing();
if (reason !== null) {
  console.log(reason);
  process.exit(77);
}
const args = process.argv.slice(2);
if (args.length > 0) {
  const run = spawnSync(process.execPath, args, { cwd: here, stdio: 'inherit' });
  process.exit(run.status ?? 1);
}
