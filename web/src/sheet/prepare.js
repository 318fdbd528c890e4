// A chosen file from its bytes to the file the run reads: what kind of file it is, its
// text or its sheet, the study of its first rows, the column chosen (by the teacher, a
// script, or the proposal) and the column file made from it, with every message the page
// shows about it. window.scoredist.prepare answers with this, as the page shows it.
import {kind_of, zip_kind} from './kind.js';
import {decode_file, make_pauser} from './text.js';
import {pick_delimiter, row_reader} from './rows.js';
import {read_ods, read_xlsx, zip_names} from './workbook.js';
import {study_table} from './study.js';
import {make_column_file} from './column_file.js';
import {say} from './messages.js';

/** @typedef {import('./study.js').cell_judge} cell_judge */
/** @typedef {import('./study.js').table_study} table_study */
/** @typedef {import('./study.js').table_row} table_row */
/** @typedef {import('./workbook.js').unzipper} unzipper */
/** @typedef {import('./workbook.js').inflater} inflater */
/** @typedef {import('./workbook.js').workbook_sheet} workbook_sheet */
/** @typedef {import('./column_file.js').table_source} table_source */
/** @typedef {import('./column_file.js').column_file} column_file */

/**
 * What the sheet logic is handed: the program's judgement of cells, fflate's unzip and
 * streaming inflate, and the pause that gives the page its turn in long loops.
 * @typedef {object} sheet_tools
 * @property {cell_judge} judge
 * @property {unzipper} unzip
 * @property {inflater} inflater
 * @property {() => Promise<void> | null} [pause]
 */

/**
 * A file opened as a table, or refused.
 * @typedef {object} opened_file
 * @property {string} name
 * @property {Uint8Array} bytes
 * @property {'csv' | 'tsv' | 'xlsx' | 'ods' | 'refused'} kind
 * @property {string} refused the name of the message that refuses it, '' for a table
 * @property {string} encoding
 * @property {boolean} bom
 * @property {number} bad_bytes
 * @property {workbook_sheet[]} sheets a spreadsheet's sheets, none for a text
 * @property {number} sheet the sheet read
 * @property {table_source | null} source
 * @property {table_row[]} rows the first rows, studied
 * @property {boolean} complete whether those are all the rows
 */

// The rows studied and judged to find the table and its score column.
export const rows_studied = 2000;

/**
 * Which sheet: by its name or its index where the teacher or a script picked one, else
 * the first that is not hidden.
 * @param {workbook_sheet[]} sheets
 * @param {string | number | undefined} wanted
 */
export function choose_sheet(sheets, wanted) {
  if (typeof wanted === 'number' && wanted >= 0 && wanted < sheets.length) return wanted;
  if (typeof wanted === 'string') {
    const named = sheets.findIndex((s) => s.name === wanted);
    if (named >= 0) return named;
  }
  const shown = sheets.findIndex((s) => !s.hidden);
  return shown >= 0 ? shown : 0;
}

/**
 * Opens a chosen file as a table: a text (CSV, TAB-separated, UTF-16) or a sheet of a
 * spreadsheet file; anything else is refused with its message.
 * @param {string} name
 * @param {Uint8Array} bytes
 * @param {sheet_tools} tools
 * @param {{sheet?: string | number}} [options]
 * @returns {Promise<opened_file>}
 */
export async function open_file(name, bytes, tools, options = {}) {
  const pause = tools.pause ?? make_pauser();
  /** @type {opened_file} */
  const opened = {name, bytes, kind: 'refused', refused: '', encoding: '', bom: false, bad_bytes: 0, sheets: [], sheet: 0,
                  source: null, rows: [], complete: true};
  /** @param {string} why */
  const refuse = (why) => Object.assign(opened, {refused: why});
  const kind = kind_of(bytes.subarray(0, 8192));
  if (kind === 'xls' || kind === 'pdf' || kind === 'image' || kind === 'binary') return refuse(`refused_${kind}`);
  if (kind === 'zip') {
    let listed;
    try {
      listed = zip_names(bytes, tools.unzip);
    } catch {
      return refuse('refused_zip');
    }
    const sheet_kind = zip_kind(listed.names, listed.mimetype);
    if (sheet_kind === 'numbers') return refuse('refused_numbers');
    if (sheet_kind === 'other') return refuse(name.toLowerCase().endsWith('.numbers') ? 'refused_numbers' : 'refused_zip');
    try {
      const read = await (sheet_kind === 'xlsx' ? read_xlsx : read_ods)(bytes, tools,
                                                                        (sheets) => choose_sheet(sheets, options.sheet), pause);
      Object.assign(opened, {kind: sheet_kind, sheets: read.sheets, sheet: read.sheet, source: {type: 'sheet', rows: read.rows},
                             rows: read.rows.slice(0, rows_studied), complete: read.rows.length <= rows_studied});
      return opened;
    } catch (error) {
      return refuse(/** @type {any} */ (error)?.why ?? 'refused_broken_sheet');
    }
  }
  const decoded = await decode_file(bytes, kind, pause);
  const delimiter = pick_delimiter(decoded.text);
  const reader = row_reader(decoded.text, delimiter);
  /** @type {table_row[]} */
  const rows = [];
  for (let row = reader.next(); row; row = rows.length < rows_studied ? reader.next() : null) {
    rows.push({cells: row.cells, line: row.line});
  }
  Object.assign(opened, {kind: delimiter === '\t' ? 'tsv' : 'csv', encoding: decoded.encoding, bom: decoded.bom,
                         bad_bytes: decoded.bad_bytes, source: {type: 'text', text: decoded.text, delimiter}, rows,
                         complete: reader.next() === null});
  return opened;
}

