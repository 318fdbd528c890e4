// The score column of a data file saved from a spreadsheet. The program reads the first
// number of each line; a sheet whose first column is a student number, a name or a
// header gives figures of the wrong thing without a word. The page reads the file as a
// table (its encoding and line ends as a spreadsheet writes them), asks which column
// holds the scores when the first one does not, and hands the program a file of that
// column alone. Whether a cell is a score is always the program's own judgement (`judge`,
// the reader's rules in the worker, by the names of what a cell reads as); this module
// only splits the table and weighs those judgements.
import {decode_data_file} from './files.js';

/** @typedef {import('scoredist:run_values').cell_reading_name} cell_reading_name */

/**
 * What the program makes of each cell: what it reads as, and the score where it is one.
 * @typedef {object} judged_cells
 * @property {cell_reading_name[]} readings
 * @property {ArrayLike<number>} values
 */

/** @typedef {(cells: Uint8Array[]) => Promise<judged_cells>} cell_judge */

/**
 * @typedef {object} table_cell
 * @property {string} text
 * @property {boolean} quoted
 */

/**
 * One row: its cells, the line it starts on (from 1, every line end counted) and its text
 * as written.
 * @typedef {object} table_row
 * @property {table_cell[]} cells
 * @property {number} line
 * @property {string} text
 */

// Header words that name a score column, the surest first; a header that is one of
// them, or else holds one, proposes its column.
const score_headers = ['得点', '点数', '合計', '総合', '合計点', '総合点', '総点', '素点', '評点', '成績', '点', '計',
                       'score', 'scores', 'total', 'points', 'point', 'marks', 'mark'];
const score_header_parts = ['得点', '点数', '合計', '総合', 'score', 'total'];

// What stands in a score cell for a student who was absent.
const absent_words = ['欠席', '欠', '休', '病欠', '公欠', '未受験', '未', 'na', 'n/a', '-', '―', '×', '*'];

// The rows judged to find the score column; the whole file is prepared all the same.
export const rows_judged = 2000;

/**
 * The rows of a CSV text: fields split at `delimiter`, a quoted field's quotes removed (a
 * doubled quote inside is one), rows ended by CR LF, LF or a lone CR outside quotes;
 * `lone_cr` tells whether a lone CR ended any row.
 * @param {string} text
 * @param {string} delimiter
 * @returns {{rows: table_row[], lone_cr: boolean}}
 */
export function split_rows(text, delimiter) {
  /** @type {table_row[]} */
  const rows = [];
  let lone_cr = false;
  let line = 1;
  let i = 0;
  const n = text.length;
  while (i < n) {
    const start = i;
    const first_line = line;
    /** @type {table_cell[]} */
    const cells = [];
    let cell = '';
    let quoted = false;
    let in_quotes = false;
    let ended = false;
    while (i < n && !ended) {
      const c = text[i];
      if (in_quotes) {
        if (c === '"' && text[i + 1] === '"') {
          cell += '"';
          i += 2;
          continue;
        }
        if (c === '"') {
          in_quotes = false;
        } else {
          if (c === '\n' || (c === '\r' && text[i + 1] !== '\n')) line += 1;
          cell += c;
        }
        i += 1;
      } else if (c === '"' && cell.trim() === '') {
        in_quotes = true;
        quoted = true;
        cell = '';
        i += 1;
      } else if (c === delimiter) {
        cells.push({text: cell, quoted});
        cell = '';
        quoted = false;
        i += 1;
      } else if (c === '\r' || c === '\n') {
        const end = i;
        if (c === '\r' && text[i + 1] === '\n') {
          i += 2;
        } else {
          if (c === '\r') lone_cr = true;
          i += 1;
        }
        line += 1;
        ended = true;
        cells.push({text: cell, quoted});
        rows.push({cells, line: first_line, text: text.slice(start, end)});
      } else {
        cell += c;
        i += 1;
      }
    }
    if (!ended) {
      cells.push({text: cell, quoted});
      rows.push({cells, line: first_line, text: text.slice(start)});
    }
  }
  return {rows, lone_cr};
}

/**
 * A comma separates the fields, or a TAB in a file whose first line has TABs and no
 * comma (Excel's "Text (Tab delimited)").
 * @param {string} text
 */
export function pick_delimiter(text) {
  const first = text.split(/\r\n|\n|\r/, 1)[0] ?? '';
  return !first.includes(',') && first.includes('\t') ? '\t' : ',';
}

