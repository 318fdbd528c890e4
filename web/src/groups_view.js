// What the page shows beyond one run: the year by class (a summary of every class and the
// year, their block charts side by side, every class's table file alone or all in one
// zip, and their print: the year's overview, then a page per class), the students' own
// list (shown, sorted, as CSV and printed) and two tests side by side (their summaries
// and the change, both on the same blocks, the students matched and a scatter). Each
// draws into the element it is handed, from the runs' records: every figure in them the
// core's, rendered by the core.
import {Zip, ZipPassThrough} from 'fflate';
import {whole_bytes} from './bytes.js';
import {scatter_svg, side_by_side_svg, two_series_svg} from './charts.js';
import {download_button} from './download.js';
import {blocks_drawn} from './figures.js';
import {print_pages, retitled} from './results.js';
import {say} from './sheet/messages.js';
import {by_rank, student_rows, students_csv} from './students.js';

/** @typedef {import('./run_record.js').run_record} run_record */
/** @typedef {import('./students.js').student} student */
/** @typedef {import('./figures.js').summary_figures} summary_figures */

/**
 * A run the page made beside the teacher's (a class, or the second test), or the
 * teacher's own: its label, its title, its record and its students.
 * @typedef {object} shown_run
 * @property {string} label
 * @property {string} title the test's and the subject's name (and the class)
 * @property {run_record} record
 * @property {student[] | null} students
 */

/**
 * @param {string} tag
 * @param {object} [properties]
 * @param {(Node | string)[]} [children]
 */
const element = (tag, properties = {}, children = []) => {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
};

/** @param {string[][]} rows the heads first, a row's head first */
const table_of = (rows) => element('table', {},
  rows.map((row, r) => element('tr', {}, row.map((cell, c) => element(r === 0 || c === 0 ? 'th' : 'td', {textContent: cell})))));

// A wide table in a box of its own that scrolls sideways on a narrow screen, reached by
// the keyboard to be scrolled.
/** @param {HTMLElement} table @param {string} label */
const scrolled = (table, label) => {
  const box = element('div', {className: 'table-scroll', tabIndex: 0}, [table]);
  box.setAttribute('role', 'region');
  box.setAttribute('aria-label', label);
  return box;
};

/** @param {string} svg */
const drawing = (svg) => {
  const made = element('div', {className: 'drawing'});
  made.innerHTML = svg;
  return made;
};

/**
 * A picture and its download as SVG.
 * @param {string} svg @param {string} name @param {string} kind
 */
const picture = (svg, name, kind) => element('figure', {className: `picture ${kind}`}, [drawing(svg), element('figcaption', {}, [
  download_button(`${name} をダウンロード`, name, () => new Blob([svg], {type: 'image/svg+xml'}))])]);

const summary_heads = ['受験者数', 'エラー/欠席', '平均点', '標準偏差', '最高点', '最低点', '中央値'];
/** @param {summary_figures} s */
const summary_cells = (s) => [s.examinees, s.errors, s.mean, s.sd, s.max, s.min, s.median];

// The table file of a run: the one file it wrote.
/** @param {run_record} record */
const table_file = (record) => {
  const [name = ''] = record.written;
  const file = record.files.get(name);
  return {name: name.split('/').pop() ?? name, bytes: file ? whole_bytes(file) : new Uint8Array(0)};
};

/**
 * Files in one zip, stored as they are.
 * @param {{name: string, bytes: Uint8Array}[]} files
 */
export function zip_of(files) {
  /** @type {Uint8Array[]} */
  const parts = [];
  const zip = new Zip((error, data) => {
    if (error) throw error;
    parts.push(data);
  });
  for (const {name, bytes} of files) {
    const entry = new ZipPassThrough(name);
    zip.add(entry);
    entry.push(bytes, true);
  }
  zip.end();
  return new Blob(/** @type {BlobPart[]} */ (parts), {type: 'application/zip'});
}

/**
 * The block charts of the year and its classes side by side, the classes on one count
 * axis; null when the block table is too long to draw.
 * @param {string} title
 * @param {shown_run} year
 * @param {shown_run[]} classes
 */
function year_chart(title, year, classes) {
  const panels = [year, ...classes].map((run, i) => ({label: run.label, shared: i > 0,
    blocks: run.record.figures && blocks_drawn(run.record.figures)}));
  if (panels.some((p) => !p.blocks)) return null;
  return side_by_side_svg(say('year_chart_title', {title}), /** @type {any} */ (panels));
}

/**
 * The year by class: the summary of every class and the year, their block charts side by
 * side, every class's table file and all of them in one zip, and the print button.
 * @param {HTMLElement} box
 * @param {{title: string, stem: string, year: shown_run, classes: shown_run[]}} view
 * @param {() => void} print
 */
