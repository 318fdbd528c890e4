// The worker's bridge to the program (web/src/worker/core.js) over the web build itself,
// under node, without a browser: a typed run step by step, the cells judged, the rejected
// lines and the pictures, each read by the names the build makes from
// src/dialogue/run_values.h. A value that the header and the built program give
// differently shows here as a wrong name or a number the bridge refuses.
//   SCOREDIST_WEB_PROGRAM=build-web/wasm/scoredist_web.js node --test tests/web/core_test.mjs
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {read_run_values} from '../../web/make_run_values.mjs';
import {start_program} from '../../web/src/worker/core.js';

const top = path.resolve(import.meta.dirname, '../..');
const program = path.resolve(process.env.SCOREDIST_WEB_PROGRAM || path.join(top, 'build-web/wasm/scoredist_web.js'));
const create = createRequire(import.meta.url)(program);
const read = read_run_values(readFileSync(path.join(top, 'src/dialogue/run_values.h'), 'utf8'));
const values = Object.fromEntries(Object.entries(read).map(([name, list]) => [name, Object.fromEntries(list)]));

const utf8 = (text) => new TextEncoder().encode(text);
const decoded = (pieces) => new TextDecoder().decode(Buffer.concat(pieces));

// The program with what it tells kept, by kind.
async function started() {
  const told = [];
  const core = await start_program(values, (message) => told.push(message), create);
  return {core, told};
}

test('a typed run step by step: what each step waits for, by name, to the end', async () => {
  const {core, told} = await started();
  core.reset(1 << 20);
  assert.deepEqual(core.add_files([['a.csv', utf8('72\nNA\n85\n')], ['sub', null]]), []);
  const steps = [core.start()];
  for (const line of ['a.csv', '0 100', '', '']) steps.push(core.give_line(utf8(line)));
  assert.deepEqual(steps.map((step) => step.next), ['data_file_name', 'score_range', 'block_count', 'final_return', 'nothing']);
  assert.equal(steps[1].line_is_answer, true);
  assert.deepEqual(steps.map((step) => step.status), [null, null, null, null, 0]);
  const screen = decoded(told.filter((m) => m.type === 'write' && m.target === 'screen').map((m) => m.bytes));
  assert.match(screen, /受験者数> +2\n/);
  assert.match(screen, /エラー\/欠席> +1 /);
  const table = told.filter((m) => m.type === 'write' && m.target === 'file' && m.name === 'a.tbl.txt');
  assert.ok(table.length > 0 && decoded(table.map((m) => m.bytes)).startsWith(' 得点分布ファイル> a.tbl.txt\n'));
  // A name without a dot stops the run, and the line after the stop is dropped.
  core.reset(1 << 20);
  core.add_files([['a.csv', utf8('72\n')]]);
  assert.deepEqual([core.start(), core.give_line(utf8('a')), core.give_line(utf8(''))].map((s) => s.next),
                   ['data_file_name', 'return_after_no_dot', 'nothing']);
  // The keyboard at its end: a fatal stop, exit status 2.
  core.reset(1 << 20);
  core.start();
  const stop = core.give_end_of_input();
  assert.deepEqual([stop.next, stop.status], ['nothing', 2]);
});

test('the cells judged: what each reads as, by name, and the score', async () => {
  const {core} = await started();
  const cases = [['85', 'score', 85], ['12.5', 'score', 12.5], [' 64 点', 'score', 64], [',', 'empty', 0],
                 ['NA', 'rejected', 0], ['欠席', 'rejected', 0], ['８５', 'rejected', 0], ['', 'blank', 0], ['   ', 'blank', 0]];
  const judged = core.judge(cases.map(([cell]) => utf8(cell)));
  assert.deepEqual(judged.readings, cases.map(([, reading]) => reading));
  cases.forEach(([cell, reading, value], i) => {
    if (reading === 'score') assert.equal(judged.values[i], value, cell);
  });
});

