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
import {column_in_use, column_note_text, show_columns} from './column_chooser.js';
import {download_button} from './download.js';
import {base_name, read_chosen} from './files.js';
import {download_stem} from './figures.js';
import {cell_grid} from './grid.js';
import {fill_print_view, show_pictures, show_rejected} from './results.js';
import {keep_offline} from './offline.js';
import {make_runner, script_api, start_worker} from './runner.js';
import {prepare_column, study_data_file} from './table.js';

/** @typedef {import('./run_record.js').run_record} run_record */
/** @typedef {import('./runner.js').typed_run} typed_run */
/** @typedef {import('./results.js').handed_file} handed_file */
/** @typedef {import('./table.js').data_file_study} data_file_study */
/** @typedef {import('scoredist:run_values').awaited_name} awaited_name */
/** @typedef {typed_run & {handed?: handed_file | null}} page_run a typed run and the data file the page handed it */

// The page's worker starts first, while the rest of the page is made.
const runner = make_runner(worker_source, start_worker(worker_source));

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
/** @type {import('./column_chooser.js').chooser_parts} */
const chooser_parts = {
  box: $('columns'),
  question: $('columns-question'),
  table: /** @type {HTMLTableElement} */ ($('columns-table')),
  confirm: /** @type {HTMLButtonElement} */ ($('columns-confirm')),
};
const grid = new cell_grid(screen_box, read_cell_widths(cell_width_changes));
grid.sizer.append(answer);

const encoder = new TextEncoder();
/** @type {Map<string, Uint8Array>} the run's folder: every file chosen or dropped, by name */
const chosen = new Map();
let last_chosen = '';  // the name the data file prompt is filled with
/** @type {page_run | null} the typed run under way */
let current = null;
/** @type {run_record | null} what the last run wrote, for its downloads */
let last_record = null;
let composing = false;  // an input method is composing: Return confirms it, not the answer
/** @type {handed_file | null} the data file the page handed the run last, or null for a file handed as it came */
let handed = null;
/** @type {{name: string, bytes: Uint8Array, study: data_file_study} | null} the data file chosen last */
let data_file = null;
/** @type {run_record | null} the run whose figures the print view shows once printing begins */
let print_source = null;

/** @param {awaited_name | ''} what */
const set_waiting = (what) => { document.body.dataset.waiting = what; };

/** @param {string} text @param {boolean} [alarm] */
function say(text, alarm = false) {
  status_line.textContent = text;
  status_line.classList.toggle('alarm', alarm);
}

// The answer box stands where the console's cursor is: behind the open prompt.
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
}
grid.on_render = place_answer;

// Return goes on to the run after a download, as the console's last wait asks.
const back_to_the_answer = () => {
  if (!answer.disabled) answer.focus({preventScroll: true});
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

const full_message = 'ブラウザの中のファイルが上限の 256 MiB に達したため、得点分布ファイルを書き続けられませんでした' +
  '（ディスクがいっぱいになったときと同じ止まり方です）。分割数を減らしてもう一度実行してください。';

/** @type {Partial<Record<awaited_name, string>>} */
const asks = {
  data_file_name: 'データファイル名を確かめてリターンを押してください。',
  return_after_no_dot: 'リターンを押すと終わります。',
  return_after_capacity: 'データが多すぎます。リターンを押すと終わります。',
  score_range: '最小値と最大値を入力してリターン（そのままリターンで表示の範囲）。',
  block_count: '分割数を入力してリターン（そのままリターンで 10）。',
  final_return: '得点分布ファイルができました。ダウンロードできます。リターンで終わります。',
};

/**
 * @param {import('./worker/core.js').step} step
 * @param {run_record} record
 */
function ask(step, record) {
  answer.disabled = false;
  answer.readOnly = false;
  answer.value = step.next === 'data_file_name' ? last_chosen : '';
  place_answer();
  answer.focus({preventScroll: true});
  answer.setSelectionRange(answer.value.length, answer.value.length);
  if (step.next === 'final_return') offer_written(record);
  if (step.next === 'data_file_name' && !last_chosen) {
    say('データファイルを選ぶか、この画面にドロップしてください（名前を入力しても構いません）。');
  } else {
    say(asks[step.next] || '');
  }
  if (record.full) say(full_message, true);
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
    say('止めました。それまでに書かれた得点分布ファイルはダウンロードできます。');
  } else if (record.crashed !== null) {
    say('プログラムが途中で異常終了しました（ブラウザのメモリが足りないなど）。それまでに書かれた得点分布ファイルはダウンロードできます。', true);
  } else if (record.full) {
    say(full_message, true);
  } else if (record.end === 'fatal_stop') {
    say('エラーで止まりました。止まった場所と理由は次のとおりです（画面にも出ています）。', true);
  } else {
    say(record.written.size ? '終わりました。得点分布ファイルをダウンロードできます。' : '終わりました。');
  }
  // A fatal stop's report (its lines on standard error) also here, where the teacher
  // looks: on the screen they may stand far up, amid the mini map.
  stop_lines.textContent = record.report.replace(/\n$/, '');
  stop_lines.hidden = record.stopped || record.crashed !== null || record.end !== 'fatal_stop' || !stop_lines.textContent;
}

function clear_results() {
  rejected_box.hidden = true;
  pictures_box.hidden = true;
  print_source = null;
  print_view.replaceChildren();
  delete print_view.dataset.ready;
}

window.addEventListener('beforeprint', () => {
  if (!print_source?.figures || !print_source.pictures || print_view.childElementCount) return;
  fill_print_view(print_view, print_source.figures, print_source.pictures);
});

