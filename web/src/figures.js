// The figures a run's print view shows, made from the core's records (worker/core.js):
// the statistics and the block table as the table file has them, each figure rendered by
// the core's own renderer in the table file's field, so that the print and the file never
// differ by a rounding; and the names of the run's files as the run opened them. The
// worker makes them, where the renderer is; the page only lays them out.
import {base_name} from './files.js';

/** @typedef {import('./worker/core.js').run_records} run_records */
/** @typedef {import('./worker/core.js').block_row} block_row */

/**
 * The calls of the core the figures are made through (worker/core.js's, or a stand-in in
 * a test): its renderer, and the rows of a stretch of blocks.
 * @typedef {object} figure_source
 * @property {(value: number, width: number, decimals: number) => string} render_fixed
 * @property {(value: number, width: number) => string} render_integer
 * @property {(first: number, count: number) => block_row[] | null} block_rows
 */

/**
 * @typedef {object} statistic
 * @property {string} label as the table file writes it, without its closing mark
 * @property {string} value as the table file renders it, without its field's padding
 */

/**
 * @typedef {object} block_table
 * @property {string} title the heading, with the block count, as the table file writes it
 * @property {number} count how many blocks
 * @property {string[]} head the columns' heads
 * @property {string[][]} rows each block's cells as the table file renders them; none when
 *   the table has more than blocks_printed blocks
 */

/**
 * @typedef {object} run_figures
 * @property {string} table_file_name as the run opened it
 * @property {string} data_file_name as the run opened it
 * @property {statistic[]} statistics
 * @property {block_table} blocks
 * @property {run_records} records what they were made from
 * @property {block_row[]} block_rows the rows asked for, as the core gave them
 */

// A block table of so many blocks at most is printed; the core is asked for no more rows.
export const blocks_printed = 200;

// So many rejected lines are shown, and handed over by the worker; the heading counts them all.
export const rejected_shown = 1000;

export const block_head = ['Block', 'P1', 'P2', 'P.AVE', 'STD', 'D1', 'D2', 'D.AVE', 'N', 'mini map'];

// A block's bound as the table file's integer field takes it: truncated toward zero, or
// a value too wide for any field (the asterisks) when it is NaN or past 32 bits.
/** @param {number} bound */
const bound_field = (bound) => (bound >= -2147483648 && bound < 2147483648 ? Math.trunc(bound) : -2147483648);

/**
 * The print view's figures of a run whose blocks are made, from its records and the rows
 * of its blocks, which are asked for only when the table is printed (blocks_printed).
 * @param {run_records} records
 * @param {figure_source} core
 * @returns {run_figures}
 */
export function print_figures(records, core) {
  /** @param {number} value @param {number} width */
  const integer = (value, width) => core.render_integer(value, width).trim();
  /** @param {number} value @param {number} width @param {number} decimals */
  const fixed = (value, width, decimals) => core.render_fixed(value, width, decimals).trim();
  const {counts, summary, blocks} = records;
  const count = blocks.block_count;
  const block_rows = count >= 1 && count <= blocks_printed ? core.block_rows(1, count) ?? [] : [];
  // The table file's lines of the statistics, each in its field; the errors only when
  // there are any, as the file has them.
  const statistics = [
    {label: '受験者数', value: integer(counts.score_count, 6)},
    ...(counts.error_count > 0 ? [{label: 'エラー/欠席', value: integer(counts.error_count, 4)}] : []),
    {label: '最 高 点', value: fixed(summary.max, 5, 1)},
    {label: '最 低 点', value: fixed(summary.min, 5, 1)},
    {label: '平 均 点', value: fixed(summary.mean, 6, 2)},
    {label: '標準偏差', value: fixed(summary.sd, 6, 2)},
  ];
  const rows = block_rows.map((row) => [
    `${integer(row.number, 3)}]`, integer(bound_field(row.p1), 3), integer(bound_field(row.p2), 3),
    fixed(row.p_ave, 6, 2), fixed(row.std_dev, 6, 2), fixed(row.d1, 6, 2), fixed(row.d2, 6, 2), fixed(row.d_ave, 5, 2),
    integer(row.n, 3), '*'.repeat(Math.min(Math.max(row.file_stars, 0), 20)),
  ]);
  return {
    table_file_name: records.table_file_name,
    data_file_name: records.data_file_name,
    statistics,
    blocks: {title: `各ブロックごとの得点分布     [ブロック数 =${core.render_integer(count, 4)}]`,
             count, head: block_head, rows},
    records,
    block_rows,
  };
}

