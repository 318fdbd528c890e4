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
    say('エラーで止まりました。画面の最後の2行に理由が出ています。', true);
  }
}

function on_message(record, message) {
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
  grid.clear();
  answer.disabled = true;
  stop_button.disabled = false;
  document.body.dataset.waiting = '';
  const files = [...chosen.entries()].map(([name, bytes]) => [name, bytes.slice()]);
  const run = runner.start(files, on_message);
  current = run;
  last_record = run.record;
  run.ended.then((record) => ended(run, record));
}

// Files chosen or dropped join the run's folder. A run that asks for the data file's
// name gets them at once and the first one's name in its prompt; otherwise a new run
// starts with them.
async function choose(file_list) {
  const files = [...file_list];
  if (!files.length) return;
  const read = await Promise.all(files.map(async (file) => [file.name, new Uint8Array(await file.arrayBuffer())]));
  for (const [name, bytes] of read) chosen.set(name, bytes);
  last_chosen = read[0][0];
  if (current && current.record.waiting && current.record.waiting.next === awaited.data_file_name) {
    current.add_files(read.map(([name, bytes]) => [name, bytes.slice()]));
    answer.value = last_chosen;
    answer.focus({preventScroll: true});
    say('データファイル名を確かめてリターンを押してください。');
  } else {
    // For the page's own checks: the screen as shown, and how many bytes a file holds.
window.__scoredist_page = {
  screen_text: () => grid.text(),
  written: (name) => last_record?.files.get(name)?.size ?? 0,
  rows: () => grid.rows_count,
};

start_run();
  }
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
