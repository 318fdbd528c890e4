// The page's wiring: a teacher's run of scoredist, and window.scoredist for scripts and
// tests. This is the one module that holds state (the run under way, the files chosen, the
// last record) and the one that knows the page's elements; the others are functions of
// what they are handed. The run starts as the page loads and asks for the data file's
// name, as the console does. The teacher chooses or drops the data file; it is put into
// the run's folder and its name into the prompt, where Return starts the reading. The
// screen shows what the console shows, the answers are typed where the console's cursor
// would be, and the table file is offered for download under its own name.
import worker_source from 'scoredist:worker_source';
import {cell_width_changes} from 'scoredist:cell_widths';
import {blob_of} from './bytes.js';
import {read_cell_widths} from './cells.js';
import {Inflate, unzipSync} from 'fflate';
import {column_in_use, column_note_text, show_columns, show_left_out} from './column_chooser.js';
import {fill_compare_print, fill_year_print, show_compare, show_students, show_year, students_caption, students_table} from './groups_view.js';
import {download_button} from './download.js';
import {base_name, read_chosen} from './files.js';
import {download_stem} from './figures.js';
import {cell_grid} from './grid.js';
import {fill_print_view, retitled, show_pictures, show_rejected, show_summary} from './results.js';
import {keep_offline} from './offline.js';
import {answered_run, folder_limit, make_runner, script_api, start_worker} from './runner.js';
import {people_of, rejected_reason, source_row} from './sheet/column_file.js';
import {class_files, class_label, match_by, match_students, name_stem} from './sheet/groups.js';
import {say as say_text, size_text, stop_explained} from './sheet/messages.js';
import {choose_column, open_file, prepare_column, prepare_file, run_blocker} from './sheet/prepare.js';
import {study_table} from './sheet/study.js';
import {spoken_lines} from './spoken.js';
import {student_list} from './students.js';

/** @typedef {import('./run_record.js').run_record} run_record */
/** @typedef {import('./runner.js').typed_run} typed_run */
/** @typedef {import('./results.js').handed_file} handed_file */
/** @typedef {import('./sheet/prepare.js').prepared} prepared */
/** @typedef {import('./groups_view.js').shown_run} shown_run */
/** @typedef {import('scoredist:run_values').awaited_name} awaited_name */
/** @typedef {typed_run & {handed?: handed_file | null}} page_run a typed run and the data file the page handed it */

// The script runs: the page's own message for a page that does not work (opened inside
// its zip, or without scripts) is not needed.
document.getElementById('unready')?.setAttribute('hidden', '');

// The page's worker starts first, while the rest of the page is made.
const runner = make_runner(worker_source, start_worker(worker_source));
// Runs beside the teacher's (the classes of a year, a second test) and the scripts' runs
// share one more worker, started at its first use: the first prompt never waits for it.
/** @type {import('./runner.js').runner | null} */
let side_runner = null;
const side = () => (side_runner ??= make_runner(worker_source));

/**
 * @template {HTMLElement} E
 * @param {string} id
 * @returns {E}
 */
const $ = (id) => /** @type {E} */ (document.getElementById(id));
const screen_box = $('screen');
const answer = /** @type {HTMLInputElement} */ ($('answer'));
const status_line = $('status');
const downloads = $('downloads');
const stop_button = /** @type {HTMLButtonElement} */ ($('stop'));
const again_button = $('again');
const chooser = /** @type {HTMLInputElement} */ ($('choose'));
const column_note = $('column-note');
const rejected_box = $('rejected');
const pictures_box = $('pictures');
const print_view = $('print-view');
const stop_lines = $('stop-lines');
const news = $('news');
const question = $('question');
const answer_note = $('answer-note');
const chooser_label = $('choose-label');
/** @type {import('./column_chooser.js').chooser_parts} */
const chooser_parts = {
  box: $('columns'),
  question: $('columns-question'),
  table: /** @type {HTMLTableElement} */ ($('columns-table')),
  confirm: /** @type {HTMLButtonElement} */ ($('columns-confirm')),
  sheet: /** @type {HTMLSelectElement} */ ($('sheet-select')),
};
const left_out_box = $('left-out');
const summary_box = $('summary');
const file_choice = $('file-choice');
const more_box = $('more');
const split_offer = $('split-offer');
const second_column = /** @type {HTMLSelectElement} */ ($('second-column'));
const second_file = /** @type {HTMLInputElement} */ ($('second-file'));
const more_status = $('more-status');
const year_box = $('year');
const students_box = $('students');
const compare_box = $('compare');
const test_name = /** @type {HTMLInputElement} */ ($('test-name'));
const test_name_row = $('test-name-row');

// A touch screen's browser zooms by pinching, which leaves the page's letters as they
// are: there the screen's letters shrink to fit a narrow screen. With a mouse a narrow
// window may be the browser's zoom, which shrinking would undo.
const touch_first = matchMedia('(pointer: coarse)');
const grid = new cell_grid(screen_box, read_cell_widths(cell_width_changes),
                           {left_out: (rows, from) => say_text('screen_left_out', {rows, from}), fit: () => touch_first.matches});
