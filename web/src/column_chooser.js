// The column chooser: the first rows of the data file as a table whose columns are picked
// by their heads (or any of their cells), the proposed one marked and confirmed with its
// own button; and the line that says which column was read and what was changed.
import {column_name} from './table.js';

/** @typedef {import('./table.js').data_file_study} data_file_study */
/** @typedef {import('./table.js').prepared_column} prepared_column */

/**
 * The chooser's parts in the page.
 * @typedef {object} chooser_parts
 * @property {HTMLElement} box
 * @property {HTMLElement} question
 * @property {HTMLTableElement} table
 * @property {HTMLButtonElement} confirm
 */

const rows_previewed = 8;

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
 * Shows the chooser for `study` of the file `file_name`, its proposal marked, and gives
 * the confirming button the focus.
 * @param {chooser_parts} parts
 * @param {data_file_study} study
 * @param {string} file_name
 */
export function show_columns(parts, study, file_name) {
  const proposed = study.proposed;
  const head = document.createElement('tr');
  for (let c = 0; c < study.columns; ++c) {
    const th = document.createElement('th');
    const pick = document.createElement('button');
    pick.type = 'button';
    pick.className = 'column-pick';
    pick.dataset.column = String(c);
    pick.textContent = column_name(study, c);
    th.append(pick);
    head.append(th);
  }
  const first = study.header ? 1 : 0;
  const body = study.rows.slice(first, first + rows_previewed).map((row) => {
    const tr = document.createElement('tr');
    for (let c = 0; c < study.columns; ++c) {
      const td = document.createElement('td');
      td.dataset.column = String(c);
      td.textContent = row.cells[c]?.text ?? '';
      tr.append(td);
    }
    return tr;
  });
  const {table} = parts;
  table.replaceChildren(document.createElement('thead'), document.createElement('tbody'));
  /** @type {HTMLTableSectionElement} */ (table.tHead).append(head);
  table.tBodies[0].append(...body);
  table.dataset.proposed = String(proposed);
  const why = {
    '': '',
    header: '1 行目は見出しのようです',
    in_order: '1 列目は 1, 2, 3, … と並ぶ番号のようです',
    not_scores: '1 列目のほとんどは数として読めません（氏名などのようです）',
  }[study.reason];
  parts.question.textContent = `${file_name} の ${why}。${column_name(study, proposed)}を得点として読みます。` +
    'よければ「この列で読む」を、ほかの列ならその列の見出しを押してください。';
  parts.confirm.textContent = `この列で読む（${column_name(study, proposed)}）`;
  parts.confirm.hidden = false;
  parts.box.hidden = false;
  mark_column(parts, proposed, true);
  parts.confirm.focus({preventScroll: true});
  parts.box.scrollIntoView({block: 'nearest'});
}

/**
 * Once a column is in use: the chooser says which, and asks no more.
 * @param {chooser_parts} parts
 * @param {data_file_study} study
 * @param {number} c
 */
export function column_in_use(parts, study, c) {
  mark_column(parts, c);
  if (parts.box.hidden) return;
  parts.question.textContent = `得点の列は${column_name(study, c)}です。` +
    'ほかの列で実行するときは、その列の見出しを押してください。';
  parts.confirm.hidden = true;
}

/**
 * The note of which column was read and what the page changed; '' when the file is read
 * as it came.
 * @param {string} file_name
 * @param {data_file_study} study
 * @param {number} c
 * @param {prepared_column} prepared
 */
export function column_note_text(file_name, study, c, prepared) {
  if (!prepared.changed) return '';
  return `${file_name} の ${column_name(study, c)}を得点として読みます。${prepared.changes.map((change) => `${change}。`).join('')}`;
}