/**
 * A name for a download or a file of the run's folder, from the teacher's file name and a
 * column's head: `2年1組.xlsx` and `数学` give `2年1組_数学`; what a file name may not hold
 * is left out.
 * @param {string} file_name
 * @param {string} head
 */
export function column_stem(file_name, head) {
  const base = file_name.split('/').pop() ?? file_name;
  const dot = base.lastIndexOf('.');
  const stem = dot > 0 ? base.slice(0, dot) : base;
  const part = name_part(head);
  return part ? `${stem}_${part}` : stem;
}

/**
 * A text as a part of a file's name: what a name may not hold (and blanks and dots)
 * made `_`, up to 40 characters.
 * @param {string} text
 */
export const name_part = (text) => text.normalize('NFKC').replace(/[\\/:*?"<>|\s.]+/g, '_').replace(/^_+|_+$/g, '').slice(0, 40);

/**
 * @typedef {object} prepared
 * @property {opened_file} opened
 * @property {table_study} study
 * @property {number} column
 * @property {string} head
 * @property {column_file} file
 * @property {{name: string, bytes: Uint8Array}} column_file what the run reads: the column file, or the file as it came
 * @property {boolean} changed whether the run reads a file the page made
 * @property {string[]} notes what the page changed, in the teacher's words
 */

/**
 * The column file of column `c` of an opened, studied file, and the notes that say what
 * the page did.
 * @param {opened_file} opened
 * @param {table_study} study
 * @param {number} c
 * @param {() => Promise<void> | null} [pause]
 * @returns {Promise<prepared>}
 */
export async function prepare_column(opened, study, c, pause = make_pauser()) {
  const source = /** @type {table_source} */ (opened.source);
  const file = await make_column_file(source, study, opened.rows.length, c, pause);
  const head = study.heads[c] ?? '';
  const as_it_came = file.same && opened.kind !== 'xlsx' && opened.kind !== 'ods' && !opened.bom &&
    opened.encoding !== 'utf-16le' && opened.encoding !== 'utf-16be' && opened.bad_bytes === 0;
  // Named after the column's head, or its letter where it has none: two columns of one
  // file never give the same names.
  const name = as_it_came ? opened.name : `${column_stem(opened.name, head || `${column_letters(c)}列`)}.csv`;
  /** @type {string[]} */
  const notes = [];
  if (!as_it_came) {
    if (opened.sheets.length) notes.push(say('note_sheet', {sheet: opened.sheets[opened.sheet].name}));
    if (opened.sheets.length > 1) notes.push(say('note_several_sheets', {count: opened.sheets.length}));
    if (opened.encoding.startsWith('utf-16')) notes.push(say('note_utf16'));
    if (opened.bad_bytes) notes.push(say('note_bad_bytes', {count: opened.bad_bytes}));
    const left = file.left_out.filter((entry) => entry.why.why !== 'why_blank').length;
    if (file.left_out_count && left) notes.push(say('note_rows_left_out', {count: file.left_out_count}));
    if (file.blanks) notes.push(say('note_blanks', {count: file.blanks}));
    if (file.rewritten) notes.push(say('note_rewritten', {count: file.rewritten}));
    if (file.quoted) notes.push(say('note_quotes'));
    if (file.unclosed) notes.push(say('note_unclosed', {count: file.unclosed}));
    if (file.broken) notes.push(say('note_line_ends_in_cells'));
    if (opened.bom && opened.encoding === 'utf-8') notes.push(say('note_bom'));
    if (file.lone_cr) notes.push(say('note_lone_cr'));
  }
  return {opened, study, column: c, head, file, column_file: {name, bytes: as_it_came ? opened.bytes : file.bytes},
          changed: !as_it_came, notes};
}

/**
 * A column's letters as a spreadsheet shows them: 0 gives A, 26 gives AA.
 * @param {number} c
 */
export function column_letters(c) {
  let letters = '';
  for (let k = c + 1; k > 0; k = Math.floor((k - 1) / 26)) letters = String.fromCharCode(65 + ((k - 1) % 26)) + letters;
  return letters;
}

/**
 * The column asked for by its head or its index (from 0), else the proposal.
 * @param {table_study} study
 * @param {string | number | undefined} wanted
 */
export function choose_column(study, wanted) {
  if (typeof wanted === 'number' && Number.isInteger(wanted) && wanted >= 0 && wanted < Math.max(study.columns, 1)) return wanted;
  if (typeof wanted === 'string') {
    const by_head = study.heads.findIndex((head) => head === wanted.trim());
    if (by_head >= 0) return by_head;
  }
  return study.proposed;
}

// A run reads this many scores at most; past them it stops.
export const most_scores = 9999;

/**
 * How many lines of the file the run is to read the program reads as scores, counted
 * until there are more than a run keeps; the lines are judged in batches by the program.
 * @param {Uint8Array} bytes
 * @param {cell_judge} judge
 * @param {() => Promise<void> | null} [pause]
 */
export async function count_scores(bytes, judge, pause = make_pauser()) {
  let scores = 0;
  let at = 0;
  while (at < bytes.length && scores <= most_scores) {
    /** @type {Uint8Array[]} */
    const batch = [];
    while (at < bytes.length && batch.length < 4096) {
      let end = bytes.indexOf(10, at);
      if (end < 0) end = bytes.length;
      const stop = end > at && bytes[end - 1] === 13 ? end - 1 : end;
      batch.push(bytes.slice(at, stop));
      at = end + 1;
    }
    const judged = await judge(batch);
    for (const reading of judged.readings) if (reading === 'score' || reading === 'empty') scores += 1;
    await pause();
  }
  return scores;
}

/**
 * What stops the page from starting a run on the prepared file: the name of the message,
 * or '' when the run may start.
 * @param {prepared} ready
 * @param {cell_judge} judge
 * @param {() => Promise<void> | null} [pause]
 */
export async function run_blocker(ready, judge, pause = make_pauser()) {
  const {bytes} = ready.column_file;
  if (ready.opened.bytes.length === 0) return {why: 'empty_file', scores: 0};
  const scores = await count_scores(bytes, judge, pause);
  if (scores === 0) return {why: 'no_scores', scores};
  if (scores > most_scores) return {why: 'too_many', scores};
  return {why: '', scores};
}

/**
 * What the page does with a file, as window.scoredist.prepare tells it: the kind of file,
 * the sheet read, the header's row, the column read, the rows left out and why, the cells
 * the page rewrote, the column file the run then reads, and every message the page shows.
 * @typedef {object} prepare_result
 * @property {opened_file['kind']} kind
 * @property {{index: number, name: string, names: string[]} | null} sheet
 * @property {number | null} header_row the header's row number in the teacher's file
 * @property {string} test_name
 * @property {{index: number, head: string} | null} column null when nothing can be read
 * @property {{index: number, head: string, role: string}[]} columns every column, with what it holds
 * @property {number[]} score_columns
 * @property {boolean} ask whether the page asks the teacher for the column
 * @property {{row: number, why: string}[]} rows_left_out
 * @property {number} cells_changed
 * @property {{name: string, bytes: Uint8Array} | null} column_file null when no run may start
 * @property {string[]} messages
 * @property {string} refused the message that refuses the file or stops the run before it starts, '' for none
 */

/**
 * Everything the page does with a file before its run, without the page: the file
 * opened, studied, its column chosen (`column` by head or index, else the proposal) and
 * its column file made and checked.
 * @param {string} name
 * @param {Uint8Array} bytes
 * @param {{column?: string | number, sheet?: string | number}} options
 * @param {sheet_tools} tools
 */
export async function prepare_file(name, bytes, options, tools) {
  const pause = tools.pause ?? make_pauser();
  const opened = await open_file(name, bytes, tools, options);
  /** @type {prepare_result} */
  const result = {kind: opened.kind, sheet: null, header_row: null, test_name: '', column: null, columns: [], score_columns: [],
                  ask: false, rows_left_out: [], cells_changed: 0, column_file: null, messages: [], refused: ''};
  if (opened.sheets.length) {
    result.sheet = {index: opened.sheet, name: opened.sheets[opened.sheet].name, names: opened.sheets.map((s) => s.name)};
  }
  if (opened.refused) {
    result.refused = say(/** @type {any} */ (opened.refused));
    result.messages.push(result.refused);
    return {opened, study: null, ready: null, result};
  }
  const study = await study_table(opened.rows, tools.judge, opened.complete);
  const c = choose_column(study, options.column);
  const ready = await prepare_column(opened, study, c, pause);
  const blocker = await run_blocker(ready, tools.judge, pause);
  Object.assign(result, {
    header_row: study.header_row >= 0 ? opened.rows[study.header_row].line : null,
    test_name: study.test_name,
    column: {index: c, head: ready.head},
    columns: study.roles.map((role, index) => ({index, head: study.heads[index] ?? '', role})),
    score_columns: study.score_columns,
    ask: study.ask,
    rows_left_out: ready.file.left_out.map(({row, why}) => ({row, why: say(why.why, why)})),
    cells_changed: ready.file.rewritten,
    column_file: blocker.why ? null : ready.column_file,
    messages: [...ready.notes],
  });
  if (blocker.why) {
    result.refused = say(/** @type {any} */ (blocker.why), {count: blocker.scores});
    result.messages.push(result.refused);
  }
  return {opened, study, ready, result};
}