grid.sizer.append(answer);

const encoder = new TextEncoder();
/** @type {Map<string, Uint8Array>} the run's folder: the data file alone, by name */
const chosen = new Map();
let last_chosen = '';  // the name the data file prompt is filled with
/** @type {page_run | null} the typed run under way */
let current = null;
/** @type {run_record | null} what the last run wrote, for its downloads */
let last_record = null;
let composing = false;  // an input method is composing: Return confirms it, not the answer
/** @type {handed_file | null} the data file the page handed the run last, or null for a file handed as it came */
let handed = null;
/**
 * The data file chosen last: the file, as opened and studied, and its column file once made.
 * @type {{file: File, opened: import('./sheet/prepare.js').opened_file, study: import('./sheet/study.js').table_study,
 *   ready: prepared | null} | null}
 */
let data_file = null;
/** @type {run_record | null} the run whose figures the print view shows once printing begins */
let print_source = null;
let print_heading = '';  // the test's name and the column's head above them, when the page made the column file
/** @typedef {{kind: 'run'} | {kind: 'year'} | {kind: 'compare'} | {kind: 'students', title: string, students: import('./students.js').student[]}} print_choice */
/** @type {print_choice} what printing prints */
let print_mode = {kind: 'run'};
// What the teacher typed at the range and the block count when it set them (null: the
// default stayed), for the runs beside theirs to be answered alike.
/** @type {Record<'score_range' | 'block_count', string | null>} */
const answers_given = {score_range: null, block_count: null};
/** @type {{run: page_run, record: run_record} | null} the teacher's run whose table file is complete */
let finished = null;
/** @type {{title: string, stem: string, year: shown_run, classes: shown_run[]} | null} the year by class shown */
let year_view = null;
/** @type {import('./groups_view.js').compare_view | null} the two tests shown */
let compare_view = null;
let openings = 0;  // data files opened so far, the last of them the one that counts

/** @param {awaited_name | ''} what */
const set_waiting = (what) => { document.body.dataset.waiting = what; };

/** @param {string} text @param {boolean} [alarm] */
function say(text, alarm = false) {
  status_line.textContent = text;
  status_line.classList.toggle('alarm', alarm);
}

// The answer box stands where the console's cursor is: behind the open prompt. Once
// the screen has drawn its last rows, a box that has just taken the focus is scrolled
// into view, the page's scrolling too.
let reveal_answer = false;
function place_answer() {
  const {cell, top} = grid.cursor();
  const left = cell * grid.cell;
  answer.style.top = `${top}px`;
  answer.style.left = `${left}px`;
  // The box's letters are 16 px, scaled down to the screen's: below 16 px a tablet's
  // browser zooms the page in when the box takes the focus. It reaches to the row's end
  // and 44 px down, a finger's size, with its line on the row.
  const scale = parseFloat(getComputedStyle(screen_box).fontSize) / 16;
  answer.style.transform = `scale(${scale})`;
  answer.style.width = `calc((100% - ${left}px) / ${scale})`;
  answer.style.height = answer.style.lineHeight = `${grid.line_height / scale}px`;
  // A pixel more than that, so that the scaled box's rounding leaves it no smaller.
  answer.style.paddingBottom = `${Math.max(0, 45 - grid.line_height) / scale}px`;
  answer.style.setProperty('--answer-line', `${(grid.line_height - 2) / scale}px`);
  answer.style.setProperty('--answer-underline', `${2 / scale}px`);
  if (reveal_answer && document.activeElement === answer) {
    // Up or down as far as the box's row needs; sideways (a screen that scrolls so) only
    // as far as the cursor needs, the box itself reaching to the row's end.
    const sideways = screen_box.scrollLeft;
    answer.scrollIntoView({block: 'nearest', inline: 'nearest'});
    const room = screen_box.clientWidth - 16;
    screen_box.scrollLeft = left < sideways ? Math.max(0, left - 8 * grid.cell)
      : left + 2 * grid.cell > sideways + room ? left + 8 * grid.cell - room : sideways;
    // The note on the last answer stands under the screen, and is shown with the box.
    if (!answer_note.hidden) answer_note.scrollIntoView({block: 'nearest'});
  }
  reveal_answer = false;
}
grid.on_render = place_answer;

// The answer box takes the focus, and is shown once the screen is drawn.
function focus_answer() {
  answer.focus({preventScroll: true});
  reveal_answer = true;
  grid.schedule();
}

// Return goes on to the run after a download, as the console's last wait asks.
const back_to_the_answer = () => {
  if (!answer.disabled) focus_answer();
};

/**
 * A download of a file of the run's folder, its bytes as the record holds them when the
 * button is pressed; once only per name.
 * @param {run_record} record
 * @param {string} name from the folder's top
 * @param {string} file_name the download's name
 * @returns {HTMLButtonElement | null} the new button, or null when there is one already
 */
