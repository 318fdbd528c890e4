// The load time and the run time of the page in headless Chromium, for bench/web.sh.
//   node bench/web.mjs BUILD_DIR WORKLOAD_A_DIR ROUNDS CLOSING_RULE
// Each round loads the page afresh, runs workload A natively (bench/measure, one round,
// the process start included) and then in the page (window.scoredist.run, timed inside
// the page), so that a load that comes and goes on the machine falls on both alike.
import {execFileSync} from 'node:child_process';
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {launch, serve, site} from '../tests/web/browser.mjs';

const [build, dir, rounds_text, rule] = process.argv.slice(2);
const rounds = Number(rounds_text);
const data = readFileSync(path.join(dir, 'data.csv'));
const keyboard = readFileSync(path.join(dir, 'keyboard'));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function native_run() {
  const out = execFileSync(path.join(build, 'bench/measure'),
                           ['-r', '1', '-w', '0', '-d', dir, '-i', 'keyboard', '-o', '/dev/null',
                            '-t', 'data.tbl.txt', rule, '--', path.join(build, 'scoredist')], {encoding: 'utf8'});
  return Number(/median=([0-9.]+)/.exec(out)[1]) * 1000;
}

const server = await serve(site);
// The load's floor: a page that starts a worker from a Blob as the page does, and draws a
// line once the worker has answered; loaded in turn with the page, so that a busy
// machine shows in both.
const floor_dir = path.join(dir, 'floor');
mkdirSync(floor_dir, {recursive: true});
writeFileSync(path.join(floor_dir, 'index.html'), `<!doctype html><meta charset="utf-8"><body><pre id="p"></pre><script>
const w = new Worker(URL.createObjectURL(new Blob(['postMessage(1)'], {type: 'text/javascript'})));
w.onmessage = () => { document.getElementById('p').textContent = '> データファイル名: ';
  requestAnimationFrame(() => performance.mark('first-prompt')); };
</script>`);
const floor_server = await serve(floor_dir);
const browser = await launch();

async function load_once(url = server.url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('first-prompt').length > 0);
  const ms = await page.evaluate(() => performance.getEntriesByName('first-prompt')[0].startTime);
  await context.close();
  return ms;
}

const runner = await browser.newPage();
await runner.goto(server.url);
await runner.evaluate(() => window.scoredist.ready());
await runner.evaluate(([d, k]) => { window.__a = {files: {'data.csv': new Uint8Array(d)}, keyboard: new Uint8Array(k)}; },
                      [[...data], [...keyboard]]);

async function page_run() {
  const r = await runner.evaluate(async () => {
    const started = performance.now();
    const result = await window.scoredist.run(window.__a.files, window.__a.keyboard);
    const ms = performance.now() - started;
    const table = new TextDecoder().decode(result.files['data.tbl.txt']);
    return {ms, status: result.status, last: table.slice(table.lastIndexOf('\n', table.length - 2) + 1, -1)};
  });
  if (r.status !== 0 || r.last !== rule) throw new Error(`the page's run of A ended with ${r.status}, "${r.last}"`);
  return r.ms;
}

await load_once();
native_run();
await page_run();
const loads = [];
const floors = [];
const natives = [];
const pages = [];
for (let i = 0; i < rounds; ++i) {
  floors.push(await load_once(floor_server.url));
  loads.push(await load_once());
  natives.push(native_run());
  pages.push(await page_run());
}
// A million blocks typed into the page as a teacher would: how long the run takes, and the
// longest the page stood still meanwhile (a timer's longest gap), with no goal but the
// page's own: it never freezes.
async function million_blocks() {
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForSelector('body[data-waiting="data_file_name"]');
  await page.setInputFiles('#choose', {name: 'data.csv', mimeType: 'text/csv', buffer: data});
  await page.waitForFunction(() => document.getElementById('answer').value === 'data.csv');
  await page.keyboard.press('Enter');
  await page.waitForSelector('body[data-waiting="score_range"]');
  await page.keyboard.press('Enter');
  await page.waitForSelector('body[data-waiting="block_count"]');
  await page.keyboard.type('1000000');
  await page.evaluate(() => {
    window.__gap = 0;
    let last = performance.now();
    window.__ticker = setInterval(() => {
      const now = performance.now();
      window.__gap = Math.max(window.__gap, now - last);
      last = now;
    }, 5);
    window.__sent = performance.now();
  });
  await page.keyboard.press('Enter');
  await page.waitForSelector('body[data-waiting="final_return"]', {timeout: 120000});
  const r = await page.evaluate(() => { clearInterval(window.__ticker); return {ms: performance.now() - window.__sent, gap: window.__gap}; });
  await page.close();
  return r;
}
const millions = [];
for (let i = 0; i < 5; ++i) millions.push(await million_blocks());

const ratio = median(pages) / median(natives);
const paired = median(pages.map((p, i) => p / natives[i]));
console.log(`load to the first prompt: median ${median(loads).toFixed(1)} ms (min ${Math.min(...loads).toFixed(1)}, ` +
            `max ${Math.max(...loads).toFixed(1)}) over ${rounds} loads   goal <= 150 ms: ` +
            `${median(loads) <= 150 ? 'ok' : 'missed'}`);
console.log(`  the floor (a page that starts a worker and draws a line): median ${median(floors).toFixed(1)} ms; ` +
            `the page ${(median(loads) - median(floors)).toFixed(1)} ms above it`);
console.log(`workload A: native whole run median ${median(natives).toFixed(2)} ms, in the page ` +
            `${median(pages).toFixed(2)} ms; ratio ${ratio.toFixed(2)} (paired ${paired.toFixed(2)})   ` +
            `goal <= 3: ${ratio <= 3 ? 'ok' : 'missed'}`);
console.log(`a million blocks typed into the page (A's scores): the run ${median(millions.map((m) => m.ms)).toFixed(0)} ms, ` +
            `the page's longest pause meanwhile ${median(millions.map((m) => m.gap)).toFixed(0)} ms (medians of 5)`);
await browser.close();
await server.close();
await floor_server.close();
