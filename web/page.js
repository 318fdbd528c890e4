// The page: a teacher's run of scoredist, and window.scoredist for scripts and tests.
// The run starts as the page loads and asks for the data file's name, as the console
// does. The teacher chooses or drops the data file; it is put into the run's folder and
// its name into the prompt, where Return starts the reading. The screen shows what the
// console shows, the answers are typed where the console's cursor would be, and the
// table file is offered for download under its own name.
'use strict';

const runner = new program_runner(first_worker);
// Scripts get a worker of their own, started at their first call, so that their runs
// never wait behind the teacher's.
window.scoredist = script_api(() => new program_runner());

const $ = (id) => document.getElementById(id);
const screen_box = $('screen');
const answer = $('answer');
const status_line = $('status');
const downloads = $('downloads');
const stop_button = $('stop');
const again_button = $('again');
const chooser = $('choose');
const columns_box = $('columns');
const column_note = $('column-note');
const rejected_box = $('rejected');
const pictures_box = $('pictures');
const print_view = $('print-view');
const stop_lines = $('stop-lines');
const grid = new cell_grid(screen_box);
grid.sizer.append(answer);

const encoder = new TextEncoder();
const chosen = new Map();  // the run's folder: every file chosen or dropped, by name
let last_chosen = '';     // the name the data file prompt is filled with
let current = null;    // the typed run under way: the handle of program_runner.start
let last_record = null;  // what the last run wrote, for its downloads
let composing = false;  // an input method is composing: Return confirms it, not the answer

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

function base_name(name) {
  const parts = name.split('/');
  return parts[parts.length - 1];
}

// A download link for each file the run wrote, once the table file is complete (the last
// wait) or the run has ended; its bytes are taken when it is clicked.
function offer_downloads(record) {
  for (const name of record.written) {
    if (downloads.querySelector(`a[data-name="${CSS.escape(name)}"]`)) continue;
    const link = document.createElement('a');
    link.dataset.name = name;
    link.download = base_name(name);
    link.href = '#';
    link.textContent = `${name} をダウンロード`;
    link.addEventListener('click', () => {
      if (link.dataset.url) URL.revokeObjectURL(link.dataset.url);
      link.dataset.url = URL.createObjectURL(record.files.get(name).blob('text/plain'));
      link.href = link.dataset.url;
      // Return goes on to the run after the download, as the console's last wait asks.
      if (!answer.disabled) setTimeout(() => answer.focus({preventScroll: true}), 0);
    });
    downloads.append(link);
  }
  downloads.hidden = downloads.childElementCount === 0;
}

function clear_downloads() {
  for (const link of downloads.querySelectorAll('a')) {
    if (link.dataset.url) URL.revokeObjectURL(link.dataset.url);
  }
  downloads.replaceChildren();
  downloads.hidden = true;
}

const full_message = 'ブラウザの中のファイルが上限の 256 MiB に達したため、得点分布ファイルを書き続けられませんでした' +
  '（ディスクがいっぱいになったときと同じ止まり方です）。分割数を減らしてもう一度実行してください。';

function ask(step, record) {
  answer.disabled = false;
  answer.readOnly = false;
  answer.value = step.next === awaited.data_file_name ? last_chosen : '';
  place_answer();
  answer.focus({preventScroll: true});
  answer.setSelectionRange(answer.value.length, answer.value.length);
  const asks = {
    [awaited.data_file_name]: 'データファイル名を確かめてリターンを押してください。',
    [awaited.return_after_no_dot]: 'リターンを押すと終わります。',
    [awaited.return_after_capacity]: 'データが多すぎます。リターンを押すと終わります。',
    [awaited.score_range]: '最小値と最大値を入力してリターン（そのままリターンで表示の範囲）。',
    [awaited.block_count]: '分割数を入力してリターン（そのままリターンで 10）。',
    [awaited.final_return]: '得点分布ファイルができました。ダウンロードできます。リターンで終わります。',
  };
  if (step.next === awaited.final_return) offer_downloads(record);
  if (step.next === awaited.data_file_name && !last_chosen) {
    say('データファイルを選ぶか、この画面にドロップしてください（名前を入力しても構いません）。');
  } else {
    say(asks[step.next] || '');
  }
  if (record.full) say(full_message, true);
  document.body.dataset.waiting = String(step.next);
  // The first question drawn: the page is ready for the teacher (bench/web.mjs reads it).
  if (!performance.getEntriesByName('first-prompt').length) {
    requestAnimationFrame(() => performance.mark('first-prompt'));
  }
}