function offer_download(record, name, file_name) {
  if (downloads.querySelector(`[data-name="${CSS.escape(file_name)}"]`)) return null;
  const button = download_button(`${file_name} をダウンロード`, file_name, () => {
    const file = record.files.get(name);
    return file ? blob_of(file, 'text/plain') : new Blob([], {type: 'text/plain'});
  }, back_to_the_answer);
  // The column file stays after the files the run writes, which come later.
  downloads.insertBefore(button, downloads.querySelector('.column-file'));
  downloads.hidden = false;
  return button;
}

// A download for each file the run wrote, once the table file is complete (the last
// wait) or the run has ended.
/** @param {run_record} record */
function offer_written(record) {
  for (const name of record.written) offer_download(record, name, base_name(name));
}

function clear_downloads() {
  downloads.replaceChildren();
  downloads.hidden = true;
}

/** @type {Partial<Record<awaited_name, keyof typeof import('./sheet/messages.js').texts>>} */
const asks = {
  data_file_name: 'ask_data_file_name',
  return_after_no_dot: 'ask_return_after_no_dot',
  return_after_capacity: 'ask_return_after_capacity',
  score_range: 'ask_score_range',
  block_count: 'ask_block_count',
  final_return: 'ask_final_return',
};

// What a screen reader hears of the screen: the rows the run wrote since the last
// Return, once it asks again (the statistics and the proposed range with the range
// question); the row to hear from next.
let news_from = 0;
/** @type {string} a note on the last answer, heard before what the run wrote after it */
let heard_note = '';

function tell_news() {
  const end = grid.rows_count;
  const lines = spoken_lines((first, last) => grid.lines(first, last), news_from, end,
                                    (rows) => say_text('news_left_out', {rows}));
  news_from = end;
  if (heard_note) lines.unshift(heard_note);
  heard_note = '';
  if (!lines.length) return;
  const entry = document.createElement('div');
  entry.textContent = lines.join('\n');
  // The log keeps the last few; a screen reader has heard each as it came.
  while (news.childElementCount >= 3) news.firstElementChild?.remove();
  news.append(entry);
}

// A full folder: the data file took most of the room, or the table file grew past it.
const full_message = () => say_text(
  (chosen.values().next().value?.length ?? 0) * 2 > folder_limit ? 'full_file_too_big' : 'full_blocks');

/**
 * @param {import('./worker/core.js').step} step
 * @param {run_record} record
 */
function ask(step, record) {
  answer.disabled = false;
  answer.readOnly = false;
  answer.value = step.next === 'data_file_name' ? last_chosen : '';
  place_answer();
  focus_answer();
  answer.setSelectionRange(answer.value.length, answer.value.length);
  if (step.next === 'final_return') offer_written(record);
  if (step.next === 'data_file_name' && !last_chosen) {
    say(say_text('ask_choose_or_drop'));
  } else {
    const text = asks[step.next];
    say(text ? say_text(text) : '', step.next === 'return_after_capacity');
    // Scores above the range the run proposes (totals over 500): the range to type.
    const summary = record.summary;
    if (step.next === 'score_range' && summary && summary.highest > summary.range_high) {
      say(say_text('ask_score_range_over', {max: summary.max, top: Math.ceil(summary.highest / 100) * 100}));
    }
  }
  if (record.full) say(full_message(), true);
  tell_news();
  // The question, as the answer box's description: the prompt and what the page asks.
  question.textContent = [grid.line(grid.rows_count - 1).trim().replace(/^>\s*/, ''), status_line.textContent,
                          answer_note.hidden ? '' : answer_note.textContent].filter(Boolean).join(' ');
  set_waiting(step.next);
  // The first question drawn: the page is ready for the teacher (bench/web.mjs reads it).
  if (!performance.getEntriesByName('first-prompt').length) {
    requestAnimationFrame(() => performance.mark('first-prompt'));
  }
}

/** @param {typed_run} run @param {run_record} record */
function ended(run, record) {
  if (current !== run) return;  // a run that a new one replaced
  answer.disabled = true;
  stop_button.disabled = true;
  current = null;
  set_waiting('nothing');
  offer_written(record);
  if (record.stopped) {
    grid.echo('^C');
    say(say_text('ended_stopped'));
  } else if (record.crashed !== null) {
    say(say_text('ended_crashed'), true);
  } else if (record.full) {
    say(full_message(), true);
  } else if (record.end === 'fatal_stop') {
    say(say_text('ended_fatal'), true);
  } else {
    say(say_text(record.written.size ? 'ended_done_with_files' : 'ended_done'));
  }
  // A fatal stop's report (its lines on standard error) also here, where the teacher
  // looks: on the screen they may stand far up, amid the mini map. Beside them, in plain
  // words, what happened and what to do.
  stop_lines.textContent = record.report.replace(/\n$/, '');
  stop_lines.hidden = record.stopped || record.crashed !== null || record.end !== 'fatal_stop' || !stop_lines.textContent;
  if (!stop_lines.hidden && !record.full) {
    const plain = stop_explained(record.report);
    say(`${say_text('ended_fatal')}${say_text(plain.name, plain.values)}`, true);
  }
  tell_news();
  // The focus goes on to what the teacher does next: the table file's download once it is
  // written (also a stopped run's part of it), a new run where the run could not go on
  // (the folder full, the program ended), another file where the run found an error.
  const first_download = /** @type {HTMLElement | null} */ (downloads.querySelector('button'));
  const failed_run = !record.stopped && record.crashed === null && !record.full && record.end !== 'completed';
  /** @type {HTMLElement} */
  const next = failed_run ? chooser
    : record.crashed !== null || record.full || !first_download ? again_button : first_download;
  next.focus({preventScroll: true});
  (next === chooser ? chooser_label : next).scrollIntoView({block: 'nearest'});
}