export function show_year(box, {title, stem, year, classes}, print) {
  const runs = [...classes, year];
  const chart = year_chart(title, year, classes);
  const files = runs.map((run) => table_file(run.record));
  box.replaceChildren(
    element('h2', {textContent: say('year_heading', {title})}),
    scrolled(table_of([['', ...summary_heads], ...runs.map((run) => [run.label, ...summary_cells(/** @type {summary_figures} */ (run.record.summary))])]),
             say('year_heading', {title})),
    chart ? picture(chart, `${stem}_組ごと.svg`, 'classes') : element('p', {textContent: say('year_chart_too_long')}),
    element('div', {className: 'year-files'}, [
      ...files.map((file) => download_button(`${file.name} をダウンロード`, file.name, () => new Blob([/** @type {BlobPart} */ (file.bytes)], {type: 'text/plain'}))),
      download_button(`${stem}_組ごと.zip をダウンロード（${files.length} ファイル）`, `${stem}_組ごと.zip`, () => zip_of(files)),
      element('button', {type: 'button', className: 'print-year', textContent: say('year_print'), onclick: print}),
    ]),
  );
  box.hidden = false;
}

/**
 * The print of the year by class: the year's overview first (the summary, the charts side
 * by side), then a page for each class as the print view shows one run.
 * @param {HTMLElement} box
 * @param {{title: string, year: shown_run, classes: shown_run[]}} view
 */
export function fill_year_print(box, {title, year, classes}) {
  const chart = year_chart(title, year, classes);
  const runs = [...classes, year];
  box.replaceChildren(
    element('h1', {textContent: say('year_heading', {title})}),
    element('section', {className: 'print-stats'},
            [table_of([['', ...summary_heads], ...runs.map((run) => [run.label, ...summary_cells(/** @type {summary_figures} */ (run.record.summary))])])]),
    ...(chart ? [drawing(chart)] : []),
    ...classes.flatMap(({record, title: heading}) => {
      const figures = /** @type {import('./figures.js').run_figures} */ (record.figures);
      const pictures = /** @type {{blocks: string, scores: string}} */ (record.pictures);
      const named = (/** @type {string} */ svg) => retitled(svg, figures.data_file_name, heading);
      return [element('section', {className: 'print-page'},
                      print_pages(figures, {blocks: named(pictures.blocks), scores: named(pictures.scores)}, heading).slice(0, -1))];
    }),
  );
}

/**
 * The students' own list: which list (the year's or a class's), the order, the table, its
 * CSV and its print.
 * @param {HTMLElement} box
 * @param {{title: string, stem: string, lists: {label: string, students: student[]}[]}} view
 * @param {(list: {title: string, students: student[]}) => void} print
 */
export function show_students(box, {title, stem, lists}, print) {
  const which = /** @type {HTMLSelectElement} */ (element('select', {className: 'students-which'},
                        lists.map((list, i) => element('option', {value: String(i), textContent: list.label}))));
  const order = /** @type {HTMLSelectElement} */ (element('select', {className: 'students-order'},
                        [element('option', {value: 'sheet', textContent: say('students_in_sheet_order')}),
                         element('option', {value: 'rank', textContent: say('students_by_rank')})]));
  const body = element('div', {className: 'students-table'});
  const chosen = () => {
    const list = lists[Number(which.value)];
    const students = order.value === 'rank' ? by_rank(list.students) : list.students;
    const heading = lists.length > 1 && Number(which.value) > 0 ? `${title} ${list.label}` : title;
    const name = `${stem}${Number(which.value) > 0 ? `_${list.label}` : ''}_生徒.csv`;
    return {students, heading, name};
  };
  const render = () => {
    const {students, heading, name} = chosen();
    // A box that scrolls is reached by the keyboard, to scroll it.
    const scroll = element('div', {className: 'students-scroll', tabIndex: 0}, [students_table(students)]);
    scroll.setAttribute('role', 'region');
    scroll.setAttribute('aria-label', heading);
    body.replaceChildren(
      element('p', {className: 'students-caption', textContent: students_caption(heading, students)}),
      scroll,
      element('div', {className: 'students-files'}, [
        download_button(`${name} をダウンロード`, name, () => new Blob([/** @type {BlobPart} */ (students_csv(chosen().students))], {type: 'text/csv'})),
        element('button', {type: 'button', className: 'print-students', textContent: say('students_print'),
                           onclick: () => print({title: chosen().heading, students: chosen().students})}),
      ]));
  };
  which.addEventListener('change', render);
  order.addEventListener('change', render);
  box.replaceChildren(
    element('h2', {textContent: say('students_heading', {title})}),
    element('p', {className: 'students-choice'}, [
      ...(lists.length > 1 ? [element('label', {}, [say('students_which'), which])] : []),
      element('label', {}, [say('students_order'), order])]),
    body);
  render();
  box.hidden = false;
}

