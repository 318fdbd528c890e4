// The worker's bridge to the program (web/src/worker/core.js) over the web build itself,
// under node, without a browser: a typed run step by step and how it ended, the cells
// judged, the records, the block rows, the renderer, the rejected lines and the pictures,
// each read by the names the build makes from the shared headers; and the print view's
// figures (web/src/figures.js) made through the bridge, against the table file the same
// run wrote. A value that a header and the built program give differently shows here as
// a wrong name or a number the bridge refuses.
//   SCOREDIST_WEB_PROGRAM=build-web/wasm/scoredist_web.js node --test tests/web/core_test.mjs
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {read_shared_values} from '../../web/make_run_values.mjs';
import {block_head, blocks_printed, print_figures, student_figures} from '../../web/src/figures.js';
import {start_program} from '../../web/src/worker/core.js';
import {print_stands_for_records, table_file_figures} from './table_file.mjs';

const top = path.resolve(import.meta.dirname, '../..');
const program = path.resolve(process.env.SCOREDIST_WEB_PROGRAM || path.join(top, 'build-web/wasm/scoredist_web.js'));
const create = createRequire(import.meta.url)(program);
const values = Object.fromEntries(Object.entries(read_shared_values(top)).map(([name, list]) => [name, Object.fromEntries(list)]));

const utf8 = (text) => new TextEncoder().encode(text);
const decoded = (pieces) => new TextDecoder().decode(Buffer.concat(pieces));

// The program with what it tells kept, by kind.
async function started() {
  const told = [];
  const core = await start_program(values, (message) => told.push(message), create);
  return {core, told};
}

// A typed run of `files` with `lines` typed, one after the other; each step.
function typed(core, files, lines) {
  core.reset(1 << 20);
  core.add_files(files);
  const steps = [core.start()];
  for (const line of lines) steps.push(core.give_line(utf8(line)));
  return steps;
}

test('a typed run step by step: what each step waits for and how the run ended, by name', async () => {
  const {core, told} = await started();
  core.reset(1 << 20);
  assert.deepEqual(core.add_files([['a.csv', utf8('72\nNA\n85\n')], ['sub', null]]), []);
  const steps = [core.start()];
  for (const line of ['a.csv', '0 100', '', '']) steps.push(core.give_line(utf8(line)));
  assert.deepEqual(steps.map((step) => step.next), ['data_file_name', 'score_range', 'block_count', 'final_return', 'nothing']);
  assert.deepEqual(steps.map((step) => step.end), ['running', 'running', 'running', 'running', 'completed']);
  assert.equal(steps[1].line_is_answer, true);
  assert.deepEqual(steps.map((step) => step.status), [null, null, null, null, 0]);
  const screen = decoded(told.filter((m) => m.type === 'write' && m.target === 'screen').map((m) => m.bytes));
  assert.match(screen, /受験者数> +2\n/);
  assert.match(screen, /エラー\/欠席> +1 /);
  const table = told.filter((m) => m.type === 'write' && m.target === 'file' && m.name === 'a.tbl.txt');
  assert.ok(table.length > 0 && decoded(table.map((m) => m.bytes)).startsWith(' 得点分布ファイル> a.tbl.txt\n'));
  // The run's own stops: a name without a dot (the line after it dropped), too many
  // scores, and the keyboard at its end, a fatal stop whose report is what standard
  // error was told.
  const no_dot = typed(core, [['a.csv', utf8('72\n')]], ['a', '']);
  assert.deepEqual(no_dot.map((s) => [s.next, s.end]),
                   [['data_file_name', 'running'], ['return_after_no_dot', 'running'], ['nothing', 'no_dot_stop']]);
  const crowded = typed(core, [['c.csv', utf8('1\n'.repeat(10001))]], ['c.csv', '']);
  assert.deepEqual(crowded.map((s) => s.next), ['data_file_name', 'return_after_capacity', 'nothing']);
  assert.equal(crowded[2].end, 'capacity_stop');
  told.length = 0;
  core.reset(1 << 20);
  core.start();
  const stop = core.give_end_of_input();
  assert.deepEqual([stop.next, stop.end, stop.status], ['nothing', 'fatal_stop', 2]);
  const errors = decoded(told.filter((m) => m.type === 'write' && m.target === 'errors').map((m) => m.bytes));
  assert.ok(errors.length > 0);
  assert.equal(core.records().report, errors);
});

