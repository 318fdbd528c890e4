// The teacher's path through the page, one function per step, for the checks of every
// browser engine: the file chosen, the column chooser, the answers, the statistics, the
// rejected lines, the pictures, the downloads and the print view. Each step acts as a
// person does (chooses, clicks, taps, types, reads what is shown) and returns what the
// page shows; the checks hold it against the console program (console_run).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync, readdirSync} from 'node:fs';
import path from 'node:path';
import {console_run, top} from './console_run.mjs';

export {console_run, top};


// axe-core's WCAG 2.x A and AA rules (axe-core as web/package-lock.json pins it, in the
// folder SCOREDIST_PAGE_MODULES names) over the page as it stands: each rule broken, with
// the elements that break it. Evaluated through the browser's own channel, which the
// page's Content-Security-Policy (no inline script) leaves open to a check.
export const wcag_a_aa = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];
export async function axe_violations(page) {
  if (!await page.evaluate(() => typeof window.axe === 'object')) {
    const modules = process.env.SCOREDIST_PAGE_MODULES;
    assert.ok(modules, 'SCOREDIST_PAGE_MODULES names the folder that holds axe-core (tools/web-page-deps.sh)');
    await page.evaluate(readFileSync(path.join(modules, 'axe-core/axe.min.js'), 'utf8'));
  }
  return page.evaluate(async (tags) => {
    const result = await window.axe.run(document, {runOnly: {type: 'tag', values: tags}, resultTypes: ['violations']});
    return result.violations.map((v) => ({rule: v.id, nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary}`)}));
  }, wcag_a_aa);
}

// What a screen reader last heard of the screen (the page's log of its new lines), a
// line an entry.
export const heard = (page) => page.evaluate(() => document.getElementById('news').lastElementChild?.textContent ?? '');

// The note beside the prompt on the last answer, '' when none is shown.
export const answer_note = (page) => page.evaluate(() => {
  const note = document.getElementById('answer-note');
  return note.hidden ? '' : note.textContent;
});

// A fresh page; `touch` for a device with a touch screen, `scale` device pixels to a CSS
// pixel (a window of half the width at scale 2 is that window at the browser's 200%).
export async function open_page(browser, url, {viewport = {width: 1100, height: 900}, touch = false, scale = 1} = {}) {
  const context = await browser.newContext({viewport, acceptDownloads: true, hasTouch: touch, deviceScaleFactor: scale});
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  await page.waitForSelector('body[data-waiting="data_file_name"]');
  return {page, context, problems};
}

export const waiting_for = (page, what) => page.waitForSelector(`body[data-waiting="${what}"]`);

// Step 1, the file chosen with the button: resolves with 'asked' when the page shows
// the column chooser, 'ready' when a name stands in the prompt (`name`, or the name of the
// file the page made of it, which begins as `name` does), 'refused' when the page says in
// the status line why it starts no run.
export async function choose_file(page, {name, bytes}) {
  // The status line emptied first: a refusal is the page's alarm said after the choice.
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.setInputFiles('#choose', {name, mimeType: 'text/csv', buffer: Buffer.from(bytes)});
  const handle = await page.waitForFunction((n) => {
    if (!document.getElementById('columns').hidden) return 'asked';
    const status = document.getElementById('status');
    if (status.classList.contains('alarm') && status.textContent !== '') return 'refused';
    const stem = n.includes('.') ? n.slice(0, n.lastIndexOf('.')) : n;
    const value = document.getElementById('answer').value;
    return (value === n || value.startsWith(`${stem}_`)) && document.body.dataset.waiting === 'data_file_name' ? 'ready' : false;
  }, name);
  return handle.jsonValue();
}

// Step 1 by the keyboard: the file button reached with Tab, and Return on it opens the
// file chooser, where the file is chosen; in an engine whose driver is not told of the
// chooser (`chooser` false), its file upload stands for the system's dialog. Resolves as
// choose_file does.
export async function choose_file_by_keyboard(page, {name, bytes}, {chooser = true} = {}) {
  // As a teacher does, once the page asks for the file: until then the page may still
  // put the focus in the answer box, under the key about to be pressed.
  await page.waitForFunction(() => document.body.dataset.waiting === 'data_file_name');
  await reach(page, '#choose');
  if (chooser) {
    // On a loaded machine Chromium now and then lets a Return on the file button pass
    // without opening its chooser: the button is reached and pressed again, as a person
    // who sees no dialog does.
    let shown = null;
    for (let tries = 0; !shown && tries < 3; ++tries) {
      if (tries) await reach(page, '#choose');
      [shown] = await Promise.all([page.waitForEvent('filechooser', {timeout: 10000}).catch(() => null), page.keyboard.press('Enter')]);
    }
    assert.ok(shown, 'Return on the file button opens the file chooser');
    await shown.setFiles({name, mimeType: 'text/csv', buffer: Buffer.from(bytes)});
  } else {
    await page.setInputFiles('#choose', {name, mimeType: 'text/csv', buffer: Buffer.from(bytes)});
  }
  const handle = await page.waitForFunction((n) => {
    if (!document.getElementById('columns').hidden) return 'asked';
    return document.getElementById('answer').value === n && document.body.dataset.waiting === 'data_file_name' ? 'ready' : false;
  }, name);
  return handle.jsonValue();
}

// Step 3 by the keyboard alone: the answer box has the focus the page gave it, the
// answer is typed and Return pressed; waits for the next question.
export async function answer_by_keyboard(page, text, next) {
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'answer', `the answer box has the focus before ${next}`);
  if (text) await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await waiting_for(page, next);
}

// Step 2, the column chooser as shown: its question, the columns' heads, the rows of the
// preview, the proposed column; null when nothing is asked.
export async function column_chooser(page) {
  return page.evaluate(() => {
    const box = document.getElementById('columns');
    if (box.hidden) return null;
    const table = document.getElementById('columns-table');
    return {
      question: document.getElementById('columns-question').textContent,
      heads: [...table.tHead.rows[0].cells].map((cell) => cell.textContent),
      rows: [...table.tBodies[0].rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
      proposed: Number(box.dataset.column),
      // The confirming button as shown, once the teacher has said: none.
      confirm: document.getElementById('columns-confirm').getClientRects().length
        ? document.getElementById('columns-confirm').textContent : null,
    };
  });
}

// Tab until the control has the focus, or Shift+Tab to one above the focus, as a person
// goes the short way (and never out of the page into the browser's own controls, which a
// headless Firefox does not give the focus back from).
async function reach(page, selector) {
  const above = await page.evaluate((s) => {
    const target = document.querySelector(s);
    const focused = document.activeElement;
    return !!target && !!focused && focused !== document.body &&
      (target.compareDocumentPosition(focused) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  }, selector);
  let reached = false;
  for (let i = 0; i < 40 && !reached; ++i) {
    reached = await page.evaluate((s) => document.activeElement === document.querySelector(s), selector);
    if (!reached) await page.keyboard.press(above ? 'Shift+Tab' : 'Tab');
  }
  assert.ok(reached, `${selector} is reached with ${above ? 'Shift+Tab' : 'Tab'}`);
}

async function press(page, selector, how) {
  if (how === 'touch') {
    await page.tap(selector);
  } else if (how === 'keyboard') {
    await reach(page, selector);
    await page.keyboard.press('Enter');
  } else {
    await page.click(selector);
  }
}

// Step 2, the proposal confirmed, or another column picked (from 0), by 'click',
// 'touch' or 'keyboard'; resolves once `name` stands in the prompt: the name of the file
// the page made of the column (`year_得点.csv`), or the data file's own.
export async function confirm_column(page, name, how = 'click') {
  await press(page, '#columns-confirm', how);
  await prompt_holds(page, name);
}

export async function pick_column(page, name, column, how = 'click') {
  await press(page, `.column-pick[data-column="${column}"]`, how);
  await prompt_holds(page, name);
}

// `name` null: whatever name the page gave the file, once the column is confirmed.
async function prompt_holds(page, name) {
  await page.waitForFunction((n) => (n === null ? document.getElementById('columns').dataset.confirmed === 'true' &&
                                     document.getElementById('answer').value !== ''
    : document.getElementById('answer').value === n) && document.body.dataset.waiting === 'data_file_name', name);
}

// The line that says which column was read and what was changed ('' when none).
export const column_note = (page) => page.evaluate(() => {
  const note = document.getElementById('column-note');
  return note.hidden ? '' : note.textContent;
});

// Step 3, the answers: Return on the name in the prompt, then each answer typed and
// Return; waits for the next question (by the names of scoredist::awaited).
export async function answer(page, text, next) {
  await page.focus('#answer');
  if (text) await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await waiting_for(page, next);
}

// A whole run from the name in the prompt: range and block count answered, up to the
// last Return.
export async function run_to_the_end(page, range = '', blocks = '') {
  await answer(page, '', 'score_range');
  await answer(page, range, 'block_count');
  await answer(page, blocks, 'final_return');
}

export const screen_text = (page) => page.evaluate(() => window.__scoredist_page.screen_text());

// Step 4, the statistics as the screen shows them, by their labels, as text.
export function statistics_of(screen) {
  const figures = {};
  for (const [label, key] of [['受験者数', 'examinees'], ['エラー/欠席', 'errors'], ['最 高 点', 'max'],
                              ['最 低 点', 'min'], ['平 均 点', 'mean'], ['標準偏差', 'sd']]) {
    const match = new RegExp(`^ {10}${label}> *(\\S+)`, 'm').exec(screen);
    figures[key] = match ? match[1] : null;
  }
  return figures;
}

export async function statistics(page) {
  return statistics_of(await screen_text(page));
}

// Step 5, the rejected lines as listed: how many the heading counts, the note of those
// not shown (null when there is none), and each row shown.
export async function rejected_lines(page) {
  await page.waitForSelector('#rejected:not([hidden])');
  return page.evaluate(() => {
    const box = document.getElementById('rejected');
    const more = box.querySelector('.more');
    return {
      count: Number(box.dataset.count),
      heading: box.querySelector('h2').textContent,
      more: more.hidden ? null : more.textContent,
      rows: [...box.querySelectorAll('tbody tr')].map((row) => ({
        line: Number(row.cells[0].textContent), text: row.cells[1].textContent,
        ...(row.cells[2]?.textContent ? {reason: row.cells[2].textContent} : {})})),
    };
  });
}

// Step 6, the pictures as shown on the page: each one's SVG text and its bars.
export async function pictures(page) {
  await page.waitForSelector('#pictures:not([hidden]) .picture.blocks svg');
  return page.evaluate(() => {
    const read = (kind) => {
      const svg = document.querySelector(`.picture.${kind} svg`);
      return {
        svg: svg.outerHTML,
        bars: [...svg.querySelectorAll('rect.bar')].map((bar) => ({
          key: Number(bar.dataset.block ?? bar.dataset.score), n: Number(bar.dataset.n),
          height: Number(bar.getAttribute('height')), y: Number(bar.getAttribute('y'))})),
        counts: [...svg.querySelectorAll('text.count-label')].map((label) => Number(label.textContent)),
        shown: svg.getBoundingClientRect().width,
      };
    };
    return {blocks: read('blocks'), scores: read('scores')};
  });
}

// Step 7, a download by the name it offers: the file's bytes.
export async function download(page, name) {
  const link = `[data-name="${name}"]`;
  await page.waitForSelector(link);
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(link)]);
  assert.equal(file.suggestedFilename(), path.basename(name));
  return readFileSync(await file.path());
}

// A download under the last part of `name`; any other does not count (and one that never
// comes fails the step).
const named = (name) => (file) => file.suggestedFilename() === path.basename(name);

// Step 7 by the keyboard alone: Tab to the download, then Return; the file's bytes.
export async function download_by_keyboard(page, name) {
  const selector = `[data-name="${name}"]`;
  await page.waitForSelector(selector);
  const [file] = await Promise.all([page.waitForEvent('download', {predicate: named(name)}), press(page, selector, 'keyboard')]);
  return readFileSync(await file.path());
}

// Return once more on the control that has the focus: the same download again.
export async function download_again(page, name) {
  const [file] = await Promise.all([page.waitForEvent('download', {predicate: named(name)}), page.keyboard.press('Enter')]);
  return readFileSync(await file.path());
}

const png_signature = Buffer.from('89504e470d0a1a0a', 'hex');

// A whole run of year.csv's 得点 column by the keyboard alone (the file button, the column
// confirmed, the answers, every download: the column file, the table file, both pictures
// as SVG and PNG, the last Return), each download against what it must be: the one column
// the page made, the console's table file on it, the pictures shown, all named after the
// file and the column's head. The SVG is taken
// twice by Return, as a teacher who is not sure it worked presses again. `chooser` as for
// choose_file_by_keyboard.
export async function check_keyboard_downloads(page, year, {chooser = true} = {}) {
  assert.equal(await choose_file_by_keyboard(page, {name: 'year.csv', bytes: year}, {chooser}), 'asked');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'columns-confirm', 'the chooser\'s button has the focus');
  await page.keyboard.press('Enter');
  await prompt_holds(page, 'year_得点.csv');
  for (const [text, next] of [['', 'score_range'], ['0 100', 'block_count'], ['10', 'final_return']]) {
    await answer_by_keyboard(page, text, next);
  }
  const one_column = Buffer.from(year.toString().split('\r\n').slice(1).filter((l) => l !== '')
    .map((l) => l.split(',')[0]).join('\n') + '\n');
  const expected = console_run({'year_得点.csv': one_column}, 'year_得点.csv\n0 100\n10\n\n');
  assert.ok((await download_by_keyboard(page, 'year_得点.tbl.txt')).equals(expected.files['year_得点.tbl.txt']), 'the table file');
  assert.ok((await download_by_keyboard(page, 'year_得点.csv')).equals(one_column), 'the column file the run read');
  const shown = await pictures(page);
  for (const kind of ['blocks', 'scores']) {
    const svg = (await download_by_keyboard(page, `year_得点.${kind}.svg`)).toString();
    assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"'), `year_得点.${kind}.svg is an SVG`);
    assert.equal((svg.match(/<rect class="bar"/g) ?? []).length, shown[kind].bars.length, `year_得点.${kind}.svg has the bars shown`);
    assert.equal((await download_again(page, `year_得点.${kind}.svg`)).toString(), svg, `year_得点.${kind}.svg a second time`);
    const png = await download_by_keyboard(page, `year_得点.${kind}.png`);
    assert.ok(png.subarray(0, 8).equals(png_signature), `year_得点.${kind}.png is a PNG`);
  }
  // After the downloads Return still ends the run, from the answer box reached again;
  // the focus then goes on to the table file's download.
  await reach(page, '#answer');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'nothing');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'year_得点.tbl.txt', 'the focus once the run is over');
}

// Step 8, the print view: printed to PDF (A4 portrait), which is when the page makes it,
// and each page turned into PNG with pdftoppm; resolves with the PDF's path, the pages'
// PNGs and what the print shows.
export async function print_view(page, folder, name) {
  await page.waitForSelector('#print-view[data-ready="true"]', {state: 'attached'});
  const pdf = path.join(folder, `${name}.pdf`);
  await page.pdf({path: pdf, format: 'A4', printBackground: true, preferCSSPageSize: true});
  await page.emulateMedia({media: 'print'});
  const shown = await page.evaluate(() => ({
    text: document.getElementById('print-view').innerText,
    buttons: [...document.querySelectorAll('button, label.button, a')].filter((b) => b.getClientRects().length).length,
    pictures: document.querySelectorAll('#print-view svg').length,
  }));
  await page.emulateMedia({media: null});
  const made = spawnSync('pdftoppm', ['-r', '70', '-png', pdf, path.join(folder, name)], {encoding: 'utf8'});
  assert.equal(made.status, 0, made.stderr);
  const info = spawnSync('pdfinfo', [pdf], {encoding: 'utf8'}).stdout;
  const pngs = readdirSync(folder).filter((f) => f.startsWith(`${name}-`) && f.endsWith('.png')).sort()
    .map((f) => path.join(folder, f));
  return {pdf, pngs, info, ...shown};
}

// The print view's figures as it shows them, once print_view has made it: the
// statistics ([label, value] each), the block table's heading, heads and rows; with the
// core's records and block rows the page made them from.
export async function printed_figures(page) {
  return page.evaluate(() => {
    const box = document.getElementById('print-view');
    const cells = (row) => [...row.cells].map((cell) => cell.textContent);
    const [statistics, blocks] = box.querySelectorAll('table');
    const {records, block_rows} = window.__scoredist_page.figures();
    return {statistics: [...statistics.rows].map(cells), title: box.querySelector('h2').textContent,
            head: cells(blocks.rows[0]), rows: [...blocks.rows].slice(1).map(cells), records, block_rows};
  });
}

// The blocks of the mini map as the screen shows them: block number -> N.
export const mini_map = (screen) => counts_of(screen, /^ +(\d+)\] +-?[\d.]+ +(\d+)/gm);

// The whole-number chart of the table file: score -> N.
export const chart_rows = (table) => counts_of(table.toString(), /^ *(\d+) \|[* ]*\| +(\d+)/gm);

function counts_of(text, pattern) {
  return new Map([...text.matchAll(pattern)].map((m) => [Number(m[1]), Number(m[2])]));
}

// A picture's bars (as pictures() reads them) against `counts`: one for each count above
// 0, each as tall as its count against the count axis and standing on it.
export function bars_match(picture, counts, what) {
  const plot_height = 450 - 56 - 72;
  const axis_top = Math.max(...picture.counts);
  const drawn = new Map(picture.bars.map((bar) => [bar.key, bar]));
  const with_members = [...counts].filter(([, n]) => n > 0);
  assert.equal(drawn.size, with_members.length, `${what}: one bar per count above 0`);
  for (const [key, n] of with_members) {
    const bar = drawn.get(key);
    assert.ok(bar, `${what}: a bar for ${key}`);
    assert.equal(bar.n, n, `${what} ${key}`);
    assert.ok(Math.abs(bar.height - plot_height * n / axis_top) <= 0.06, `${what} ${key}: height ${bar.height}`);
    assert.ok(Math.abs(bar.y + bar.height - (56 + plot_height)) <= 0.11, `${what} ${key} stands on the axis`);
  }
}

// The 36 students of tests/web/unit/sheets/title_summary.xlsx, as make_sheets.py writes them.
export const title_summary_scores = [72, 85, 64, 58, 91, 77, 69, 80, 55, 73, 88, 62, 70, 66, 94, 59, 75, 81, 68, 74,
                                     63, 87, 71, 79, 52, 90, 67, 76, 83, 60, 78, 65, 86, 57, 84, 73];

// The summary beside the console, by its labels; null while it is not shown.
export const summary = (page) => page.evaluate(() => {
  const box = document.getElementById('summary');
  if (box.hidden) return null;
  const labels = [...box.querySelectorAll('dt')].map((dt) => dt.textContent);
  const values = [...box.querySelectorAll('dd')].map((dd) => dd.textContent);
  return Object.fromEntries(labels.map((label, i) => [label, values[i]]));
});

// The rows the page lists as left out, each as its row number and why.
export const rows_left_out = (page) => page.evaluate(() => {
  const box = document.getElementById('left-out');
  if (box.hidden) return [];
  return [...box.querySelectorAll('tbody tr')].map((row) => [Number(row.cells[0].textContent), row.cells[1].textContent]);
});

// The teacher's path for a spreadsheet file with a title row above the header and the
// sheet's own rows of 平均, 最高 and 最低 under the students (title_summary.xlsx or .ods):
// the page proposes 得点 naming the test, leaves the other rows out and lists them, and
// the run's figures and table file are the console's on the students' scores alone; the
// downloads and the pictures carry the file's name, the column's head and the test's.
// Resolves with the console's run of those scores; `asked` sees the page while it asks.
export async function check_spreadsheet_path(page, name, bytes, how = 'click', asked = async () => {}) {
  assert.equal(await choose_file(page, {name, bytes}), 'asked');
  const chooser = await column_chooser(page);
  assert.match(chooser.question, /^title_summary\.\w+（2年1組 第2回定期考査）：見出しの行があります。3 列目（C 列「得点」）を得点として読みます。/);
  assert.deepEqual(chooser.heads, ['1 列目（A 列「出席番号」）', '2 列目（B 列「氏名」）', '3 列目（C 列「得点」）']);
  assert.deepEqual(chooser.rows[0], ['1', '生徒01', '72']);
  await asked();
  const stem = `${name.slice(0, name.lastIndexOf('.'))}_得点`;
  await confirm_column(page, `${stem}.csv`, how);
  assert.deepEqual(await rows_left_out(page), [[1, '見出しより上の表題の行'], [2, '見出しの行'], [39, '集計の行（平均）'],
                                               [40, '集計の行（最高）'], [41, '集計の行（最低）'], [43, '表の下の注記の行']]);
  await run_to_the_end(page, '0 100', '10');
  const one_column = Buffer.from(title_summary_scores.join('\n') + '\n');
  const expected = console_run({[`${stem}.csv`]: one_column}, `${stem}.csv\n0 100\n10\n\n`);
  assert.deepEqual(await statistics(page), statistics_of(expected.screen.toString()), 'the statistics of the 36 students');
  const figures = await statistics(page);
  assert.equal(figures.examinees, '36');
  // The summary beside the console: the screen's figures, and the median of the 36.
  assert.deepEqual(await summary(page), {受験者数: '36', 'エラー/欠席': '0', 平均点: figures.mean, 標準偏差: figures.sd,
                                        最高点: figures.max, 最低点: figures.min, 中央値: '73.00'});
  assert.ok((await download(page, `${stem}.tbl.txt`)).equals(expected.files[`${stem}.tbl.txt`]), 'the table file');
  assert.ok((await download(page, `${stem}.csv`)).equals(one_column), 'the column file the run read');
  const shown = await pictures(page);
  assert.match(shown.blocks.svg, /<title>2年1組 第2回定期考査 得点 ブロックごとの人数<\/title>/);
  return expected;
}
