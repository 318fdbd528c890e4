// The print view's figures (web/src/figures.js) as a function of the core's records: each
// figure the record's own, rendered by the core's renderer in the table file's field, and
// no more block rows asked for than are printed. The core here is a stand-in whose
// renderer shows what it was asked (tests/web/core_test.mjs holds the same figures, made
// through the real one, against the table file).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {block_head, blocks_drawn, blocks_printed, download_stem, print_figures, student_figures} from '../../../web/src/figures.js';

// A stand-in for the core: each figure rendered as "[value/width.decimals]" or
// "[value/width]" behind blanks, as a field is padded; the block rows it was asked for kept.
function stand_in(rows) {
  const asked = [];
  return {
    asked,
    render_fixed: (value, width, decimals) => `  [${value}/${width}.${decimals}]`,
    render_integer: (value, width) => `  [${value}/${width}]`,
    block_rows(first, count) {
      asked.push([first, count]);
      return rows.slice(first - 1, first - 1 + count);
    },
  };
}

const row = (number, p1, p2, n, file_stars, figures = [0, 0, 0, 0, 0]) => {
  const [p_ave, std_dev, d1, d2, d_ave] = figures;
  return {number, p1, p2, n, p_ave, std_dev, d1, d2, d_ave, file_stars, screen_stars: 0};
};

// The records of a run of 50, 70, 90 and one line rejected, in `count` blocks.
const records_of = (count, error_count = 1) => ({
  waits_for: 'final_return', end: 'running', exit_status: 0, report: '', scores_read: true, blocks_made: true,
  data_file_name: './2024/a.csv', table_file_name: './2024/a.tbl.txt',
  counts: {score_count: 3, error_count},
  summary: {max: 90, min: 50, mean: 70, sd: 20, median: 70},
  range: {low: 0, high: 100},
  blocks: {range_low: 0, block_width: 100 / count, block_count: count, largest_head_count: 1, file_scale: 20,
           screen_scale: 30, per_screen_star: 1 / 30},
  chart: {top_score: 90, largest_score_count: 1, chart_scale: 54, total: 3, rows: []},
});

test('the statistics: each the record\'s figure in the table file\'s field, the errors only when there are any', () => {
  const figures = print_figures(records_of(3), stand_in([]));
  assert.deepEqual(figures.statistics, [
    {label: '受験者数', value: '[3/6]'}, {label: 'エラー/欠席', value: '[1/4]'},
    {label: '最 高 点', value: '[90/5.1]'}, {label: '最 低 点', value: '[50/5.1]'},
    {label: '平 均 点', value: '[70/6.2]'}, {label: '標準偏差', value: '[20/6.2]'}]);
  const none = print_figures(records_of(3, 0), stand_in([]));
  assert.deepEqual(none.statistics.map((s) => s.label), ['受験者数', '最 高 点', '最 低 点', '平 均 点', '標準偏差']);
  assert.deepEqual([figures.data_file_name, figures.table_file_name], ['./2024/a.csv', './2024/a.tbl.txt'],
                   'the names as the run opened the files');
});

test('the block table: each row\'s figures in the table file\'s fields, the bounds as its integer fields take them', () => {
  const rows = [
    row(1, 0, 33.3, 1, 20, [50, 0, 40, 45.5, 42.75]),
    row(2, 33.3, 66.7, 0, 0),
    row(3, -0.5, -3e9, 2, 25),
    row(4, NaN, 2147483648, 1, -1),
  ];
  const core = stand_in(rows);
  const figures = print_figures(records_of(4), core);
  assert.deepEqual(core.asked, [[1, 4]], 'the rows of every block, once');
  assert.equal(figures.blocks.title, '各ブロックごとの得点分布     [ブロック数 =  [4/4]]');
  assert.deepEqual(figures.blocks.head, block_head);
  assert.equal(figures.blocks.count, 4);
  assert.deepEqual(figures.blocks.rows[0], ['[1/3]]', '[0/3]', '[33/3]', '[50/6.2]', '[0/6.2]', '[40/6.2]', '[45.5/6.2]',
                                            '[42.75/5.2]', '[1/3]', '*'.repeat(20)]);
  const bounds_and_stars = figures.blocks.rows.map((cells) => [cells[1], cells[2], cells[9]]);
  assert.deepEqual(bounds_and_stars, [
    ['[0/3]', '[33/3]', '********************'],
    ['[33/3]', '[66/3]', ''],  // a block without members: no star
    ['[0/3]', '[-2147483648/3]', '********************'],  // truncated toward zero; past 32 bits, too wide; 20 stars at most
    ['[-2147483648/3]', '[-2147483648/3]', ''],  // NaN, and 2^31
  ]);
  assert.deepEqual(figures.block_rows, rows, 'the rows as the core gave them');
});

test('the block table is asked for only when it is printed', () => {
  for (const count of [blocks_printed + 1, 2147483647, 0]) {
    const core = stand_in([]);
    const figures = print_figures(records_of(count), core);
    assert.deepEqual([core.asked, figures.blocks.rows, figures.blocks.count], [[], [], count], `${count} blocks`);
  }
  const core = stand_in([]);
  print_figures(records_of(blocks_printed), core);
  assert.deepEqual(core.asked, [[1, blocks_printed]]);
});

test('download_stem: the table file\'s last part without its tbl.txt', () => {
  const cases = [['2024/a.tbl.txt', 'a.'], ['a.tbl.txt', 'a.'], ['2024/1組.tbl.txt', '1組.'], ['', 'scoredist.']];
  for (const [name, stem] of cases) assert.equal(download_stem(name), stem, name);
});

test('the students\' figures: every stored score and deviation value rendered in its field, every rejected line', () => {
  const core = {
    ...stand_in([]),
    scores: () => ({scores: [50, 90, 70], deviation_values: [40, 60, 50], sorted_scores: [50, 70, 90]}),
    rejected(most) {
      this.most = most;
      return {count: 2, lines: [{line: 2, length: 2, bytes: new Uint8Array(2)}, {line: 5, length: 1, bytes: new Uint8Array(1)}]};
    },
  };
  assert.deepEqual(student_figures(records_of(3, 2), core), {
    rejected_lines: [2, 5], scores: [50, 90, 70], sorted_scores: [50, 70, 90],
    score_texts: ['[50/9.1]', '[90/9.1]', '[70/9.1]'], deviation_texts: ['[40/6.1]', '[60/6.1]', '[50/6.1]']});
  assert.equal(core.most, 2, 'as many rejected lines as the error count');
  assert.equal(student_figures(records_of(3), {...core, scores: () => null}), null, 'none before the scores are read');
});

test('blocks_drawn: each block\'s count from the core\'s rows, the bounds as the block table renders them', () => {
  const rows = [row(1, 0, 50, 3, 10), row(2, 50, 100, 0, 0)];
  assert.deepEqual(blocks_drawn(print_figures(records_of(2), stand_in(rows))), {counts: [3, 0], bounds: ['[0/3]', '[50/3]', '[100/3]']});
  assert.equal(blocks_drawn(print_figures(records_of(blocks_printed + 1), stand_in([]))), null, 'a table too long to print');
});