/** @param {string} text */
const is_blank = (text) => text.trim() === '';
/** @param {table_row} row */
const blank_row = (row) => row.cells.every((cell) => is_blank(cell.text));
const utf8 = new TextEncoder();

/**
 * How surely a header names a score column: the lower the surer, -1 for not at all.
 * @param {string} text
 */
export function header_match(text) {
  const word = text.normalize('NFKC').trim().toLowerCase();
  if (word === '') return -1;
  const whole = score_headers.indexOf(word);
  if (whole >= 0) return whole;
  const part = score_header_parts.findIndex((p) => word.includes(p));
  return part >= 0 ? score_headers.length + part : -1;
}

/**
 * A column's look below the header.
 * @typedef {object} column_look
 * @property {number} filled cells that are not blank
 * @property {number} scores cells the program reads as a score
 * @property {number} distinct different scores
 * @property {boolean} in_order the scores are 1, 2, 3, ... (three at least)
 * @property {boolean} mostly_scores at least half the cells are scores
 */

/**
 * What the page makes of a data file as a table.
 * @typedef {object} data_file_study
 * @property {string} text
 * @property {'utf-8' | 'shift_jis'} encoding
 * @property {boolean} bom
 * @property {string} delimiter
 * @property {table_row[]} rows
 * @property {boolean} lone_cr
 * @property {number} columns the most cells of a row
 * @property {boolean} header whether the first row is a header
 * @property {string[]} heads each column's header ('' without one)
 * @property {column_look[]} looks
 * @property {boolean} ask whether the teacher is asked for the column
 * @property {'' | 'header' | 'in_order' | 'not_scores'} reason why the page asks
 * @property {number} proposed the column proposed (from 0)
 */

/**
 * Reads the file as a table and works out whether the program's reading of it would be
 * the teacher's scores. `judge` gives the program's judgement of each cell.
 * @param {Uint8Array} bytes
 * @param {cell_judge} judge
 * @returns {Promise<data_file_study>}
 */
export async function study_data_file(bytes, judge) {
  const {text, encoding, bom} = decode_data_file(bytes);
  const delimiter = pick_delimiter(text);
  const {rows, lone_cr} = split_rows(text, delimiter);
  const columns = rows.reduce((most, row) => Math.max(most, row.cells.length), 0);
  const sample = rows.slice(0, rows_judged);
  // The program's judgement of every cell in the sample, row by row.
  const flat = sample.flatMap((row) => row.cells.map((cell) => utf8.encode(cell.text)));
  const judged = flat.length ? await judge(flat) : {readings: [], values: []};
  let at = 0;
  const kinds = sample.map((row) => row.cells.map(() => {
    const kind = {reading: judged.readings[at], value: judged.values[at]};
    at += 1;
    return kind;
  }));
  /** @param {number} r @param {number} c */
  const kind_of = (r, c) => kinds[r]?.[c] ?? {reading: /** @type {cell_reading_name} */ ('blank'), value: 0};
  /** @param {boolean} header */
  const body_from = (header) => (header ? 1 : 0);
  /** @param {number} c @param {boolean} header @returns {column_look} */
  const column_look = (c, header) => {
    let filled = 0;
    let scores = 0;
    let in_order = true;
    const distinct = new Set();
    for (let r = body_from(header); r < sample.length; ++r) {
      if (blank_row(sample[r])) continue;
      const cell = sample[r].cells[c];
      if (!cell || is_blank(cell.text)) continue;
      filled += 1;
      const kind = kind_of(r, c);
      if (kind.reading === 'score') {
        scores += 1;
        distinct.add(kind.value);
        if (kind.value !== filled) in_order = false;
      } else {
        in_order = false;
      }
    }
    return {filled, scores, distinct: distinct.size, in_order: in_order && filled >= 3,
            mostly_scores: filled > 0 && scores * 2 >= filled};
  };
  // A header line: a word that names a score column; or, in a row of several cells and
  // no score, a word above a column of scores that is not what a teacher writes for an
  // absent student (the first student may be absent).
  let header = false;
  if (rows.length >= 2) {
    const first = sample[0].cells;
    /** @param {table_cell} cell @param {number} c */
    const word_above_scores = (cell, c) => kind_of(0, c).reading === 'rejected' &&
      !absent_words.includes(cell.text.normalize('NFKC').trim().toLowerCase()) && column_look(c, true).mostly_scores;
    header = first.some((cell, c) => header_match(cell.text) >= 0 && column_look(c, true).mostly_scores) ||
             (first.length > 1 && first.every((_, c) => kind_of(0, c).reading !== 'score') &&
              first.some(word_above_scores));
  }
  const looks = Array.from({length: columns}, (_, c) => column_look(c, header));
  const heads = Array.from({length: columns}, (_, c) => (header ? (sample[0].cells[c]?.text ?? '').trim() : ''));
  // The first column is not the scores: a header line; or, beside other columns, the
  // numbers 1, 2, 3, ... in order, or mostly cells the reader takes for no score.
  const first = looks[0] ?? {filled: 0, scores: 0, distinct: 0, in_order: false, mostly_scores: false};
  const some_scores = looks.some((look) => look.scores > 0);
  const ask = some_scores && (header || (columns > 1 && (first.in_order || !first.mostly_scores)));
  const reason = !ask ? '' : header ? 'header' : first.in_order ? 'in_order' : 'not_scores';
  // The proposal: by the header, else the column of scores with the most different
  // values (a class number repeats, the scores spread), the rightmost of equals.
  let proposed = -1;
  if (header) {
    let best = Infinity;
    heads.forEach((head, c) => {
      const rank = header_match(head);
      if (rank >= 0 && rank < best && looks[c].mostly_scores) {
        best = rank;
        proposed = c;
      }
    });
  }
  if (proposed < 0) {
    let best = -1;
    looks.forEach((look, c) => {
      if (!look.mostly_scores || look.in_order) return;
      if (look.distinct >= best) {
        best = look.distinct;
        proposed = c;
      }
    });
  }
  if (proposed < 0) proposed = 0;
  return {text, encoding, bom, delimiter, rows, lone_cr, columns, header, heads, looks, ask, reason, proposed};
}

