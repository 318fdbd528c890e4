// The console program, as the page's checks hold the page against it: a run in a scratch
// folder holding the given files, on the given standard input. The same run is made once,
// however many checks or engines ask for it.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const console_program = process.env.SCOREDIST_CONSOLE || path.join(top, 'build/scoredist');

const console_runs = new Map();

// The console program in a folder holding `files` ({name: bytes}, names may hold folders),
// on standard input `keyboard`: {status, screen, errors, files}, `files` every file of the
// folder afterwards.
export function console_run(files, keyboard) {
  const key = JSON.stringify([Object.entries(files).map(([n, b]) => [n, Buffer.from(b).toString('base64')]), keyboard]);
  if (console_runs.has(key)) return console_runs.get(key);
  // One folder below an empty one of its own, so that ".." finds nothing there either.
  const outer = mkdtempSync(path.join(os.tmpdir(), 'scoredist-console-'));
  const folder = path.join(outer, 'run');
  mkdirSync(folder);
  try {
    for (const [name, bytes] of Object.entries(files)) {
      mkdirSync(path.dirname(path.join(folder, name)), {recursive: true});
      writeFileSync(path.join(folder, name), bytes);
    }
    const run = spawnSync(console_program, [], {cwd: folder, input: keyboard, maxBuffer: 1 << 30});
    const out = {};
    const walk = (dir) => {
      for (const entry of readdirSync(dir)) {
        const full = path.join(dir, entry);
        if (statSync(full).isDirectory()) walk(full); else out[path.relative(folder, full)] = readFileSync(full);
      }
    };
    walk(folder);
    const result = {status: run.status, screen: run.stdout, errors: run.stderr, files: out};
    console_runs.set(key, result);
    return result;
  } finally {
    rmSync(outer, {recursive: true, force: true});
  }
}
