// The column chooser: the first students' rows of the data file as a table whose columns
// are picked by their heads (or any of their cells), the proposed one marked and confirmed
// with its own button, the sheet picked where the file has several; and the note that says
// which column was read, what the page changed and which rows it left out.
import {say} from './sheet/messages.js';
import {column_letters} from './sheet/prepare.js';

/** @typedef {import('./sheet/study.js').table_study} table_study */
/** @typedef {import('./sheet/study.js').table_row} table_row */
/** @typedef {import('./sheet/workbook.js').workbook_sheet} workbook_sheet */
/** @typedef {import('./sheet/prepare.js').prepared} prepared */

/**
 * The chooser's parts in the page.
 * @typedef {object} chooser_parts
 * @property {HTMLElement} box
 * @property {HTMLElement} question
 * @property {HTMLTableElement} table
 * @property {HTMLButtonElement} confirm
 * @property {HTMLSelectElement} sheet the sheet's choice
 */

/**
 * What the chooser shows: the file's name, its study, the rows studied and its sheets.
 * @typedef {object} chooser_view
 * @property {string} file_name
 * @property {table_study} study
 * @property {table_row[]} rows
 * @property {workbook_sheet[]} sheets
 * @property {number} sheet
 */

const rows_previewed = 8;

/**
 * The column as the teacher sees it named: its number, its letter and its header.
 * @param {string[]} heads
 * @param {number} c
 */
export function column_name(heads, c) {
  const letters = column_letters(c);
  const head = heads[c];
  return head ? `${c + 1} 列目（${letters} 列「${head}」）` : `${c + 1} 列目（${letters} 列）`;
}

/**
 * Marks the column in use (or proposed, before the teacher has said).
 * @param {chooser_parts} parts
 * @param {number} c
 * @param {boolean} [proposal]
 */
export function mark_column(parts, c, proposal = false) {
  for (const cell of /** @type {NodeListOf<HTMLElement>} */ (parts.box.querySelectorAll('[data-column]'))) {
    const here = cell.dataset.column === String(c);
    cell.classList.toggle('chosen', here);
    if (cell.tagName === 'BUTTON') cell.setAttribute('aria-pressed', String(here));
  }
  parts.box.dataset.column = String(c);
  parts.box.dataset.confirmed = String(!proposal);
}

/**
 * Why the page asks, in the teacher's words.
 * @param {table_study} study
 */
function why_asked(study) {
  switch (study.reason) {
    case 'several': return say('ask_several', {heads: study.score_columns.map((c) => study.heads[c] || column_name([], c)).join('、')});
    case 'header': return say('ask_header');
    case 'in_order': return say('ask_in_order');
    case 'not_scores': return say('ask_not_scores');
    default: return '';
  }
}

/**
 * Shows the chooser for `view`, its proposal marked, and gives the confirming button the
 * focus.
 * @param {chooser_parts} parts
 * @param {chooser_view} view
 */
export function show_columns(parts, view) {
  const {study} = view;
  const proposed = study.proposed;
  const head = document.createElement('tr');
  for (let c = 0; c < study.columns; ++c) {
    const th = document.createElement('th');
    const pick = document.createElement('button');
    pick.type = 'button';
    pick.className = 'column-pick';
    pick.dataset.column = String(c);
    pick.dataset.role = study.roles[c];
    pick.textContent = column_name(study.heads, c);
    th.append(pick);
    head.append(th);
  }
  const students = view.rows.filter((_, r) => r >= study.body && !study.left_out.has(r)).slice(0, rows_previewed);
  const body = students.map((row) => {
    const tr = document.createElement('tr');
    for (let c = 0; c < study.columns; ++c) {
      const td = document.createElement('td');
      td.dataset.column = String(c);
      td.textContent = row.cells[c] ?? '';
      tr.append(td);
    }
    return tr;
  });
  const {table} = parts;
  table.replaceChildren(document.createElement('thead'), document.createElement('tbody'));
  /** @type {HTMLTableSectionElement} */ (table.tHead).append(head);
  table.tBodies[0].append(...body);
  table.dataset.proposed = String(proposed);
  parts.sheet.replaceChildren(...view.sheets.map((sheet, i) => Object.assign(document.createElement('option'), {
    value: String(i), textContent: sheet.name, selected: i === view.sheet})));
  /** @type {HTMLElement} */ (parts.sheet.closest('.sheet-choice')).hidden = view.sheets.length < 2;
  const why = why_asked(study);
  const test = study.test_name ? `（${study.test_name}）` : '';
  parts.question.textContent = `${view.file_name}${test}：${why ? `${why}。` : ''}${column_name(study.heads, proposed)}を得点として読みます。` +
    'よければ「この列で読む」を、ほかの列ならその列の見出しを押してください。';
  parts.confirm.textContent = `この列で読む（${column_name(study.heads, proposed)}）`;
  parts.confirm.hidden = false;
  parts.box.hidden = false;
  mark_column(parts, proposed, true);
  parts.confirm.focus({preventScroll: true});
  parts.box.scrollIntoView({block: 'nearest'});
}

/**
 * Once a column is in use: the chooser says which, and asks no more.
 * @param {chooser_parts} parts
 * @param {table_study} study
 * @param {number} c
 */
export function column_in_use(parts, study, c) {
  mark_column(parts, c);
  if (parts.box.hidden) return;
  parts.question.textContent = `得点の列は${column_name(study.heads, c)}です。` +
    'ほかの列で実行するときは、その列の見出しを押してください。';
  parts.confirm.hidden = true;
}

/**
 * The note of which column was read and what the page changed; '' when the file is read
 * as it came.
 * @param {string} file_name
 * @param {prepared} ready
 */
export function column_note_text(file_name, ready) {
  if (!ready.changed) return '';
  return say('note_column', {file: file_name, column: column_name(ready.study.heads, ready.column)}) + ready.notes.join('');
}

/**
 * The rows of the teacher's file that the page left out, with their row numbers and why.
 * @param {HTMLElement} box
 * @param {prepared | null} ready
 */
export function show_left_out(box, ready) {
  const shown = ready && ready.changed ? ready.file.left_out.filter((entry) => entry.why.why !== 'why_blank') : [];
  box.hidden = shown.length === 0;
  if (!ready || box.hidden) return;
  const rows = ready.file.left_out.map(({row, why}) => {
    const tr = document.createElement('tr');
    tr.append(Object.assign(document.createElement('td'), {className: 'line', textContent: String(row)}),
              Object.assign(document.createElement('td'), {textContent: say(why.why, why)}));
    return tr;
  });
  /** @type {HTMLElement} */ (box.querySelector('tbody')).replaceChildren(...rows);
  /** @type {HTMLElement} */ (box.querySelector('summary')).textContent =
    `除いた行（${ready.file.left_out_count} 行）`;
  box.dataset.count = String(ready.file.left_out_count);
}