/**
 * The file of one column, as the program is to read it.
 * @typedef {object} prepared_column
 * @property {Uint8Array} bytes
 * @property {table_row[]} lines the row of the teacher's file each line was made from
 * @property {string[]} changes what the page changed, in words for the teacher
 * @property {boolean} changed false: the file as it came is what the program would read anyway
 */

/**
 * The file of column `c` alone, as the program is to read it: one line (LF) per row, the
 * header dropped, a blank cell in a row that holds anything written as 欠席, a blank row
 * left blank, quotes removed.
 * @param {data_file_study} study
 * @param {number} c
 * @returns {prepared_column}
 */
export function prepare_column(study, c) {
  const {rows, header, columns, bom, lone_cr} = study;
  /** @type {string[]} */
  const out = [];
  /** @type {table_row[]} */
  const lines = [];
  let blanks = 0;
  let quoted = 0;
  let broken = 0;
  rows.forEach((row, r) => {
    if (header && r === 0) return;
    lines.push(row);
    if (blank_row(row)) {
      out.push('');
      return;
    }
    const cell = row.cells[c];
    if (!cell || is_blank(cell.text)) {
      blanks += 1;
      out.push('欠席');
      return;
    }
    if (cell.quoted) quoted += 1;
    if (/[\r\n]/.test(cell.text)) broken += 1;
    out.push(cell.text.replace(/\r\n|\r|\n/g, ' '));
  });
  const changes = [];
  if (header) changes.push('見出しの行を除きました');
  if (blanks) changes.push(`空欄 ${blanks} 個を「欠席」にしました`);
  if (quoted) changes.push('引用符を外しました');
  if (broken) changes.push('セルの中の改行を空白にしました');
  if (bom) changes.push('先頭の BOM を除きました');
  if (lone_cr) changes.push('CR だけの行の区切りを改行にしました');
  // The first column as it stands reads the same: only what the program would read
  // otherwise makes the page change the file. A blank cell counts only beside others.
  const changed = c !== 0 || header || quoted > 0 || broken > 0 || bom || lone_cr || (blanks > 0 && columns > 1);
  if (!changed) changes.length = 0;
  const text = out.length ? out.join('\n') + '\n' : '';
  return {bytes: utf8.encode(text), lines, changes, changed};
}

/**
 * The column as the teacher sees it named: its number, its letter and its header.
 * @param {data_file_study} study
 * @param {number} c
 */
export function column_name(study, c) {
  let letters = '';
  for (let k = c + 1; k > 0; k = Math.floor((k - 1) / 26)) letters = String.fromCharCode(65 + ((k - 1) % 26)) + letters;
  const head = study.heads[c];
  return head ? `${c + 1} 列目（${letters} 列「${head}」）` : `${c + 1} 列目（${letters} 列）`;
}