/**
 * The summary shown beside the console once the scores are read, from the core's records,
 * each figure rendered by the core as the table file renders it (the median, which the
 * table file does not hold, as the mean is).
 * @typedef {object} summary_figures
 * @property {string} examinees
 * @property {string} errors
 * @property {string} mean
 * @property {string} sd
 * @property {string} max
 * @property {string} min
 * @property {string} median
 * @property {number} highest the highest score, for the range the teacher is to type
 * @property {number} range_high the top of the range the run proposes
 * @property {number} mean_value @property {number} sd_value the figures themselves, for a change
 *   between two runs that the core renders
 */

/**
 * @param {run_records} records
 * @param {figure_source} core
 * @returns {summary_figures}
 */
export function summary_figures(records, core) {
  const {counts, summary, range} = records;
  /** @param {number} value @param {number} width @param {number} decimals */
  const fixed = (value, width, decimals) => core.render_fixed(value, width, decimals).trim();
  return {
    examinees: core.render_integer(counts.score_count, 6).trim(),
    errors: core.render_integer(counts.error_count, 4).trim(),
    mean: fixed(summary.mean, 6, 2),
    sd: fixed(summary.sd, 6, 2),
    max: fixed(summary.max, 5, 1),
    min: fixed(summary.min, 5, 1),
    median: fixed(summary.median, 6, 2),
    highest: summary.max,
    range_high: range.high,
    mean_value: summary.mean,
    sd_value: summary.sd,
  };
}

/**
 * What the students' list is made of, once the scores are read: each stored score and
 * its deviation value rendered by the core (the score as the highest is, wider; the
 * deviation value as the whole-number chart's D column), the stored scores themselves for
 * the ranks, and every line of the data file the reading rejected; null before.
 * @param {run_records} records
 * @param {figure_source & {scores: () => {scores: number[], deviation_values: number[], sorted_scores: number[]} | null,
 *   rejected: (most: number) => {lines: {line: number}[]} | null}} core
 * @returns {import('./students.js').student_figures | null}
 */
export function student_figures(records, core) {
  const stored = core.scores();
  const rejected = core.rejected(records.counts.error_count);
  if (!stored || !rejected) return null;
  return {
    rejected_lines: rejected.lines.map((entry) => entry.line),
    scores: stored.scores,
    score_texts: stored.scores.map((v) => core.render_fixed(v, 9, 1).trim()),
    deviation_texts: stored.deviation_values.map((v) => core.render_fixed(v, 6, 1).trim()),
    sorted_scores: stored.sorted_scores,
  };
}

/**
 * A run's blocks as the page's own pictures take them: each block's count from the core's
 * block rows, and the bounds as the print view's block table renders them (the first
 * block's P1, then every block's P2); null for a table that is not printed.
 * @param {run_figures} figures
 * @returns {import('./charts.js').blocks_drawn | null}
 */
export function blocks_drawn(figures) {
  const {rows} = figures.blocks;
  if (!rows.length) return null;
  return {counts: figures.block_rows.map((row) => row.n), bounds: [rows[0][1], ...rows.map((row) => row[2])]};
}

/**
 * What the downloads of a run are named from: the table file's name (the data file's up
 * to and including its first dot, then `tbl.txt`) without its last part's `tbl.txt`:
 * `year.` for `2024/year.tbl.txt`.
 * @param {string} table_name
 */
export function download_stem(table_name) {
  return table_name ? base_name(table_name).slice(0, -'tbl.txt'.length) : 'scoredist.';
}
