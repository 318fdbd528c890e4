// The file of one column that the program reads: one line (LF) for each student's row of
// the teacher's table, in order. The rows that are no students (title, header, summary
// rows, notes, empty rows) are left out and listed; a blank cell is 欠席 (absent, as the
// console reads that word); a score typed in full-width digits or with 点 is written in the
// program's digits and counted; every other cell stays as it is, for the program to judge.
// The whole table is walked once, a row at a time, the page given its turn between pieces.
import {absent_words, looks_like_date, score_text, summary_word, word_of} from './study.js';
import {make_pauser} from './text.js';
import {row_reader} from './rows.js';

/** @typedef {import('./study.js').table_study} table_study */
/** @typedef {import('./study.js').left_out} left_out */
/** @typedef {import('./workbook.js').sheet_row} sheet_row */

/**
 * Where the table's rows come from: a text read a row at a time, or a sheet's rows.
 * @typedef {{type: 'text', text: string, delimiter: string} | {type: 'sheet', rows: sheet_row[]}} table_source
 */

/**
 * @typedef {object} column_file
 * @property {Uint8Array} bytes
 * @property {number} lines how many lines it has
 * @property {Uint32Array} source_lines for each of its lines, the row number of the teacher's table
 * @property {Uint32Array} source_at for each, where the row starts in the text (or its index among the sheet's rows)
 * @property {{row: number, why: left_out}[]} left_out the rows left out, up to `listed_most`
 * @property {number} left_out_count how many rows were left out in all
 * @property {number} blanks blank cells written as 欠席
 * @property {number} rewritten scores written in the program's digits
 * @property {number} quoted cells that were in quotes
 * @property {number} unclosed quotes never closed, each ended at its line
 * @property {number} broken cells that held a line end
 * @property {boolean} lone_cr whether a lone CR ended a row
 * @property {boolean} same whether the bytes are the file's own lines' as the program reads them anyway
 */

// So many rows left out are listed; the count has them all.
export const listed_most = 1000;
const utf8 = new TextEncoder();

/** @param {string} text */
const is_blank = (text) => text.trim() === '';

/**
 * The rows of a table source with their indices, a row at a time.
 * @param {table_source} source
 * @returns {() => {cells: string[], line: number, at: number, quoted: boolean, unclosed: boolean, broken: boolean} | null}
 */
export function rows_of(source) {
  if (source.type === 'sheet') {
    let i = 0;
    return () => {
      const row = source.rows[i];
      if (!row) return null;
      i += 1;
      return {cells: row.cells, line: row.line, at: i - 1, quoted: false, unclosed: false, broken: false};
    };
  }
  const reader = row_reader(source.text, source.delimiter);
  return () => {
    const row = reader.next();
    return row && {cells: row.cells, line: row.line, at: row.start, quoted: row.quoted, unclosed: row.unclosed,
                   broken: row.broken};
  };
}

/**
 * Why a row past the rows studied is not a student's: an empty row, a summary word in it,
 * or a note of one cell; null for a student's row.
 * @param {string[]} cells
 * @param {table_study} study
 * @returns {left_out | null}
 */