test('a whole run on a keyboard known up front, as a script\'s: the folder told, the files written, the exit status', async () => {
  const {core, told} = await started();
  core.reset(1 << 20);
  core.add_files([['d/a.csv', utf8('72\n85\n')]]);
  core.set_keyboard(utf8('d/a.csv\n0 100\n\n\n'));
  core.tell_files();
  assert.deepEqual(told.map((m) => [m.type, m.name]), [['file', 'd/a.csv']]);
  assert.equal(core.run(), 0);
  const table = told.filter((m) => m.type === 'write' && m.target === 'file' && m.name === 'd/a.tbl.txt');
  assert.ok(decoded(table.map((m) => m.bytes)).startsWith(' 得点分布ファイル> d/a.tbl.txt\n'));
  assert.match(decoded(told.filter((m) => m.target === 'screen').map((m) => m.bytes)), /受験者数> +2\n/);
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

test('the records: how far the run got, its files\' names, counts, statistics and chart, figures exact', async () => {
  const {core} = await started();
  assert.equal(core.records(), null, 'no run yet');
  typed(core, [['2024/a.csv', utf8('72\nNA\n85.3\n')]], ['2024/a.csv']);
  const read = core.records();
  assert.deepEqual([read.waits_for, read.end, read.scores_read, read.blocks_made], ['score_range', 'running', true, false]);
  assert.deepEqual([read.data_file_name, read.table_file_name], ['2024/a.csv', '2024/a.tbl.txt']);
  assert.deepEqual(read.counts, {score_count: 2, error_count: 1});
  // Each figure the exact single-precision value: 85.3 as a float, not the double 85.3.
  assert.equal(read.summary.max, Math.fround(85.3));
  assert.equal(read.summary.min, 72);
  assert.equal(read.summary.mean, Math.fround(Math.fround(72 + Math.fround(85.3)) / 2));
  core.give_line(utf8('0 100'));
  core.give_line(utf8('4'));
  const made = core.records();
  assert.deepEqual([made.waits_for, made.blocks_made, made.blocks.block_count, made.blocks.range_low, made.blocks.block_width],
                   ['final_return', true, 4, 0, 25]);
  assert.deepEqual(made.chart.rows.map((row) => [row.score, row.count, row.running_total]), [[85, 1, 1], [72, 1, 2]]);
  // A figure the JSON has no number for: NaN and the infinities.
  typed(core, [['h.csv', utf8('3e38\n3e38\n')]], ['h.csv']);
  const huge = core.records().summary;
  assert.deepEqual([huge.mean, huge.sd], [Infinity, Infinity]);
  typed(core, [['one.csv', utf8('1\n')]], ['one.csv']);
  assert.ok(Number.isNaN(core.records().summary.sd), 'the deviation of one score');
});

test('the block rows: any stretch of blocks, those without members included; none before they are made', async () => {
  const {core} = await started();
  typed(core, [['e.csv', utf8('10\n12\n95\n')]], ['e.csv', '0 100']);
  assert.equal(core.block_rows(1, 5), null, 'no blocks made yet');
  core.give_line(utf8('5'));
  const rows = core.block_rows(1, 5);
  assert.deepEqual(rows.map((row) => [row.number, row.p1, row.p2, row.n, row.file_stars]),
                   [[1, 0, 20, 2, 2], [2, 20, 40, 0, 0], [3, 40, 60, 0, 0], [4, 60, 80, 0, 0],
                    [5, 80, Math.fround(100 * Math.fround(1.001)), 1, 1]]);
  assert.equal(rows[0].p_ave, 11);
  assert.deepEqual(core.block_rows(2, 2).map((row) => row.number), [2, 3]);
  assert.deepEqual(core.block_rows(5, 10).map((row) => row.number), [5], 'none past the last');
  assert.deepEqual(core.block_rows(6, 1), []);
});

test('the renderer: a figure as the table file renders it', async () => {
  const {core} = await started();
  const fixed = [
    [[Math.fround(2.675), 6, 2], '  2.67', 'the float below 2.675 rounds down'],
    [[0.125, 5, 2], ' 0.13', 'an exact half away from zero'],
    [[-0.125, 6, 2], ' -0.13', 'and below zero'],
    [[-0.001, 6, 2], ' -0.00', 'the sign kept'],
    [[123456, 5, 1], '*****', 'too wide'],
    [[61.666668, 6, 2], ' 61.67', ''],
  ];
  for (const [[value, width, decimals], text, what] of fixed) assert.equal(core.render_fixed(value, width, decimals), text, what);
  assert.equal(core.render_integer(237, 6), '   237');
  assert.equal(core.render_integer(-12, 3), '-12');
  assert.equal(core.render_integer(1000, 3), '***');
});

test('the stored scores: in the data file\'s order, each one\'s deviation value the chart\'s for its score, and sorted', async () => {
  const {core} = await started();
  core.reset(1 << 20);
  assert.equal(core.scores(), null, 'no run yet');
  typed(core, [['s.csv', utf8('70\nNA\n85.5\n50\n70\n')]], ['s.csv']);
  const stored = core.scores();
  assert.deepEqual(stored.scores, [70, 85.5, 50, 70]);
  assert.deepEqual(stored.sorted_scores, [50, 70, 70, 85.5]);
  core.give_line(utf8('0 100'));
  core.give_line(utf8(''));
  const chart = new Map(core.records().chart.rows.map((row) => [row.score, row.deviation]));
  assert.deepEqual([stored.deviation_values[0], stored.deviation_values[2], stored.deviation_values[3]],
                   [chart.get(70), chart.get(50), chart.get(70)], 'the deviation value of a whole score is its chart row\'s');
  // As the worker hands them to the page: rendered, and every rejected line.
  const figures = student_figures(core.records(), core);
  assert.deepEqual(figures.rejected_lines, [2]);
  assert.deepEqual(figures.score_texts, ['70.0', '85.5', '50.0', '70.0']);
  assert.deepEqual(figures.deviation_texts, stored.deviation_values.map((v) => core.render_fixed(v, 6, 1).trim()));
  assert.equal(figures.deviation_texts[0], figures.deviation_texts[3], 'equal scores, equal deviation values');
});

test('the change between two runs\' figures: one subtraction in single precision, rendered as a figure', async () => {
  const {core} = await started();
  const cases = [[[70, 72.5, 6, 2], '  2.50'], [[72.5, 70, 6, 2], ' -2.50'], [[61.5, 61.5, 6, 2], '  0.00'],
                 [[Math.fround(0.1), Math.fround(0.3), 6, 2], '  0.20'], [[0, 123456, 6, 2], '******']];
  for (const [[from, to, width, decimals], text] of cases) assert.equal(core.render_change(from, to, width, decimals), text, `${from} to ${to}`);
});

test('the rejected lines: their count, and the first as many as asked for', async () => {
  const {core} = await started();
  core.reset(1 << 20);
  assert.equal(core.rejected(10), null, 'no run yet');
  core.add_files([['b.csv', utf8('70\nabc\n\n80\n' + 'x'.repeat(500) + '\nNA\n')]]);
  core.start();
  assert.equal(core.rejected(10), null, 'no scores read yet');
  core.give_line(utf8('b.csv'));
  const all = core.rejected(10);
  assert.equal(all.count, 3);
  assert.deepEqual(all.lines.map((l) => [l.line, l.length, l.bytes.length]), [[2, 3, 3], [5, 500, 400], [6, 2, 2]]);
  assert.equal(new TextDecoder().decode(all.lines[0].bytes), 'abc');
  const first = core.rejected(1);
  assert.deepEqual([first.count, first.lines.map((l) => l.line)], [3, [2]]);
  assert.deepEqual(core.rejected(0).lines, []);
});

test('the pictures, once the blocks are made', async () => {
  const {core} = await started();
  typed(core, [['b.csv', utf8('70\n80\n')]], ['b.csv', '']);
  assert.equal(core.pictures(), null, 'no blocks made yet');
  core.give_line(utf8('5'));
  const pictures = core.pictures();
  for (const svg of [pictures.blocks, pictures.scores]) assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"'));
  assert.ok(pictures.blocks.includes('b.csv'), 'titled with the data file\'s name');
});

test('the print view\'s figures, made through the bridge, are the table file\'s of the same run', async () => {
  const {core, told} = await started();
  // Each run, and what its print must show as the table file's rules have it.
  const cases = [
    {what: 'blocks without members, an error line', data: '10\n12\n95\nNA\n', range: '0 100', blocks: '5',
     shows: {'エラー/欠席': '1', '平 均 点': '39.00'}},
    {what: 'figures too wide, and the infinities', data: '123456\n3e38\n3e38\n', range: '', blocks: '3',
     shows: {'最 高 点': '*****', '平 均 点': 'Inf'}},
    {what: 'a mean that rounds to zero from below', data: '-0.001\n0\n', range: '-1 1', blocks: '4',
     shows: {'平 均 点': '-0.00', '最 低 点': '-0.0'}},
    {what: 'bounds past any field, and NaN', data: '1\n', range: '-3000000000 3000000000', blocks: '',
     shows: {'標準偏差': 'NaN'}},
  ];
  for (const c of cases) {
    told.length = 0;
    const steps = typed(core, [['t.csv', utf8(c.data)]], ['t.csv', c.range, c.blocks]);
    assert.equal(steps.at(-1).next, 'final_return', c.what);
    const figures = print_figures(core.records(), core);
    const table = table_file_figures(decoded(told.filter((m) => m.type === 'write' && m.name === 't.tbl.txt').map((m) => m.bytes)));
    assert.deepEqual(figures.statistics, table.statistics, c.what);
    for (const [label, value] of Object.entries(c.shows)) {
      assert.equal(figures.statistics.find((s) => s.label === label)?.value, value, `${c.what}: ${label}`);
    }
    assert.equal(figures.blocks.title, table.title, c.what);
    assert.deepEqual(table.head, block_head);
    assert.deepEqual(figures.blocks.rows, table.rows, c.what);
    assert.equal(figures.blocks.rows.length, figures.records.blocks.block_count);
    assert.deepEqual([figures.data_file_name, figures.table_file_name], ['t.csv', 't.tbl.txt']);
  }
  // The last run's first block, bounds and all past its fields.
  assert.deepEqual(print_figures(core.records(), core).blocks.rows[0].slice(0, 3), ['1]', '***', '***']);
  // And each figure stands for the record's, where all fit their fields.
  typed(core, [['t.csv', utf8('10\n12\n95\nNA\n')]], ['t.csv', '0 100', '5']);
  const fitting = print_figures(core.records(), core);
  print_stands_for_records({statistics: fitting.statistics.map(({label, value}) => [label, value]), rows: fitting.blocks.rows},
                           fitting.records, fitting.block_rows);
  // A table of more blocks than are printed: its heading, no rows.
  typed(core, [['m.csv', utf8('5\n')]], ['m.csv', '0 1000', String(blocks_printed + 1)]);
  const many = print_figures(core.records(), core);
  assert.deepEqual([many.blocks.count, many.blocks.rows.length], [blocks_printed + 1, 0]);
});

test('every call the bridge makes is one the built program exports', async () => {
  const made = await create({});
  const source = readFileSync(path.join(top, 'web/src/worker/core.js'), 'utf8');
  const calls = [...new Set([...source.matchAll(/\bm\.(_scoredist_web_\w+)/g)].map((m) => m[1]))];
  assert.ok(calls.includes('_scoredist_web_records'), 'the calls are found in the source');
  assert.deepEqual(calls.filter((name) => typeof made[name] !== 'function'), []);
});

test('a number the header does not name is refused, not passed on', async () => {
  const shifted = {...values, awaited: Object.fromEntries(Object.entries(values.awaited).map(([n, v]) => [n, v + 1]))};
  const core = await start_program(shifted, () => {}, create);
  core.reset(1 << 20);
  assert.throws(() => core.start(), /the program gave 0, which names no scoredist::awaited/);
  // A write to a target the platform's header does not name.
  const moved = {...values, journal_target: {screen: 11, errors: 12, file: 13}};
  const writing = await start_program(moved, () => {}, create);
  writing.reset(1 << 20);
  assert.throws(() => writing.start(), /the program gave 1, which names no scoredist::platform::journal_target/);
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