function clear_results() {
  rejected_box.hidden = true;
  summary_box.hidden = true;
  pictures_box.hidden = true;
  for (const box of [more_box, year_box, students_box, compare_box]) box.hidden = true;
  finished = null;
  year_view = null;
  compare_view = null;
  answers_given.score_range = answers_given.block_count = null;
  print_source = null;
  print_view.replaceChildren();
  delete print_view.dataset.ready;
}

window.addEventListener('beforeprint', () => {
  const mode = print_mode;
  if (mode.kind === 'year' && year_view) {
    fill_year_print(print_view, year_view);
  } else if (mode.kind === 'compare' && compare_view) {
    fill_compare_print(print_view, compare_view);
  } else if (mode.kind === 'students') {
    print_view.replaceChildren(Object.assign(document.createElement('h1'), {textContent: mode.title}),
                               Object.assign(document.createElement('p'), {textContent: students_caption(mode.title, mode.students)}),
                               students_table(mode.students));
  } else {
    if (!print_source?.figures || !print_source.pictures || (print_view.childElementCount && print_view.dataset.mode === 'run')) return;
    const {figures, pictures} = print_source;
    const title = print_heading ? {from: figures.data_file_name, to: print_heading} : null;
    const shown = title ? {blocks: retitled(pictures.blocks, title.from, title.to), scores: retitled(pictures.scores, title.from, title.to)}
      : pictures;
    fill_print_view(print_view, figures, shown, print_heading);
  }
  print_view.dataset.mode = mode.kind;
});
// A print of the year, of two tests or of a list is asked for by its own button, once.
window.addEventListener('afterprint', () => { print_mode = {kind: 'run'}; });
/** @param {print_choice} mode */
function print_as(mode) {
  print_mode = mode;
  window.print();
}

/** @param {run_record} record @param {any} message */
function on_message(record, message) {
  const ours = current !== null && current.record === record;
  if (message.type === 'rejected' && ours && record.rejected) {
    show_rejected(rejected_box, record.rejected, current?.handed ?? null);
  }
  if (message.type === 'summary' && ours && record.summary) show_summary(summary_box, record.summary);
  if (message.type === 'students' && ours && current) show_list(current, record);
  if (message.type === 'pictures' && ours && record.pictures && record.figures) {
    const given = current?.handed;
    const title = given?.changed ? {from: record.figures.data_file_name, to: given.title} : null;
    show_pictures(pictures_box, record.pictures, download_stem(record.figures.table_file_name), title);
    // The print view is made when printing begins: a run of many blocks has large
    // pictures, and the page keeps to the screen until then.
    print_source = record;
    print_heading = given?.changed ? given.title : '';
    print_view.dataset.ready = 'true';
    if (current) offer_more(current, record);
  }
  if (message.type === 'write' && (message.target === 'screen' || message.target === 'errors')) grid.write(message.bytes);
  if (message.type === 'full') say(full_message(), true);
  if (message.type === 'answer_read' && ours) note_answer(message);
  if (message.type === 'step') {
    if (message.next === 'nothing') return;
    ask(message, record);
  }
}

// An answer the run keeps the default for, though something was typed: said beside the
// prompt (under the screen, where the prompt stands) and heard before the next question.
let last_typed = '';
/** @param {{question: string, kept_default: boolean, block_count?: number}} reading */
function note_answer(reading) {
  const typed = last_typed.trim();
  answers_given[/** @type {'score_range' | 'block_count'} */ (reading.question)] = reading.kept_default ? null : last_typed;
  answer_note.hidden = !reading.kept_default || typed === '';
  if (answer_note.hidden) return;
  const kept = reading.question === 'block_count' ? say_text('blocks_kept', {typed, blocks: reading.block_count ?? 10})
    : say_text('range_kept', {typed});
  // Full-width digits (０-９), what an input method gives unless told otherwise.
  const hint = /[\uff10-\uff19]/.test(typed) ? say_text('half_width') : '';
  answer_note.textContent = [kept, hint, say_text('redo')].filter(Boolean).join('');
  heard_note = answer_note.textContent;
}

// The column file the run reads, when the page made one, for the teacher to download.
/** @param {page_run} run */
function offer_column_file(run) {
  const given = run.handed;
  if (!given || !given.changed) return;
  offer_download(run.record, given.name, base_name(given.name))?.classList.add('column-file');
}