function ended(run, record) {
  if (current !== run) return;  // a run that a new one replaced
  answer.disabled = true;
  stop_button.disabled = true;
  current = null;
  document.body.dataset.waiting = String(awaited.nothing);
  offer_downloads(record);
  if (record.stopped) {
    grid.echo('^C');
    say('止めました。それまでに書かれた得点分布ファイルはダウンロードできます。');
  } else if (record.crashed !== null) {
    say('プログラムが途中で異常終了しました（ブラウザのメモリが足りないなど）。それまでに書かれた得点分布ファイルはダウンロードできます。', true);
  } else if (record.full) {
    say(full_message, true);
  } else if (record.status === 0) {
    say(record.written.size ? '終わりました。得点分布ファイルをダウンロードできます。' : '終わりました。');
  } else {
    say('エラーで止まりました。止まった場所と理由は次のとおりです（画面にも出ています）。', true);
  }
  // A fatal stop's lines (standard error) also here, where the teacher looks: on the
  // screen they may stand far up, amid the mini map.
  stop_lines.textContent = new TextDecoder().decode(record.errors.bytes()).replace(/\n$/, '');
  stop_lines.hidden = record.stopped || record.crashed !== null || record.status === 0 || !stop_lines.textContent;
}

let print_source = null;  // what the print view shows once printing begins

function clear_results() {
  rejected_box.hidden = true;
  pictures_box.hidden = true;
  print_source = null;
  print_view.replaceChildren();
  delete print_view.dataset.ready;
}

window.addEventListener('beforeprint', () => {
  if (!print_source || print_view.childElementCount) return;
  fill_print_view(print_view, print_source.name, print_source.table, print_source.pictures);
});

// The table file's name up to and including its dot, for the pictures' names.
function picture_stem(record) {
  const table = [...record.written].find((name) => name.endsWith('.tbl.txt'));
  return table ? base_name(table).slice(0, -'tbl.txt'.length) : 'scoredist.';
}

function on_message(record, message) {
  if (message.type === 'rejected' && current && current.record === record) {
    show_rejected(rejected_box, record.rejected, current.handed);
  }
  if (message.type === 'pictures' && current && current.record === record) {
    show_pictures(pictures_box, record.pictures, picture_stem(record));
    // The print view is made when printing begins: a run of many blocks has large
    // pictures, and the page keeps to the screen until then.
    const table = [...record.written].find((name) => name.endsWith('.tbl.txt'));
    if (table) {
      print_source = {name: record.rejected?.name ?? last_chosen, table: record.files.get(table), pictures: record.pictures};
      print_view.dataset.ready = 'true';
    }
  }
  if (message.type === 'write' && (message.target === 1 || message.target === 2)) grid.write(message.bytes);
  if (message.type === 'full') say(full_message, true);
  if (message.type === 'step') {
    if (message.next === awaited.nothing) return;
    ask(message, record);
  }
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
  document.body.dataset.waiting = '';
  const files = [...chosen.entries()].map(([name, bytes]) => [name, bytes.slice()]);
  const run = runner.start(files, on_message);
  run.handed = handed;
  current = run;
  last_record = run.record;
  run.ended.then((record) => ended(run, record));
}

// The data file the page handed the run last: {name, study, prepared, changed}, or null
// for a file handed as it came without a look (none yet).
let handed = null;
let data_file = null;  // the data file chosen last: {name, bytes, study}

// A data file handed to the run under its own name: at once to a run that asks for the
// data file's name, with its name in the prompt; otherwise to a new run.
function hand_data_file(name, bytes) {
  chosen.set(name, bytes);
  last_chosen = name;
  if (current && current.record.status === null && current.record.waiting &&
      current.record.waiting.next === awaited.data_file_name) {
    current.add_files([[name, bytes.slice()]]);
    current.handed = handed;
    answer.value = last_chosen;
    answer.focus({preventScroll: true});
    say('データファイル名を確かめてリターンを押してください。');
  } else {
    start_run();
  }
}