/** @param {run_record} record @param {any} message */
function on_message(record, message) {
  const ours = current !== null && current.record === record;
  if (message.type === 'rejected' && ours && record.rejected) {
    show_rejected(rejected_box, record.rejected, current?.handed ?? null);
  }
  if (message.type === 'pictures' && ours && record.pictures && record.figures) {
    show_pictures(pictures_box, record.pictures, download_stem(record.figures.table_file_name));
    // The print view is made when printing begins: a run of many blocks has large
    // pictures, and the page keeps to the screen until then.
    print_source = record;
    print_view.dataset.ready = 'true';
  }
  if (message.type === 'write' && (message.target === 'screen' || message.target === 'errors')) grid.write(message.bytes);
  if (message.type === 'full') say(full_message, true);
  if (message.type === 'step') {
    if (message.next === 'nothing') return;
    ask(message, record);
  }
}

// The column file the run reads, when the page made one, for the teacher to download.
/** @param {page_run} run */
function offer_column_file(run) {
  const given = run.handed;
  if (!given || !given.changed) return;
  const stem = given.name.includes('.') ? given.name.slice(0, given.name.lastIndexOf('.') + 1) : `${given.name}.`;
  offer_download(run.record, given.name, `${base_name(stem)}column.csv`)?.classList.add('column-file');
}

// A new run on the files chosen so far.
function start_run() {
  const replaced = current;
  current = null;
  if (replaced) runner.stop();
  clear_downloads();
  clear_results();
  stop_lines.hidden = true;
  grid.clear();
  answer.disabled = true;
  stop_button.disabled = false;
  set_waiting('');
  /** @type {page_run} */
  const run = runner.start([...chosen.entries()], on_message);
  run.handed = handed;
  current = run;
  last_record = run.record;
  offer_column_file(run);
  run.ended.then((record) => ended(run, record));
}

/**
 * A data file handed to the run under its own name: at once to a run that asks for the
 * data file's name, with its name in the prompt; otherwise to a new run.
 * @param {string} name
 * @param {Uint8Array} bytes
 */
function hand_data_file(name, bytes) {
  chosen.set(name, bytes);
  last_chosen = name;
  if (current && current.record.status === null && current.record.waiting &&
      current.record.waiting.next === 'data_file_name') {
    current.add_files([[name, bytes]]);
    current.handed = handed;
    offer_column_file(current);
    answer.value = last_chosen;
    answer.focus({preventScroll: true});
    say('データファイル名を確かめてリターンを押してください。');
  } else {
    start_run();
  }
}

/**
 * Column `c` of the chosen data file as the scores: the file of that column alone, or the
 * file as it came when the program reads that already.
 * @param {number} c
 */
function use_column(c) {
  if (!data_file) return;
  const {name, bytes, study} = data_file;
  const prepared = prepare_column(study, c);
  handed = {name, study, prepared, changed: prepared.changed, column: c};
  const note = column_note_text(name, study, c, prepared);
  column_note.hidden = note === '';
  column_note.textContent = note;
  column_in_use(chooser_parts, study, c);
  hand_data_file(name, prepared.changed ? prepared.bytes : bytes);
}

/**
 * Files chosen or dropped join the run's folder; the first is the data file. When its
 * first column is not the scores the teacher is asked for the column first.
 * @param {FileList} file_list
 */
async function choose(file_list) {
  if (!file_list.length) return;
  chooser_parts.box.hidden = true;  // until this file has been looked at
  const read = await read_chosen(file_list);
  // A run that computes is ended: the file is for a new run, and the program is free
  // to judge its cells.
  if (current && current.record.status === null && document.body.dataset.waiting === '' && current.record.waiting) {
    runner.stop();
  }
  for (const [name, bytes] of read.slice(1)) chosen.set(name, bytes);
  const [name, bytes] = read[0];
  const study = await study_data_file(bytes, (cells) => runner.judge(cells));
  data_file = {name, bytes, study};
  if (study.ask) {
    column_note.hidden = true;
    show_columns(chooser_parts, study, name);
    say('得点の列を確かめてください。');
    return;
  }
  use_column(0);
}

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
  // Read-only, not disabled, while the run computes: the box keeps the focus. A disabled
  // box loses it, which in WebKit takes the caret and the screen's scrolling to the top,
  // and on a tablet closes the on-screen keyboard, which a focus given back later (not in
  // the key press) does not open again.
  answer.readOnly = true;
  set_waiting('');  // the run computes
  grid.echo(typed);
  say('計算しています…');
  current.give_line(encoder.encode(typed));
});

chooser.addEventListener('change', () => {
  if (chooser.files) choose(chooser.files);
  chooser.value = '';
});
stop_button.addEventListener('click', () => runner.stop());
again_button.addEventListener('click', start_run);
screen_box.addEventListener('click', () => { if (!answer.disabled) answer.focus({preventScroll: true}); });
chooser_parts.confirm.addEventListener('click', () => use_column(Number(chooser_parts.table.dataset.proposed)));
// A column's head or any of its cells picks it: one click or tap, also for a second run.
chooser_parts.table.addEventListener('click', (event) => {
  const cell = /** @type {HTMLElement | null} */ (/** @type {Element} */ (event.target).closest('[data-column]'));
  if (cell && data_file) use_column(Number(cell.dataset.column));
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
// never wait behind the teacher's.
/** @type {any} */ (window).scoredist = script_api(() => make_runner(worker_source));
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