// A new run on the data file chosen: the run's folder holds it alone.
function start_run() {
  const replaced = current;
  current = null;
  if (replaced) runner.stop();
  clear_downloads();
  clear_results();
  stop_lines.hidden = true;
  answer_note.hidden = true;
  heard_note = '';
  news_from = 0;
  grid.clear();
  answer.disabled = true;
  stop_button.disabled = false;
  set_waiting('');
  /** @type {page_run} */
  const run = runner.start([...chosen.entries()], on_message, folder_limit, {students: wants_students(handed)});
  run.handed = handed;
  current = run;
  last_record = run.record;
  offer_column_file(run);
  run.ended.then((record) => ended(run, record));
}

/**
 * A data file handed to the run under its name: at once to a run that asks for the data
 * file's name, with its name in the prompt; otherwise to a new run. The folder holds
 * this file alone.
 * @param {string} name
 * @param {Uint8Array} bytes
 */
function hand_data_file(name, bytes) {
  const others = [...chosen.keys()].filter((other) => other !== name);
  chosen.clear();
  chosen.set(name, bytes);
  last_chosen = name;
  if (others.length === 0 && current && current.record.status === null && current.record.waiting &&
      current.record.waiting.next === 'data_file_name') {
    current.add_files([[name, bytes]], {students: wants_students(handed)});
    current.handed = handed;
    offer_column_file(current);
    answer.value = last_chosen;
    focus_answer();
    say(say_text('ask_data_file_name'));
  } else {
    start_run();
  }
}

// What the sheet logic is handed in the page: the program's judgement from the worker,
// fflate's unzip and its streaming inflate.
/** @type {import('./sheet/prepare.js').sheet_tools} */
const tools = {judge: (cells) => runner.judge(cells), unzip: unzipSync, inflater: Inflate};

/** @param {prepared} ready @param {number} c @returns {handed_file} */
function handed_of(ready, c) {
  const source = /** @type {import('./sheet/column_file.js').table_source} */ (ready.opened.source);
  const test = test_name.value.trim() || ready.study.test_name;
  return {
    name: ready.column_file.name,
    changed: ready.changed,
    encoding: ready.opened.encoding.startsWith('utf-16') ? 'utf-8' : ready.opened.encoding || 'utf-8',
    title: [test || ready.opened.name, ready.head].filter(Boolean).join(' '),
    ready,
    stem: name_stem(ready.opened.name, [test, ready.head]),
    people: null,
    row_of: (line) => {
      const row = ready.changed ? source_row(source, ready.file, line, c) : null;
      return row && {line: row.line, text: row.text, reason: say_text(rejected_reason(row.cell))};
    },
  };
}

/**
 * Column `c` of the chosen data file as the scores: the file of that column alone, or the
 * file as it came when the program reads that already; no run when it holds no score, or
 * more than a run reads.
 * @param {number} c
 */
async function use_column(c) {
  if (!data_file) return;
  const chosen_now = data_file;
  say(say_text('preparing'));
  const ready = await prepare_column(chosen_now.opened, chosen_now.study, c);
  if (data_file !== chosen_now) return;  // another file was chosen meanwhile
  // A test's name the teacher typed names the column file too, and so every download.
  const typed = test_name.dataset.typed ? test_name.value.trim() : '';
  if (ready.changed && typed) {
    ready.column_file = {...ready.column_file, name: `${name_stem(ready.opened.name, [typed, ready.head || `${c + 1}列`])}.csv`};
  }
  chosen_now.ready = ready;
  test_name_row.hidden = !ready.changed;
  const note = column_note_text(chosen_now.opened.name, ready);
  column_note.hidden = note === '';
  column_note.textContent = note;
  show_left_out(left_out_box, ready);
  column_in_use(chooser_parts, chosen_now.study, c);
  const blocker = await run_blocker(ready, tools.judge);
  if (data_file !== chosen_now) return;
  if (blocker.why) {
    say(say_text(/** @type {any} */ (blocker.why), {count: blocker.scores}), true);
    return;
  }
  handed = handed_of(ready, c);
  hand_data_file(ready.column_file.name, ready.column_file.bytes);
}

/**
 * Opens a data file: refused with its message when the page cannot read it (nothing is
 * copied of a file larger than the run's folder); otherwise studied, and the teacher asked
 * for the column (and the sheet) where the first column is not plainly the scores.
 * @param {File} file
 * @param {string | number} [sheet]
 */
