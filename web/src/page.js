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
import {spoken_lines} from './spoken.js';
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
};
// Every text of the page's own that a teacher reads or hears beyond the status line's,
// with why it is said.
const words = {
  // The screen's text copy leaves out the middle of a screen of many thousands of rows
  // (a mini map of many blocks), which the table file holds; it says where they are.
  /** @param {number} rows @param {number} from */
  left_out: (rows, from) => `（画面の ${from} 〜 ${from + rows - 1} 行目の ${rows} 行は長いため、ここでは省いています。` +
    '画面をスクロールすると表示されます。）',
  // What a screen reader hears of the screen's new lines leaves out the middle of many.
  /** @param {number} rows */
  news_left_out: (rows) => `（途中の ${rows} 行は省きました。画面にすべてあります。）`,
  // An answer the run takes as Return alone (a number in full-width digits, say): the
  // console says nothing of it, so the page does, beside the prompt.
  /** @param {string} typed */
  range_kept: (typed) => `「${typed}」からは最小値と最大値が読み取れないため、そのままリターンしたときと同じ範囲で計算します。`,
  /** @param {string} typed @param {number} blocks */
  blocks_kept: (typed, blocks) => `「${typed}」からは分割数が読み取れないため、そのままリターンしたときと同じ ${blocks} で計算します。`,
  // Digits typed full-width are what a Japanese input method gives unless told otherwise.
  half_width: '数字は半角で入力してください。',
  redo: '入力し直すには「もう一度実行」を押してください。',
};

// A touch screen's browser zooms by pinching, which leaves the page's letters as they
// are: there the screen's letters shrink to fit a narrow screen. With a mouse a narrow
// window may be the browser's zoom, which shrinking would undo.
const touch_first = matchMedia('(pointer: coarse)');
const grid = new cell_grid(screen_box, read_cell_widths(cell_width_changes),
                           {left_out: words.left_out, fit: () => touch_first.matches});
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

// What a screen reader hears of the screen: the rows the run wrote since the last
// Return, once it asks again (the statistics and the proposed range with the range
// question); the row to hear from next.
let news_from = 0;
/** @type {string} a note on the last answer, heard before what the run wrote after it */
let heard_note = '';

function tell_news() {
  const end = grid.rows_count;
  const lines = spoken_lines((first, last) => grid.lines(first, last), news_from, end, words.news_left_out);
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
    say('データファイルを選ぶか、この画面にドロップしてください（名前を入力しても構いません）。');
  } else {
    say(asks[step.next] || '');
  }
  if (record.full) say(full_message, true);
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
  answer_note.hidden = !reading.kept_default || typed === '';
  if (answer_note.hidden) return;
  const kept = reading.question === 'block_count' ? words.blocks_kept(typed, reading.block_count ?? 10) : words.range_kept(typed);
  // Full-width digits (０-９), what an input method gives unless told otherwise.
  const hint = /[\uff10-\uff19]/.test(typed) ? words.half_width : '';
  answer_note.textContent = [kept, hint, words.redo].filter(Boolean).join('');
  heard_note = answer_note.textContent;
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
  answer_note.hidden = true;
  heard_note = '';
  news_from = 0;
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
    focus_answer();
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
  say('計算しています…');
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