/**
 * The students' table: (組,) 番号, 氏名, 得点, 偏差値, 順位.
 * @param {student[]} students
 */
export function students_table(students) {
  const [head, ...rows] = student_rows(students);
  const name = head.indexOf('氏名');
  return element('table', {className: 'student-list'}, [
    element('tr', {}, head.map((text) => element('th', {textContent: text}))),
    ...rows.map((row) => element('tr', {}, row.map((text, c) => element('td', {textContent: text, className: c === name ? 'name' : ''})))),
  ]);
}

/**
 * What a list is of: the test and the class, and the ranks among how many.
 * @param {string} heading @param {student[]} students
 */
export const students_caption = (heading, students) =>
  say('students_caption', {title: heading, count: students.filter((s) => s.rank).length});

/**
 * Two tests side by side, as the page shows them and prints them: the heading, the
 * summaries with the change of the mean and the SD, both on the same blocks (null when
 * the block table is too long to draw), the students matched, and the scatter of the
 * first against the second (null when none took both).
 * @typedef {{stem: string, runs: [shown_run, shown_run], change: {mean: string, sd: string},
 *   match: ReturnType<typeof import('./sheet/groups.js').match_students> | null}} compare_view
 * @param {compare_view} view
 */
function compare_parts({runs, change, match}) {
  const [first, second] = runs;
  const names = /** @type {[string, string]} */ (runs.map((run) => run.label));
  const s = runs.map((run) => /** @type {summary_figures} */ (run.record.summary));
  const signed = (/** @type {string} */ text) => (/^[0-9]/.test(text) && Number(text) !== 0 ? `+${text}` : text);
  const rows = summary_heads.map((head, i) => [head, summary_cells(s[0])[i], summary_cells(s[1])[i],
                                                head === '平均点' ? signed(change.mean) : head === '標準偏差' ? signed(change.sd) : '']);
  const blocks = runs.map((run) => run.record.figures && blocks_drawn(run.record.figures));
  const titles = {first: first.title, second: second.title};
  const both = blocks[0] && blocks[1] ? two_series_svg(say('compare_chart_title', titles), names, /** @type {any} */ (blocks)) : null;
  const rule = /** @type {import('./figures.js').run_figures} */ (first.record.figures).block_rows;
  const bounds = blocks[0]?.bounds ?? [];
  const scatter = match && match.pairs.length && rule.length
    ? scatter_svg(say('scatter_title', titles), names,
                  {low: rule[0].p1, high: rule[rule.length - 1].p2, low_text: bounds[0], high_text: bounds[bounds.length - 1]},
                  match.pairs.map(([a, b]) => ({first: /** @type {number} */ (a.value), second: /** @type {number} */ (b.value),
                                                label: `${a.number} ${a.name}：${a.score} → ${b.score}`.trim()})))
    : null;
  return {
    heading: say('compare_heading', titles),
    table: [['', ...names, say('compare_change')], ...rows],
    both,
    matched: match ? say(`matched_by_${match.by}`, {count: match.pairs.length, only_first: match.only_first, only_second: match.only_second})
      : say('matched_none'),
    scatter,
  };
}

/**
 * Two tests side by side, and the button that prints them.
 * @param {HTMLElement} box
 * @param {compare_view} view
 * @param {() => void} print
 */
export function show_compare(box, view, print) {
  const {heading, table, both, matched, scatter} = compare_parts(view);
  box.replaceChildren(
    element('h2', {textContent: heading}),
    scrolled(table_of(table), heading),
    both ? picture(both, `${view.stem}_比較.svg`, 'compare') : element('p', {textContent: say('year_chart_too_long')}),
    element('p', {className: 'matched', textContent: matched}),
    ...(scatter ? [picture(scatter, `${view.stem}_散布図.svg`, 'scatter')] : []),
    element('div', {className: 'compare-files'}, [
      element('button', {type: 'button', className: 'print-compare', textContent: say('compare_print'), onclick: print})]),
  );
  box.hidden = false;
}

/**
 * The print of two tests: what the page shows of them, without its buttons.
 * @param {HTMLElement} box
 * @param {compare_view} view
 */
export function fill_compare_print(box, view) {
  const {heading, table, both, matched, scatter} = compare_parts(view);
  box.replaceChildren(
    element('h1', {textContent: heading}),
    element('section', {className: 'print-stats'}, [table_of(table)]),
    ...(both ? [drawing(both)] : []),
    element('p', {className: 'matched', textContent: matched}),
    ...(scatter ? [element('div', {className: 'print-scatter'}, [drawing(scatter)])] : []),
  );
}