async function open_data_file(file, sheet) {
  // A file chosen while an earlier one is still being read (a large sheet takes seconds)
  // is the one the teacher wants: the earlier gives way at its next step.
  const this_opening = ++openings;
  chooser_parts.box.hidden = true;  // until this file has been looked at
  column_note.hidden = true;
  test_name_row.hidden = true;
  left_out_box.hidden = true;
  data_file = null;
  if (file.size > folder_limit) {
    say(say_text('refused_too_big', {size: size_text(file.size), limit: size_text(folder_limit)}), true);
    return;
  }
  say(say_text('reading'));
  const [[name, bytes]] = await read_chosen([file]);
  if (this_opening !== openings) return;
  // A run that computes is ended: the file is for a new run, and the program is free
  // to judge its cells.
  if (current && current.record.status === null && document.body.dataset.waiting === '' && current.record.waiting) {
    runner.stop();
  }
  const opened = await open_file(name, bytes, tools, {sheet});
  if (this_opening !== openings) return;
  if (opened.refused) {
    say(say_text(/** @type {any} */ (opened.refused)), true);
    return;
  }
  const study = await study_table(opened.rows, tools.judge, opened.complete);
  if (this_opening !== openings) return;
  test_name.value = study.test_name;
  delete test_name.dataset.typed;
  const mine = {file, opened, study, ready: /** @type {prepared | null} */ (null)};
  data_file = mine;
  if (study.ask || opened.sheets.length > 1) {
    show_columns(chooser_parts, {file_name: name, study, rows: opened.rows, sheets: opened.sheets, sheet: opened.sheet});
    say(say_text('confirm_column'));
    return;
  }
  await use_column(study.proposed);
}

/**
 * Files chosen or dropped: one is the data file; of several, the teacher picks one.
 * @param {FileList | File[]} file_list
 */
async function choose(file_list) {
  const files = [...file_list];
  file_choice.hidden = true;
  if (files.length === 0) return;
  if (files.length === 1) {
    await open_data_file(files[0]);
    return;
  }
  const buttons = files.map((file) => {
    const button = Object.assign(document.createElement('button'), {type: 'button', textContent: file.name});
    button.addEventListener('click', () => {
      file_choice.hidden = true;
      void open_data_file(file);
    });
    return button;
  });
  /** @type {HTMLElement} */ (file_choice.querySelector('.file-choice-buttons')).replaceChildren(...buttons);
  file_choice.hidden = false;
  say(say_text('choose_one_file', {count: files.length}));
  buttons[0].focus({preventScroll: true});
}

// ---- Beyond one run: the students' own list, the year by class, a second test. Each
// class and the second test is a run of its own beside the teacher's, answered with
// the teacher's range (the year's where the default stayed) and block count.

// A list or the classes are made of a column file of so many lines at most (a run reads
// 9999 scores); a file of a million rows is never walked again for them.
const listed_lines = 20000;
// A list beside names or numbers.
/** @param {handed_file | null} given */
const wants_students = (given) => !!given?.ready && given.changed && given.ready.file.lines <= listed_lines &&
  given.ready.study.roles.some((role) => role === 'number' || role === 'name');

/** @param {handed_file} given */
function people_for(given) {
  const ready = /** @type {prepared} */ (given.ready);
  given.people ??= people_of(/** @type {any} */ (ready.opened.source), ready.file, ready.study.roles);
  return given.people;
}

/**
 * The students of a run, from its core's figures; null where there are none.
 * @param {number[] | null} [lines] the run's lines among the year's; all of them when null
 * @param {handed_file} given @param {run_record} record
 */
function students_of(given, record, lines = null) {
  if (!record.students || !wants_students(given)) return null;
  const people = people_for(given);
  return student_list(lines ? lines.map((line) => people[line - 1]) : people, record.students, say_text('absent'));
}

// The students' list of the teacher's run, and of every class once the year is split.
/** @param {page_run} run @param {run_record} record */
function show_list(run, record) {
  const given = run.handed;
  if (!given) return;
  const year = students_of(given, record);
  const lists = year ? [{label: say_text('year_label'), students: year}] : [];
  for (const one of year_view?.classes ?? []) if (one.students) lists.push({label: one.label, students: one.students});
  if (!lists.length) {
    students_box.hidden = !record.students;
    students_box.textContent = say_text('students_disagree');
    return;
  }
  show_students(students_box, {title: given.title, stem: /** @type {string} */ (given.stem), lists},
                (list) => print_as({kind: 'students', ...list}));
}

/**
 * The answers of a run beside the teacher's: what the teacher typed where it set the
 * range or the block count; else the teacher's run's range, and Return for 10 blocks.
 * @param {run_record} record
 */
function replay_answers(record) {
  const range = /** @type {import('./figures.js').run_figures} */ (record.figures).records.range;
  return {range: answers_given.score_range ?? `${range.low} ${range.high}`, blocks: answers_given.block_count ?? ''};
}

// Once the teacher's table file is complete: the year split by its class column, and a
// second test, offered.
/** @param {page_run} run @param {run_record} record */
function offer_more(run, record) {
  const given = run.handed;
  const ready = given?.ready;
  if (!given || !ready) return;
  finished = {run, record};
  const {study} = ready;
  const class_column = study.roles.indexOf('class');
  const classes = class_column < 0 || !given.changed || ready.file.lines > listed_lines ? []
    : [...new Set(people_for(given).map((p) => p.class).filter(Boolean))];
  split_offer.hidden = classes.length < 2;
  /** @type {HTMLElement} */ (split_offer.querySelector('span')).textContent = say_text('year_offer', {
    head: study.heads[class_column] || `${class_column + 1} 列目`, classes: [...new Set(classes.map(class_label))].join('、')});
  second_column.replaceChildren(new Option('', ''), ...study.roles.flatMap((role, c) => (
    role === 'score' && c !== ready.column ? [new Option(study.heads[c] || `${c + 1} 列目`, String(c))] : [])));
  /** @type {HTMLElement} */ (second_column.parentElement).hidden = second_column.length < 2;
  more_status.textContent = '';
  more_box.hidden = false;
  more_busy(false);
}

