// The students' own list: each student's score, deviation value and rank beside their
// number and name, to hand back. The figures are the core's: each line of the column
// file the run read is a student's row, and the core's reading says which lines it
// rejected (those store nothing: 欠席, without a rank); every other line stored the next
// score, whose deviation value the core holds and has rendered. Ranks follow the stored
// scores, equal ones sharing a rank. Pure.

/**
 * What the worker hands over of a run whose scores are read (figures.js's student_figures).
 * @typedef {object} student_figures
 * @property {number[]} rejected_lines every line of the data file the reading rejected, from 1
 * @property {number[]} scores the stored scores in the data file's order
 * @property {string[]} score_texts each rendered by the core
 * @property {string[]} deviation_texts each one's deviation value, rendered by the core
 * @property {number[]} sorted_scores the stored scores in ascending order, without NaN
 */

/**
 * A student's row of the teacher's table, as the list names them.
 * @typedef {{row: number, number: string, name: string, class: string}} person
 */

/**
 * @typedef {object} student
 * @property {number} row the row of the teacher's table
 * @property {string} number
 * @property {string} name
 * @property {string} class
 * @property {number | null} value the stored score, null for none
 * @property {string} score as rendered, or 欠席
 * @property {string} deviation '' for none
 * @property {number} rank 0 for none
 */

/**
 * How many of the ascending `sorted` are greater than `value`.
 * @param {number[]} sorted
 * @param {number} value
 */
function greater_than(sorted, value) {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (sorted[mid] <= value) low = mid + 1; else high = mid;
  }
  return sorted.length - low;
}

/**
 * The list of the students of `people` (one for each line of the column file, in order)
 * with the core's figures; null when the lines and the core's reading do not agree.
 * @param {person[]} people
 * @param {student_figures} figures
 * @param {string} absent what stands for a score not stored
 * @returns {student[] | null}
 */
export function student_list(people, figures, absent) {
  const rejected = new Set(figures.rejected_lines);
  let k = 0;
  const list = people.map((who, i) => {
    if (rejected.has(i + 1) || k >= figures.scores.length) return {...who, value: null, score: absent, deviation: '', rank: 0};
    const value = figures.scores[k];
    const shown = {score: figures.score_texts[k], deviation: figures.deviation_texts[k]};
    k += 1;
    // A NaN has no place among the sorted scores, and no rank.
    return {...who, value, ...shown, rank: Number.isNaN(value) ? 0 : 1 + greater_than(figures.sorted_scores, value)};
  });
  return k === figures.scores.length && rejected.size + k === people.length ? list : null;
}

/**
 * The list by rank, those without one last; equal ranks in the sheet's order.
 * @param {student[]} list
 */
export function by_rank(list) {
  return [...list].sort((a, b) => (a.rank || Infinity) - (b.rank || Infinity) || a.row - b.row);
}

// A cell that a spreadsheet would take as a formula (=, +, -, @, or a TAB or CR first) is
// written after an apostrophe, unless it is a plain number.
/** @param {string} text */
const safe_cell = (text) => (/^[=+\-@\t\r]/.test(text) && !/^[+-]?\d+(\.\d+)?$/.test(text) ? `'${text}` : text);
/** @param {string} text */
const csv_cell = (text) => (/[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);

/**
 * The list's rows: its heads, then a row for each student: 番号, 氏名, 得点, 偏差値, 順位,
 * and the class first where the students are of several (numbers repeat from class to
 * class).
 * @param {student[]} list
 */
export function student_rows(list) {
  const classes = new Set(list.map((s) => s.class)).size > 1;
  const row = (/** @type {string[]} */ cells, /** @type {string} */ klass) => (classes ? [klass, ...cells] : cells);
  return [row(['番号', '氏名', '得点', '偏差値', '順位'], '組'),
          ...list.map((s) => row([s.number, s.name, s.score, s.deviation, s.rank ? String(s.rank) : ''], s.class))];
}

/**
 * The list as CSV that Excel opens right: UTF-8 with its byte-order mark, CR LF, the rows
 * of student_rows.
 * @param {student[]} list
 */
export function students_csv(list) {
  const rows = student_rows(list);
  return new TextEncoder().encode(`\ufeff${rows.map((row) => row.map((cell) => csv_cell(safe_cell(cell))).join(',')).join('\r\n')}\r\n`);
}