// Column `c` of the chosen data file as the scores: the file of that column alone, or
// the file as it came when the program reads that already.
function use_column(c) {
  const {name, bytes, study} = data_file;
  const prepared = prepare_column(study, c);
  handed = {name, study, prepared, changed: prepared.changed, column: c};
  column_note.hidden = !prepared.changed;
  column_note.textContent = prepared.changed
    ? `${name} の ${column_name(study, c)}を得点として読みます。${prepared.changes.map((change) => `${change}。`).join('')}`
    : '';
  mark_column(c);
  if (!columns_box.hidden) {
    $('columns-question').textContent = `得点の列は${column_name(study, c)}です。` +
      'ほかの列で実行するときは、その列の見出しを押してください。';
    $('columns-confirm').hidden = true;
  }
  hand_data_file(name, prepared.changed ? prepared.bytes : bytes);
}

// The first rows as a table whose columns are picked by their heads (or any of their
// cells), the proposed one marked; the proposal is confirmed with its own button.
const rows_previewed = 8;
function show_columns(study, proposed) {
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
  const body = study.rows.slice(study.header ? 1 : 0, (study.header ? 1 : 0) + rows_previewed).map((row) => {
    const tr = document.createElement('tr');
    for (let c = 0; c < study.columns; ++c) {
      const td = document.createElement('td');
      td.dataset.column = String(c);
      td.textContent = row.cells[c]?.text ?? '';
      tr.append(td);
    }
    return tr;
  });
  const table = $('columns-table');
  table.replaceChildren(document.createElement('thead'), document.createElement('tbody'));
  table.tHead.append(head);
  table.tBodies[0].append(...body);
  table.dataset.proposed = String(proposed);
  const why = {
    header: '1 行目は見出しのようです',
    in_order: '1 列目は 1, 2, 3, … と並ぶ番号のようです',
    not_scores: '1 列目のほとんどは数として読めません（氏名などのようです）',
  }[study.reason];
  $('columns-question').textContent = `${data_file.name} の ${why}。${column_name(study, proposed)}を得点として読みます。` +
    'よければ「この列で読む」を、ほかの列ならその列の見出しを押してください。';
  $('columns-confirm').textContent = `この列で読む（${column_name(study, proposed)}）`;
  $('columns-confirm').hidden = false;
  columns_box.hidden = false;
  mark_column(proposed, true);
  $('columns-confirm').focus({preventScroll: true});
  columns_box.scrollIntoView({block: 'nearest'});
  say('得点の列を確かめてください。');
}

// Marks the column in use (or proposed, before the teacher has said).
function mark_column(c, proposal = false) {
  for (const cell of columns_box.querySelectorAll('[data-column]')) {
    const here = cell.dataset.column === String(c);
    cell.classList.toggle('chosen', here);
    if (cell.tagName === 'BUTTON') cell.setAttribute('aria-pressed', String(here));
  }
  columns_box.dataset.column = String(c);
  columns_box.dataset.confirmed = String(!proposal);
}

// Files chosen or dropped join the run's folder; the first is the data file. When its
// first column is not the scores the teacher is asked for the column first.
async function choose(file_list) {
  const files = [...file_list];
  if (!files.length) return;
  columns_box.hidden = true;  // until this file has been looked at
  const read = await Promise.all(files.map(async (file) => [file.name, new Uint8Array(await file.arrayBuffer())]));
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
    show_columns(study, study.proposed);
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
  document.body.dataset.waiting = '';  // the run computes
  grid.echo(typed);
  say('計算しています…');
  current.give_line(encoder.encode(typed));
});

chooser.addEventListener('change', () => {
  choose(chooser.files);
  chooser.value = '';
});
stop_button.addEventListener('click', () => runner.stop());
again_button.addEventListener('click', start_run);
screen_box.addEventListener('click', () => { if (!answer.disabled) answer.focus({preventScroll: true}); });
$('columns-confirm').addEventListener('click', () => use_column(Number($('columns-table').dataset.proposed)));
// A column's head or any of its cells picks it: one click or tap, also for a second run.
$('columns-table').addEventListener('click', (event) => {
  const cell = event.target.closest('[data-column]');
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
  if (![...event.dataTransfer.types].includes('Files')) return;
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
  if (event.dataTransfer.files.length) choose(event.dataTransfer.files);
});

// For the page's own checks: the screen as shown, and how many bytes a file holds.
window.__scoredist_page = {
  screen_text: () => grid.text(),
  written: (name) => last_record?.files.get(name)?.size ?? 0,
  rows: () => grid.rows_count,
};

start_run();
// Served from a web server, the page is kept for use offline and tells of a new version.
if (/^https?:$/.test(location.protocol)) import('./offline.js').then((offline) => offline.keep_offline(document.querySelector('header')));
