// Runs the differential's cases (tests/differential/differential.py --write-web-cases)
// through window.scoredist.run in one engine (engines.mjs: chromium, firefox or webkit) and
// writes each case's result beside it (web.json), for differential.py --compare-web-results
// to hold against the Linux build.
//   node engine_differential.mjs ENGINE CASES_DIR
import {readdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {open_engine} from './engines.mjs';
import {serve, site} from './browser.mjs';

const [engine, folder] = process.argv.slice(2);
const names = readdirSync(folder).filter((n) => n.startsWith('case-')).sort();
const server = await serve(site);
const browser = await open_engine(engine);
let failed = false;
try {
  const page = await browser.new_page({width: 1000, height: 800});
  await page.goto(server.url);
  await page.evaluate(() => window.scoredist.ready());
  const started = performance.now();
  for (const name of names) {
    const input = readFileSync(path.join(folder, name, 'case.json'), 'utf8');
    // The case goes in as its JSON text and the result comes back in hexadecimal, which
    // every engine's driver carries unchanged.
    const result = await page.evaluate(async (text) => {
      const c = JSON.parse(text);
      const bytes = (hex) => new Uint8Array(hex.match(/../g)?.map((h) => parseInt(h, 16)) ?? []);
      const hex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
      const files = {};
      for (const [n, h] of Object.entries(c.files)) files[n] = h === null ? null : bytes(h);
      const r = await window.scoredist.run(files, bytes(c.keyboard));
      const out = {};
      for (const [n, b] of Object.entries(r.files)) out[n] = hex(b);
      return {status: r.status, screen: hex(r.screen), errors: hex(r.errors), files: out};
    }, input);
    writeFileSync(path.join(folder, name, 'web.json'), JSON.stringify(result));
  }
  console.log(`${names.length} cases run in the page in ${engine} in ${((performance.now() - started) / 1000).toFixed(1)} s`);
  await page.close();
  if (page.problems.length) {
    console.error(`errors in the page in ${engine}:`, page.problems);
    failed = true;
  }
} finally {
  await browser.close();
  await server.close();
}
if (failed) process.exit(1);