export function later_row_left_out(cells, study) {
  if (cells.every(is_blank)) return {why: 'why_blank'};
  const word = summary_word(cells);
  if (word) return {why: 'why_summary', word};
  const filled = cells.filter((cell) => !is_blank(cell));
  if (filled.length === 1 && /^[※注＊(（・■●◎]/.test(filled[0].trim()) && study.columns > 1) return {why: 'why_note'};
  return null;
}

/** A growing byte buffer for the column file. */
function byte_sink() {
  let bytes = new Uint8Array(1 << 16);
  let size = 0;
  return {
    /** @param {string} text */
    add(text) {
      const most = text.length * 3;
      if (size + most > bytes.length) {
        const bigger = new Uint8Array(Math.max(bytes.length * 2, size + most));
        bigger.set(bytes.subarray(0, size));
        bytes = bigger;
      }
      size += utf8.encodeInto(text, bytes.subarray(size)).written;
    },
    done: () => bytes.slice(0, size),
  };
}

/** A growing list of numbers. */
function number_list() {
  let list = new Uint32Array(1024);
  let size = 0;
  return {
    /** @param {number} v */
    push(v) {
      if (size === list.length) {
        const bigger = new Uint32Array(list.length * 2);
        bigger.set(list);
        list = bigger;
      }
      list[size++] = v;
    },
    done: () => list.slice(0, size),
  };
}

/**
 * The file of column `c` of the table, its rows studied in `study` (the first of them
 * `studied` rows of the source).
 * @param {table_source} source
 * @param {table_study} study
 * @param {number} studied
 * @param {number} c
 * @param {() => Promise<void> | null} [pause]
 * @returns {Promise<column_file>}
 */
export async function make_column_file(source, study, studied, c, pause = make_pauser()) {
  const next = rows_of(source);
  const sink = byte_sink();
  const source_lines = number_list();
  const source_at = number_list();
  /** @type {{row: number, why: left_out}[]} */
  const left_out = [];
  let left_out_count = 0;
  let blanks = 0;
  let rewritten = 0;
  let quoted = 0;
  let unclosed = 0;
  let broken = 0;
  let lines = 0;
  // Whether each line is the row as the program would read it anyway: the first
  // column, one cell or nothing after it that changes the reading.
  let same = c === 0;
  /** @type {string[]} */
  let batch = [];
  let r = 0;
  for (let row = next(); row; row = next(), r += 1) {
    const why = r < studied ? study.left_out.get(r) ?? null : later_row_left_out(row.cells, study);
    if (why) {
      left_out_count += 1;
      if (left_out.length < listed_most) left_out.push({row: row.line, why});
      if (why.why !== 'why_blank') same = false;
      if ((r & 1023) === 1023) await pause();
      continue;
    }
    const cell = row.cells[c] ?? '';
    let text;
    if (is_blank(cell)) {
      blanks += 1;
      text = '欠席';
      if (row.cells.length > 1) same = false;
    } else {
      text = score_text(cell);
      if (text !== cell) {
        rewritten += 1;
        same = false;
      }
      if (/[\r\n]/.test(text)) {
        broken += 1;
        text = text.replace(/\r\n|\r|\n/g, ' ');
      }
    }
    if (row.quoted) quoted += 1;
    if (row.unclosed) unclosed += 1;
    if (row.quoted || row.broken || row.unclosed) same = false;
    batch.push(text);
    source_lines.push(row.line);
    source_at.push(row.at);
    lines += 1;
    if (batch.length === 4096) {
      sink.add(batch.join('\n') + '\n');
      batch = [];
      await pause();
    }
  }
  if (batch.length) sink.add(batch.join('\n') + '\n');
  const lone_cr = source.type === 'text' && /\r(?!\n)/.test(source.text.slice(0, 1 << 20));
  if (lone_cr || source.type === 'sheet') same = false;
  return {bytes: sink.done(), lines, source_lines: source_lines.done(), source_at: source_at.done(), left_out,
          left_out_count, blanks, rewritten, quoted, unclosed, broken, lone_cr, same};
}

/**
 * The row of the teacher's table that a line of the column file came from: its row
 * number, its text as written (up to `longest` characters) and its cell of the column.
 * @param {table_source} source
 * @param {column_file} file
 * @param {number} line from 1
 * @param {number} c
 */
export function source_row(source, file, line, c) {
  const row = row_cells(source, file, line);
  return row && {line: row.line, text: row.text, cell: row.cells[c] ?? ''};
}

/**
 * The cells of the row a line of the column file came from, its row number and its text
 * as written (up to 400 characters); null past the last line.
 * @param {table_source} source
 * @param {column_file} file
 * @param {number} line from 1
 * @returns {{line: number, text: string, cells: string[]} | null}
 */
export function row_cells(source, file, line) {
  const at = file.source_at[line - 1];
  const number = file.source_lines[line - 1];
  if (at === undefined) return null;
  if (source.type === 'sheet') {
    const row = source.rows[at];
    return {line: number, text: row.cells.join(','), cells: row.cells};
  }
  const {text} = source;
  let end = at;
  while (end < text.length && end - at < 400 && text.charCodeAt(end) !== 10 && text.charCodeAt(end) !== 13) end += 1;
  const row = row_reader(text.slice(at, end + 4096), source.delimiter).next();
  return {line: number, text: text.slice(at, end) + (end - at >= 400 ? '…' : ''), cells: row?.cells ?? []};
}

/**
 * Who each line of the column file is: the row, and the number, name and class from the
 * first column of each role (blank where the table has none).
 * @param {table_source} source
 * @param {column_file} file
 * @param {string[]} roles each column's role
 * @returns {import('../students.js').person[]}
 */
export function people_of(source, file, roles) {
  const [number, name, group] = ['number', 'name', 'class'].map((role) => roles.indexOf(role));
  return Array.from({length: file.lines}, (_, i) => {
    const row = /** @type {{line: number, cells: string[]}} */ (row_cells(source, file, i + 1));
    const cell = (/** @type {number} */ c) => (c < 0 ? '' : (row.cells[c] ?? '').trim());
    return {row: row.line, number: cell(number), name: cell(name), class: cell(group)};
  });
}

/**
 * Why the program counted a line under エラー/欠席, in a teacher's words: a name of
 * messages.js's rejected_ texts, from the cell of the teacher's row.
 * @param {string} cell
 */
export function rejected_reason(cell) {
  if (is_blank(cell)) return 'rejected_absent';
  if (absent_words.includes(word_of(cell))) return 'rejected_absent_word';
  if (looks_like_date(cell)) return 'rejected_date';
  if (/^[+-]?\d/.test(cell.normalize('NFKC').trim())) return 'rejected_number_and_text';
  if (/[^\s\d.+-]/.test(cell)) return 'rejected_text';
  return 'rejected_other';
}
