// The figures of a table file as its text shows them, and the checks that a print of them
// is that text and stands for the core's records, for the bridge's test under node
// (core_test.mjs) and the print view's in Chromium (teacher_test.mjs).
import assert from 'node:assert/strict';

// The statistics and the block table of a table file: each statistics line's label
// (without its closing mark) and value, the block table's heading, its columns' heads and
// each block row's cells, TAB by TAB, all without the blanks of their fields.
export function table_file_figures(text) {
  const lines = text.split('\n');
  const statistics = [];
  for (let i = 2; lines[i] !== ''; ++i) {
    const [label, value] = lines[i].split('\t');
    statistics.push({label: label.replace(/[：>]$/, ''), value: value.trim()});
  }
  const head = lines.findIndex((line) => line.startsWith(' Block\t'));
  const rows = [];
  for (let i = head + 1; lines[i] !== ''; ++i) rows.push(lines[i].split('\t').map((cell) => cell.trim()));
  return {statistics, title: lines[head - 1].trim(), head: lines[head].split('\t').map((cell) => cell.trim()), rows};
}

// A figure shown with `decimals` digits after the point stands for `value`: that many
// digits, and no further from it than half the last one (the rounding of its exact value).
function stands_for(text, value, decimals, what) {
  const digits = /^-?\d+(?:\.(\d+))?$/.exec(text);
  assert.ok(digits, `${what}: ${text} is a number`);
  assert.equal((digits[1] ?? '').length, decimals, `${what}: ${text} has ${decimals} decimals`);
  assert.ok(Math.abs(Number(text) - value) <= 0.5 * 10 ** -decimals + 1e-9, `${what}: ${text} stands for ${value}`);
}

// The print's statistics and block rows (as `shown`: [label, value] pairs and rows of
// cells) against the core's records they were made from: each the record's figure in the
// table file's field. For a run whose figures all fit their fields.
export function print_stands_for_records(shown, records, block_rows) {
  const {counts, summary} = records;
  const expected = [['受験者数', counts.score_count, 0], ...(counts.error_count ? [['エラー/欠席', counts.error_count, 0]] : []),
                    ['最 高 点', summary.max, 1], ['最 低 点', summary.min, 1], ['平 均 点', summary.mean, 2],
                    ['標準偏差', summary.sd, 2]];
  assert.deepEqual(shown.statistics.map(([label]) => label), expected.map(([label]) => label));
  expected.forEach(([label, value, decimals], i) => stands_for(shown.statistics[i][1], value, decimals, label));
  assert.equal(shown.rows.length, block_rows.length, 'a printed row for each block');
  block_rows.forEach((row, i) => {
    const cells = shown.rows[i];
    const what = `block ${row.number}`;
    // The bounds truncated toward zero (+ 0: no -0, which no field shows).
    assert.deepEqual([cells[0], Number(cells[1]), Number(cells[2])],
                     [`${row.number}]`, Math.trunc(row.p1) + 0, Math.trunc(row.p2) + 0], what);
    [row.p_ave, row.std_dev, row.d1, row.d2, row.d_ave].forEach((value, k) => stands_for(cells[3 + k], value, 2, what));
    assert.deepEqual([Number(cells[8]), cells[9]], [row.n, '*'.repeat(row.file_stars)], what);
  });
}
