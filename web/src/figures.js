// The figures of a run as plain records, for the results and the print view: the
// statistics, the block table's rows, the whole-number chart's rows and the rejected
// lines, and the name of the table file. THE ONE PLACE TO REPLACE: today the figures are
// read back out of the table file's text and the table file is found by its ending; once
// the core hands its records over through the bridge, `run_figures` takes them from there
// and nothing else changes.
import {base_name} from './files.js';
import {bytes_between} from './bytes.js';

/** @typedef {import('./run_record.js').run_record} run_record */

/**
 * @typedef {object} statistic
 * @property {string} label as the table file writes it, without its closing mark
 * @property {string} value as rendered
 */

/**
 * @typedef {object} block_table
 * @property {string} title the heading, with the block count
 * @property {number} count how many blocks
 * @property {string[]} head the columns' heads
 * @property {string[][]} rows each block's cells as rendered; none when the table has
 *   more than blocks_read blocks
 */

/**
 * @typedef {object} chart_row
 * @property {number} score
 * @property {number} n how many have the score
 * @property {string} deviation its deviation value as rendered
 * @property {number} accumulated the running total from the top
 */

/**
 * @typedef {object} run_figures
 * @property {string} table_file_name from the folder's top
 * @property {string} data_file_name as the run opened it
 * @property {statistic[]} statistics
 * @property {block_table} blocks
 * @property {chart_row[]} chart_rows as far as the part of the table file read holds them
 * @property {import('./run_record.js').run_record['rejected']} rejected
 */

// A block table of so many blocks at most is read, and no more of the table file than
// such a table takes.
export const blocks_read = 200;
const table_file_read = 256 * 1024;

/**
 * The table file of a run: the file it wrote whose name ends as a table file's does; ''
 * when it wrote none.
 * @param {run_record} record
 */
export function table_file_name(record) {
  return [...record.written].find((name) => name.endsWith('.tbl.txt')) ?? '';
}

/**
 * What the downloads of a run are named from: the table file's name up to and including
 * its dot (`year.` for `year.tbl.txt`).
 * @param {string} table_name
 */
export function download_stem(table_name) {
  return table_name ? base_name(table_name).slice(0, -'tbl.txt'.length) : 'scoredist.';
}

/**
 * The statistics, the block table and the chart rows out of a table file's text.
 * @param {string} text
 */
export function read_table_file(text) {
  const lines = text.split('\n');
  /** @param {string} line */
  const cells = (line) => line.split('\t').map((cell) => cell.trim());
  /** @type {statistic[]} */
  const statistics = [];
  let i = 1;
  while (i < lines.length && lines[i].trim() === '') ++i;
  for (; i < lines.length && lines[i].trim() !== ''; ++i) {
    const [label = '', value = ''] = cells(lines[i]);
    statistics.push({label: label.replace(/[：>]$/, ''), value});
  }
  const heading = lines.findIndex((line) => /^ Block\t/.test(line));
  const title = heading > 0 ? lines[heading - 1].trim() : '';
  const count = Number(/=\s*(\d+)/.exec(title)?.[1] ?? 0);
  /** @type {string[]} */
  let head = [];
  /** @type {string[][]} */
  const rows = [];
  if (heading >= 0) {
    head = cells(lines[heading]);
    if (count <= blocks_read) {
      for (let k = heading + 1; k < lines.length && lines[k].trim() !== ''; ++k) rows.push(cells(lines[k]));
    }
  }
  /** @type {chart_row[]} */
  const chart_rows = [];
  for (const m of text.matchAll(/^ *(-?\d+) \|[* ]*\| +(\d+) +(\S+) +(\d+) *$/gm)) {
    chart_rows.push({score: Number(m[1]), n: Number(m[2]), deviation: m[3], accumulated: Number(m[4])});
  }
  return {statistics, blocks: {title, count, head, rows}, chart_rows};
}

/**
 * The figures of a run whose table file is written.
 * @param {run_record} record
 * @param {string} data_file_name the name to show when the run told none
 * @returns {run_figures | null} null when the run wrote no table file
 */
export function run_figures(record, data_file_name) {
  const name = table_file_name(record);
  const file = record.files.get(name);
  if (!name || !file) return null;
  const text = new TextDecoder().decode(bytes_between(file, 0, table_file_read));
  return {table_file_name: name, data_file_name: record.rejected?.name ?? data_file_name,
          ...read_table_file(text), rejected: record.rejected};
}