async function split_by_class() {
  const base = finished;
  const given = base?.run.handed;
  const ready = given?.ready;
  if (!base || !given || !ready) return;
  const groups = class_files(ready.column_file.bytes, people_for(given).map((p) => p.class), ready.column_file.name.replace(/\.csv$/, ''));
  say_more('year_running', {count: groups.length});
  const answers = replay_answers(base.record);
  more_busy(true);
  /** @type {shown_run[]} */
  const classes = [];
  for (const group of groups) {
    const record = await answered_run(side(), [[group.name, group.bytes]], {name: group.name, ...answers},
                                      {students: wants_students(given)});
    if (finished !== base) return;  // another run began meanwhile
    if (record.end !== 'completed' || !record.figures || !record.summary || !record.pictures) {
      say_more('year_failed', {label: group.label}, true);
      return;
    }
    classes.push({label: group.label, title: `${given.title} ${group.label}`, record, students: students_of(given, record, group.lines)});
  }
  year_view = {title: given.title, stem: /** @type {string} */ (given.stem), classes,
               year: {label: say_text('year_label'), title: given.title, record: base.record, students: null}};
  show_year(year_box, year_view, () => print_as({kind: 'year'}));
  show_list(base.run, base.record);
  say_more('year_done', {count: classes.length});
  more_busy(false);
}

/**
 * A second test beside the teacher's run: a column of the same table, or of a file chosen
 * beside it, run on the first one's answers, and the two shown side by side.
 * @param {prepared} second
 * @param {boolean} same_sheet
 */
async function compare_with(second, same_sheet) {
  const base = finished;
  const given = base?.run.handed;
  if (!base || !given?.ready) return;
  const test = test_name.value.trim() || second.study.test_name;
  const title = [same_sheet ? test || second.opened.name : second.study.test_name || second.opened.name, second.head].filter(Boolean).join(' ');
  say_more('compare_running', {title});
  more_busy(true);
  const blocker = await run_blocker(second, tools.judge);
  if (blocker.why) {
    say_more(/** @type {any} */ (blocker.why), {count: blocker.scores}, true);
    return;
  }
  /** @type {handed_file} */
  const beside = {...handed_of(second, second.column), title};
  const {name, bytes} = second.column_file;
  const record = await answered_run(side(), [[name, bytes]], {name, ...replay_answers(base.record)}, {students: wants_students(beside)});
  if (finished !== base) return;
  if (record.end !== 'completed' || !record.figures || !record.summary) {
    say_more('compare_failed', {title}, true);
    return;
  }
  const runs = /** @type {[shown_run, shown_run]} */ ([
    {label: given.title, title: given.title, record: base.record, students: students_of(given, base.record)},
    {label: title === given.title ? `${title}（2）` : title, title, record, students: students_of(beside, record)}]);
  const by = match_by(same_sheet, [given.ready.study.roles, second.study.roles]);
  const [a, b] = runs.map((run) => /** @type {import('./figures.js').summary_figures} */ (run.record.summary));
  const {texts} = await side().change([[a.mean_value, b.mean_value, 6, 2], [a.sd_value, b.sd_value, 6, 2]]);
  if (finished !== base) return;
  compare_view = {stem: /** @type {string} */ (given.stem), runs, change: {mean: texts[0].trim(), sd: texts[1].trim()},
                  match: by && runs[0].students && runs[1].students ? match_students(runs[0].students, runs[1].students, by) : null};
  show_compare(compare_box, compare_view, () => print_as({kind: 'compare'}));
  say_more('compare_done');
  more_busy(false);
}

// One thing at a time beside the teacher's run: its controls wait meanwhile.
/** @param {boolean} busy */
function more_busy(busy) {
  for (const control of [$('split'), second_column, second_file]) /** @type {HTMLButtonElement} */ (control).disabled = busy;
}

/** @param {string} name @param {any} [values] @param {boolean} [alarm] */
function say_more(name, values = {}, alarm = false) {
  more_status.textContent = say_text(/** @type {any} */ (name), values);
  more_status.classList.toggle('alarm', alarm);
  if (alarm) more_busy(false);
}

$('split').addEventListener('click', () => void split_by_class());
second_column.addEventListener('change', async () => {
  const ready = finished?.run.handed?.ready;
  if (!ready || second_column.value === '') return;
  void compare_with(await prepare_column(ready.opened, ready.study, Number(second_column.value)), true);
});
second_file.addEventListener('change', async () => {
  const [file] = second_file.files ?? [];
  second_file.value = '';
  const first = finished?.run.handed?.ready;
  if (!file || !first) return;
  if (file.size > folder_limit) {
    say_more('refused_too_big', {size: size_text(file.size), limit: size_text(folder_limit)}, true);
    return;
  }
  const [[name, bytes]] = await read_chosen([file]);
  const opened = await open_file(name, bytes, tools);
  if (opened.refused) {
    say_more(opened.refused, {}, true);
    return;
  }
  const study = await study_table(opened.rows, tools.judge, opened.complete);
  void compare_with(await prepare_column(opened, study, choose_column(study, first.head)), false);
});
// A test's name typed by the teacher titles every picture, table and print, and names
// every download: the column file is made again under it.
test_name.addEventListener('input', () => { test_name.dataset.typed = 'true'; });
test_name.addEventListener('change', () => {
  if (data_file?.ready) void use_column(data_file.ready.column);
});