test('the rejected lines and the pictures, once the run has got that far', async () => {
  const {core} = await started();
  core.reset(1 << 20);
  core.add_files([['b.csv', utf8('70\nabc\n\n80\n' + 'x'.repeat(500) + '\n')]]);
  core.start();
  assert.equal(core.rejected(), null, 'no scores read yet');
  assert.equal(core.pictures(), null);
  core.give_line(utf8('b.csv'));
  const rejected = core.rejected();
  assert.equal(rejected.name, 'b.csv');
  assert.deepEqual(rejected.lines.map((l) => [l.line, l.length, l.bytes.length]), [[2, 3, 3], [5, 500, 400]]);
  assert.equal(core.pictures(), null, 'no blocks made yet');
  core.give_line(utf8(''));
  core.give_line(utf8('5'));
  const pictures = core.pictures();
  for (const svg of [pictures.blocks, pictures.scores]) assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"'));
});

test('a number the header does not name is refused, not passed on', async () => {
  const shifted = {...values, awaited: Object.fromEntries(Object.entries(values.awaited).map(([n, v]) => [n, v + 1]))};
  const core = await start_program(shifted, () => {}, create);
  core.reset(1 << 20);
  assert.throws(() => core.start(), /the program gave 0, which names no scoredist::awaited/);
});

test('the rejected lines as the page is sent them: the count, and the first lines only', async () => {
  const {core} = await started();
  core.reset(1 << 24);
  core.add_files([['many.csv', utf8('x\n'.repeat(2500) + '70\n')]]);
  core.start();
  core.give_line(utf8('many.csv'));
  const rejected = core.rejected(1000);
  assert.deepEqual([rejected.count, rejected.lines.length, rejected.lines[999].line], [2500, 1000, 1000]);
});

test('the folder: files of any size kept to the byte, thousands of small files, a tree thousands deep, refused names with why', async () => {
  const {core, told} = await started();
  core.reset(1 << 26);
  const sizes = [0, 1, 63, 64, 65, 4096, (1 << 20) - 1, 1 << 20, (1 << 20) + 1, 3 * (1 << 20) + 5];
  const made = sizes.map((size, k) => [`f${k}.txt`, Uint8Array.from({length: size}, (_, i) => (i * 7 + k) & 0xff)]);
  assert.deepEqual(core.add_files(made), []);
  core.tell_files();
  const back = new Map(told.filter((m) => m.type === 'file').map((m) => [m.name, m.bytes]));
  for (const [name, bytes] of made) assert.deepEqual(back.get(name), bytes, `${name} (${bytes.length} bytes)`);
  // 2100 small files take their own size, not a piece of 1 MiB each: the program's memory
  // stays far below the 2 GiB it may grow to, and a run after them works.
  core.reset(1 << 28);
  assert.deepEqual(core.add_files(Array.from({length: 2100}, (_, i) => [`small/${i}.csv`, utf8(`${i % 100}\n`)])), []);
  core.add_files([['a.csv', utf8('72\n85\n')]]);
  core.start();
  assert.equal(core.give_line(utf8('a.csv')).next, 'score_range');
  // A tree 10000 folders deep is laid out, listed and emptied again.
  const deep = `${'d/'.repeat(10000)}x.csv`;
  core.reset(1 << 20);
  assert.deepEqual(core.add_files([[deep, utf8('72\n')]]), []);
  told.length = 0;
  core.tell_files();
  assert.deepEqual(told.filter((m) => m.type === 'file').map((m) => m.name), [deep]);
  core.reset(1 << 20);
  // A name the folder cannot hold is refused with the system's reason.
  const refused = core.add_files([[`${'a'.repeat(300)}.csv`, utf8('1\n')], ['a.csv', utf8('1\n')], ['a.csv/b.csv', utf8('1\n')]]);
  assert.deepEqual(refused.map((r) => r.name), [`${'a'.repeat(300)}.csv`, 'a.csv/b.csv']);
  assert.match(refused[0].why, /too long/i);
  assert.match(refused[1].why, /not a directory/i);
});
