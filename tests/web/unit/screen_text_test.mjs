// What the page keeps of the screen as text (web/src/grid.js's copy_plan: the chunks of rows
// its text copy holds) and what a screen reader hears of new rows (web/src/spoken.js).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {copy_plan} from '../../../web/src/grid.js';
import {spoken_lines} from '../../../web/src/spoken.js';

test('the text copy holds every row up to head and tail together, past that the first and last chunks and the count between', () => {
  const small = {chunk: 2, head: 4, tail: 2};
  const cases = [
    // rows, limits, then what is held: chunks up to head_end, from tail_start; rows left out from gap_from
    [0, small, {head_end: 0, tail_start: 0, chunks: 0, gap_from: 0, left_out: 0}],
    [1, small, {head_end: 1, tail_start: 1, chunks: 1, gap_from: 1, left_out: 0}],
    [6, small, {head_end: 3, tail_start: 3, chunks: 3, gap_from: 6, left_out: 0}],
    // One row past: the tail's chunk starts at the row the last `tail` rows begin in.
    [7, small, {head_end: 2, tail_start: 2, chunks: 4, gap_from: 4, left_out: 0}],
    [10, small, {head_end: 2, tail_start: 4, chunks: 5, gap_from: 4, left_out: 4}],
    [11, small, {head_end: 2, tail_start: 4, chunks: 6, gap_from: 4, left_out: 4}],
    // The page's own limits: a screen of 20000 rows whole, a million blocks' by its ends.
    [20000, undefined, {head_end: 100, tail_start: 100, chunks: 100, gap_from: 20000, left_out: 0}],
    [1000050, undefined, {head_end: 80, tail_start: 4980, chunks: 5001, gap_from: 16000, left_out: 980000}],
  ];
  for (const [rows, limits, want] of cases) {
    const plan = copy_plan(rows, limits);
    assert.deepEqual(plan, want, `${rows} rows`);
    // Held and left out make every row, each once, and the last rows are always held.
    const chunk = limits?.chunk ?? 200;
    const held = plan.head_end * chunk + Math.max(0, rows - plan.tail_start * chunk);
    assert.equal(Math.min(rows, held) + plan.left_out, rows, `${rows} rows: held ${held}, left out ${plan.left_out}`);
  }
});

test('heard: the new rows without blanks; a long stretch by its first and last 60 rows and the count between', () => {
  const screen = (n) => Array.from({length: n}, (_, i) => (i % 3 === 2 ? '   ' : `  row ${i}  `));
  const rows_of = (lines) => (first, end) => lines.slice(first, end).join('\n');
  const said = (rows) => `(${rows} left out)`;
  const lines = screen(10);
  assert.deepEqual(spoken_lines(rows_of(lines), 4, 10, said), ['row 4', 'row 6', 'row 7', 'row 9']);
  assert.deepEqual(spoken_lines(rows_of(lines), 10, 10, said), []);
  const long = screen(300);
  const kept = (a, b) => long.slice(a, b).map((l) => l.trim()).filter(Boolean);
  assert.deepEqual(spoken_lines(rows_of(long), 0, 120, said), kept(0, 120), 'two times 60 rows: all of them');
  assert.deepEqual(spoken_lines(rows_of(long), 10, 300, said), [...kept(10, 70), '(170 left out)', ...kept(240, 300)]);
});