answer.addEventListener('compositionstart', () => { composing = true; });
answer.addEventListener('compositionend', () => { composing = false; });
answer.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter') return;
  // Return that confirms what an input method composed is not the end of the answer.
  if (composing || event.isComposing || event.keyCode === 229) return;
  event.preventDefault();
  if (!current || answer.disabled || answer.readOnly) return;
  const typed = answer.value;
  answer.value = '';
  last_typed = typed;
  answer_note.hidden = true;
  // Read-only, not disabled, while the run computes: the box keeps the focus. A disabled
  // box loses it, which in WebKit takes the caret and the screen's scrolling to the top,
  // and on a tablet closes the on-screen keyboard, which a focus given back later (not in
  // the key press) does not open again.
  answer.readOnly = true;
  set_waiting('');  // the run computes
  grid.echo(typed);
  news_from = grid.rows_count - 1;
  say(say_text('computing'));
  current.give_line(encoder.encode(typed));
});

chooser.addEventListener('change', () => {
  if (chooser.files) choose(chooser.files);
  chooser.value = '';
});
stop_button.addEventListener('click', () => runner.stop());
again_button.addEventListener('click', start_run);
// A click on the screen gives the answer box the focus, but for one that ends a selection
// of the screen's text, which is the reader's to copy.
screen_box.addEventListener('click', () => {
  if (!answer.disabled && document.getSelection()?.isCollapsed !== false) answer.focus({preventScroll: true});
});
chooser_parts.confirm.addEventListener('click', () => void use_column(Number(chooser_parts.table.dataset.proposed)));
// A column's head or any of its cells picks it: one click or tap, also for a second run.
chooser_parts.table.addEventListener('click', (event) => {
  const cell = /** @type {HTMLElement | null} */ (/** @type {Element} */ (event.target).closest('[data-column]'));
  if (cell && data_file) void use_column(Number(cell.dataset.column));
});
// Another sheet of the file: the file studied again on it.
chooser_parts.sheet.addEventListener('change', () => {
  if (data_file) void open_data_file(data_file.file, Number(chooser_parts.sheet.value));
});
$('print').addEventListener('click', () => window.print());
// A window made shorter under the answer box (an on-screen keyboard that takes the lower
// part of the screen) scrolls the box back into view, once the screen has followed its
// last row.
window.addEventListener('resize', () => {
  if (document.activeElement !== answer) return;
  requestAnimationFrame(() => requestAnimationFrame(() => answer.scrollIntoView({block: 'nearest', inline: 'nearest'})));
});

// A file dropped anywhere on the page is chosen.
const cover = $('drop-cover');
let drag_depth = 0;
window.addEventListener('dragenter', (event) => {
  if (!event.dataTransfer || ![...event.dataTransfer.types].includes('Files')) return;
  drag_depth += 1;
  cover.hidden = false;
});
window.addEventListener('dragleave', () => {
  drag_depth = Math.max(0, drag_depth - 1);
  if (drag_depth === 0) cover.hidden = true;
});
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => {
  event.preventDefault();
  drag_depth = 0;
  cover.hidden = true;
  if (event.dataTransfer?.files.length) choose(event.dataTransfer.files);
});

// Scripts get a worker of their own, started at their first call, so that their runs
// never wait behind the teacher's. `prepare` tells what the page would do with a file.
const scripts = script_api(() => make_runner(worker_source));
/** @type {any} */ (window).scoredist = {
  ...scripts,
  /**
   * @param {string} name
   * @param {Uint8Array} bytes
   * @param {{column?: string | number, sheet?: string | number}} [options]
   */
  async prepare(name, bytes, options = {}) {
    if (!(bytes instanceof Uint8Array)) throw new TypeError('bytes must be a Uint8Array');
    const made = await prepare_file(String(name), bytes.slice(), options, {...tools, judge: (cells) => scripts.judge(cells)});
    return made.result;
  },
};
// For the page's own checks: the screen as shown, and how many bytes a file holds.
/** @type {any} */ (window).__scoredist_page = {
  screen_text: () => grid.text(),
  /** @param {string} name */
  written: (name) => last_record?.files.get(name)?.size ?? 0,
  rows: () => grid.rows_count,
  // The last run's print figures, with the records they were made from.
  figures: () => last_record?.figures ?? null,
};

start_run();
// Served from a web server, the page is kept for use offline and tells of a new version.
void keep_offline(/** @type {HTMLElement} */ (document.querySelector('header')));
