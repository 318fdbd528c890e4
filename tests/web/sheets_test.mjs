// The sheets teachers keep, in headless Chromium: the spreadsheet files LibreOffice saves
// on the teacher's path; for every sheet of a table of them, window.scoredist.prepare's
// column and the run's figures against the console on the students' scores alone; the
// files the page refuses, and those it stops before a run; hostile and large files (a
// quote never closed, a stray byte, thousands of files at once, 2 million rejected lines,
// 60, 100 and 300 MB, spreadsheet files of a year and of some 45 MB of XML) with the
// page's tasks timed and the next run unharmed; the page opened without its folder.
import {test, after} from 'node:test';
import assert from 'node:assert/strict';
import {copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, openSync, writeSync, closeSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve_site_to_chromium, site} from './browser.mjs';
import {strToU8, zipSync} from './unit/sheet_tools.mjs';
import {
  answer, check_spreadsheet_path, summary, choose_file, column_chooser, column_note, confirm_column, console_run, open_page, pick_column,
  rejected_lines, run_to_the_end, statistics, statistics_of, top, waiting_for,
} from './teacher_path.mjs';

const shots = process.env.SCOREDIST_SHOTS || path.join(top, 'build-web/shots');
const fixtures = path.join(top, 'tests/web/unit/sheets');
const utf8 = (text) => Buffer.from(text, 'utf8');
const scratch = mkdtempSync(path.join(os.tmpdir(), 'scoredist-sheets-'));

// The 36 students' scores of the sheets make_sheets.py writes.
const class_scores = [72, 85, 64, 58, 91, 77, 69, 80, 55, 73, 88, 62, 70, 66, 94, 59, 75, 81, 68, 74,
                      63, 87, 71, 79, 52, 90, 67, 76, 83, 60, 78, 65, 86, 57, 84, 73];

let server;
let browser;
serve_site_to_chromium(shots, (s, b) => {
  server = s;
  browser = b;
});
after(() => rmSync(scratch, {recursive: true, force: true}));

// The status line as shown, and whether it is an alarm.
const status = (page) => page.evaluate(() => ({text: document.getElementById('status').textContent,
                                              alarm: document.getElementById('status').classList.contains('alarm')}));

// How long the page's main thread is held up, from now on: a timer that asks for its turn
// every 5 ms records each gap over 50 ms between two turns (a task of the page's runs in
// such a gap). Headless Chromium reports no long tasks to their observer; the gaps are what
// a teacher feels.
const watch_long_tasks = (page) => page.evaluate(() => {
  window.__long_tasks = [];
  clearTimeout(window.__beat);
  let last = performance.now();
  const beat = () => {
    const now = performance.now();
    if (now - last > 50) window.__long_tasks.push(now - last);
    last = now;
    window.__beat = setTimeout(beat, 5);
  };
  beat();
});
const long_tasks = (page) => page.evaluate(() => window.__long_tasks);

for (const ending of ['xlsx', 'ods']) {
  test(`${ending} with a title row and summary rows: the students' figures, the rows left out, the names`, async () => {
    const {page, context, problems} = await open_page(browser, server.url);
    await check_spreadsheet_path(page, `title_summary.${ending}`, readFileSync(path.join(fixtures, `title_summary.${ending}`)), 'click',
                                 () => page.screenshot({path: path.join(shots, `sheet-${ending}-asked.png`)}));
    await page.evaluate(() => document.fonts.ready);
    await page.evaluate(() => { document.getElementById('left-out').open = true; });
    await page.screenshot({path: path.join(shots, `sheet-${ending}.png`), fullPage: true});
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('an .xlsx of several sheets: the teacher picks the sheet, then the column; each run its own names', async () => {
  const {page, context, problems} = await open_page(browser, server.url);
  assert.equal(await choose_file(page, {name: 'subjects.xlsx', bytes: readFileSync(path.join(fixtures, 'subjects.xlsx'))}), 'asked');
  const sheets = await page.evaluate(() => ({shown: !document.querySelector('.sheet-choice').hidden,
    names: [...document.querySelectorAll('#sheet-select option')].map((o) => o.textContent)}));
  assert.deepEqual(sheets, {shown: true, names: ['1組', '2組', 'メモ']});
  assert.match((await column_chooser(page)).question, /得点の列が複数あります（国語、数学、英語、合計）/);
  await page.selectOption('#sheet-select', '1');
  await page.waitForFunction(() => document.querySelector('#columns-table tbody tr td:nth-child(2)')?.textContent === '生徒01' &&
                                   document.querySelector('#columns-table tbody tr td:nth-child(3)')?.textContent === '85');
  await page.click('.column-pick[data-column="2"]');
  await page.waitForFunction(() => document.getElementById('answer').value === 'subjects_国語.csv');
  assert.match(await column_note(page), /シート「2組」を読みます。/);
  await run_to_the_end(page, '0 100', '10');
  const expected = console_run({'subjects_国語.csv': utf8(class_scores.slice(1, 13).join('\n') + '\n')}, 'subjects_国語.csv\n0 100\n10\n\n');
  assert.deepEqual(await statistics(page), statistics_of(expected.screen.toString()));
  assert.deepEqual(problems, []);
  await context.close();
});

// The students' scores of each sheet, and the column the teacher means.
const students = (scores) => scores.map((s, i) => `${i + 1},生徒${i + 1},${s}`).join('\n');
const table_of_sheets = [
  {what: 'a title row above the header', name: '2年1組.csv', bytes: utf8(`2年1組 第2回定期考査\n出席番号,氏名,得点\n${students(class_scores)}\n`),
   head: '得点', index: 2, scores: class_scores},
  {what: 'the sheet\'s own rows under the students', name: 'a.csv',
   bytes: utf8(`出席番号,氏名,得点\n${students(class_scores)}\n,平均,71.36\n,最高,94\n,最低,52\n`), head: '得点', index: 2, scores: class_scores},
  {what: 'a header that is a number', name: 'b.csv', bytes: utf8(`番号,氏名,100\n${students(class_scores)}\n`), head: '100', index: 2, scores: class_scores},
  {what: 'a header that is a date', name: 'c.csv', bytes: utf8(`氏名,2024/06/10\n${class_scores.map((s, i) => `生徒${i},${s}`).join('\n')}\n`),
   head: '2024/06/10', index: 1, scores: class_scores},
  {what: 'scores typed in full-width digits and with 点', name: 'd.csv',
   bytes: utf8(`番号,氏名,得点\n${class_scores.map((s, i) => `${i + 1},生徒,${i % 2 ? `${s}点` : String(s).replace(/\d/g, (d) => String.fromCharCode(0xff10 + Number(d)))}`).join('\n')}\n`),
   head: '得点', index: 2, scores: class_scores, changed: 36},
  {what: 'several subjects and a total, the total chosen', name: 'e.csv', column: '合計',
   bytes: utf8(`氏名,国語,数学,合計\n${class_scores.map((s, i) => `生徒${i},${s},${100 - s},100`).join('\n')}\n`), head: '合計', index: 3,
   scores: class_scores.map(() => 100)},
  {what: 'UTF-16 text (Excel\'s Unicode Text)', name: 'f.txt',
   bytes: Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(`番号\t得点\r\n${class_scores.map((s, i) => `${i + 1}\t${s}`).join('\r\n')}\r\n`, 'utf16le')]),
   head: '得点', index: 1, scores: class_scores},
  {what: 'LibreOffice\'s .xlsx, title and summary rows', name: 'title_summary.xlsx', bytes: readFileSync(path.join(fixtures, 'title_summary.xlsx')),
   head: '得点', index: 2, scores: class_scores},
  {what: 'LibreOffice\'s .ods, title and summary rows', name: 'title_summary.ods', bytes: readFileSync(path.join(fixtures, 'title_summary.ods')),
   head: '得点', index: 2, scores: class_scores},
  {what: 'the second sheet of an .xlsx', name: 'subjects.xlsx', sheet: '2組', column: '国語', bytes: readFileSync(path.join(fixtures, 'subjects.xlsx')),
   head: '国語', index: 2, scores: class_scores.slice(1, 13)},
];

test('every sheet of the table: prepare names the column a teacher means, and the run\'s figures are the students\' alone', async () => {
  const {page, context} = await open_page(browser, server.url);
  for (const c of table_of_sheets) {
    const got = await page.evaluate(async ({name, bytes, column, sheet}) => {
      const prepared = await window.scoredist.prepare(name, new Uint8Array(bytes), {column, sheet});
      const file = prepared.column_file;
      const run = await window.scoredist.run({[file.name]: file.bytes}, new TextEncoder().encode(`${file.name}\n0 100\n\n\n`));
      return {column: prepared.column, changed: prepared.cells_changed, name: file.name, screen: new TextDecoder().decode(run.screen)};
    }, {name: c.name, bytes: [...c.bytes], column: c.column, sheet: c.sheet});
    assert.deepEqual(got.column, {index: c.index, head: c.head}, c.what);
    assert.equal(got.changed, c.changed ?? 0, `${c.what}: cells rewritten`);
    const expected = console_run({'s.csv': utf8(c.scores.join('\n') + '\n')}, 's.csv\n0 100\n\n\n');
    const mine = statistics_of(got.screen);
    const theirs = statistics_of(expected.screen.toString());
    assert.deepEqual([mine.examinees, mine.errors, mine.mean, mine.sd], [theirs.examinees, theirs.errors, theirs.mean, theirs.sd], c.what);
  }
  await context.close();
});

test('the summary beside the console, from the core\'s records; scores above the proposed range: the range to type', async () => {
  const {page, context} = await open_page(browser, server.url, {viewport: {width: 1100, height: 700}});
  assert.equal(await choose_file(page, {name: 'totals.csv', bytes: utf8('620\n480\n555\n欠席\n512\n')}), 'ready');
  assert.equal(await summary(page), null, 'not before the scores are read');
  await answer(page, '', 'score_range');
  assert.deepEqual(await summary(page), {受験者数: '4', 'エラー/欠席': '1', 平均点: '541.75', 標準偏差: '60.54', 最高点: '620.0',
                                        最低点: '480.0', 中央値: '533.50'});
  assert.equal((await status(page)).text, '最高点 620.0 は表示の範囲の外です。「0 700」のように、最高点を含む範囲を入力してリターンを押してください。');
  const figures = await statistics(page);
  assert.deepEqual([figures.mean, figures.sd], ['541.75', '60.54']);
  await answer(page, '0 700', 'block_count');
  await answer(page, '', 'final_return');
  // After the last answers the summary is still in view, the console scrolled past it.
  const in_view = await page.evaluate(() => {
    const box = document.getElementById('summary').getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight;
  });
  assert.equal(in_view, true);
  await page.screenshot({path: path.join(shots, 'summary.png')});
  await context.close();
});

test('files the page does not read: a plain message, how to save as CSV, and no run', async () => {
  const {page, context} = await open_page(browser, server.url);
  const png = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
  const cases = [
    {name: 'photo.png', bytes: png, says: /画像のファイルからは得点を読めません/},
    {name: 'old.xls', bytes: Buffer.from('d0cf11e0a1b11ae1000000000000000000', 'hex'), says: /古い Excel の形式/},
    {name: 'scores.pdf', bytes: utf8('%PDF-1.4\n%\xe2\xe3\n'), says: /PDF のファイル/},
    {name: 'empty.csv', bytes: Buffer.alloc(0), says: /ファイルが空です/},
    {name: 'header.csv', bytes: utf8('番号,氏名,得点\n'), says: /得点として読める値が 1 つもありません/},
    {name: 'many.csv', bytes: utf8(Array.from({length: 10000}, (_, i) => String(i % 100)).join('\n') + '\n'), says: /9999 個を超えています/},
  ];
  for (const c of cases) {
    assert.equal(await choose_file(page, c), 'refused', c.name);
    const shown = await status(page);
    assert.match(shown.text, c.says, c.name);
    assert.equal(shown.alarm, true);
    if (c.name.endsWith('.png')) assert.match(shown.text, /Excel.*LibreOffice.*Google スプレッドシート.*Numbers/);
    // The run still waits for a data file: nothing was handed to it.
    assert.equal(await page.evaluate(() => document.body.dataset.waiting), 'data_file_name', c.name);
    assert.equal(await page.evaluate(() => document.getElementById('answer').value), '', c.name);
  }
  await context.close();
});

test('hostile files: a quote never closed, a stray byte, a typed name the folder does not hold', async () => {
  const {page, context} = await open_page(browser, server.url);
  // The console counts four lines; so does the page, and it says what it did.
  assert.equal(await choose_file(page, {name: 'q.csv', bytes: utf8('番号,得点,備考\n1,50,\n2,70,"追試\n3,80,\n4,90,\n')}), 'asked');
  await confirm_column(page, 'q_得点.csv');
  assert.match(await column_note(page), /閉じていない引用符（"）が 1 個あり/);
  await answer(page, '', 'score_range');
  assert.equal((await statistics(page)).examinees, '4');
  // One byte that is not UTF-8 garbles no head.
  const stray = Buffer.concat([utf8('出席番号,氏名,得点\n1,佐藤,72\n2,鈴'), Buffer.from([0xff]), utf8('木,85\n3,高橋,64\n')]);
  await page.click('#again');
  await waiting_for(page, 'data_file_name');
  assert.equal(await choose_file(page, {name: 's.csv', bytes: stray}), 'asked');
  assert.deepEqual((await column_chooser(page)).heads, ['1 列目（A 列「出席番号」）', '2 列目（B 列「氏名」）', '3 列目（C 列「得点」）']);
  await confirm_column(page, 's_得点.csv');
  assert.match(await column_note(page), /UTF-8 として読めないバイトが 1 個あり/);
  // A name typed that the folder does not hold: the page says it reads only a chosen file.
  await page.focus('#answer');
  await page.fill('#answer', 'other.csv');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'nothing');
  assert.match((await status(page)).text, /「other\.csv」はありません。ブラウザ版が読めるのは、「データファイルを選ぶ」で選んだ/);
  await context.close();
});

test('several files at once: the teacher picks one, and the run\'s folder holds it alone', async () => {
  const {page, context} = await open_page(browser, server.url);
  const files = Array.from({length: 2100}, (_, i) => ({name: `f${i}.csv`, mimeType: 'text/csv', buffer: utf8(`${50 + (i % 50)}\n${i % 90}\n`)}));
  await page.setInputFiles('#choose', files);
  await page.waitForSelector('#file-choice:not([hidden])');
  assert.match((await status(page)).text, /ファイルが 2100 個選ばれました/);
  await page.click('#file-choice button:has-text("f7.csv")');
  await page.waitForFunction(() => document.getElementById('answer').value === 'f7.csv');
  await run_to_the_end(page, '0 100', '10');
  assert.equal((await statistics(page)).examinees, '2');
  await answer(page, '', 'nothing');
  // A run after it, on another file of them, unharmed.
  await page.click('#again');
  await waiting_for(page, 'data_file_name');
  assert.equal(await choose_file(page, {name: 'g.csv', bytes: utf8('72\n85\n')}), 'ready');
  await run_to_the_end(page, '', '');
  assert.equal((await statistics(page)).examinees, '2');
  await context.close();
});

test('2 million rejected lines: the count and the first 1000 shown, the page never held up', async () => {
  const {page, context} = await open_page(browser, server.url);
  const file = path.join(scratch, 'junk.csv');
  writeFileSync(file, '72\n' + 'x\n'.repeat(2000000));
  await page.setInputFiles('#choose', file);
  await page.waitForFunction(() => document.getElementById('answer').value === 'junk.csv' && document.body.dataset.waiting === 'data_file_name');
  await watch_long_tasks(page);
  await answer(page, '', 'score_range');
  const listed = await rejected_lines(page);
  assert.deepEqual([listed.count, listed.rows.length], [2000000, 1000]);
  const tasks = await long_tasks(page);
  assert.ok(tasks.every((ms) => ms <= 200), `no task over 200 ms: ${tasks.map(Math.round)}`);
  await context.close();
});

/**
 * A file of `rows` rows of the teacher's sheet (number, name, score), written in pieces.
 * @param {string} file @param {number} megabytes
 */
function big_sheet(file, megabytes) {
  const fd = openSync(file, 'w');
  const line = (i) => `${i},生徒${i % 1000},${i % 101}\n`;
  let written = 0;
  let i = 1;
  writeSync(fd, '番号,氏名,得点\n');
  while (written < megabytes * 1024 * 1024) {
    const piece = Array.from({length: 20000}, () => line(i++)).join('');
    writeSync(fd, piece);
    written += Buffer.byteLength(piece);
  }
  closeSync(fd);
}

test('large files: 60 MB studied with no task over 200 ms, 100 MB without a crash, 300 MB refused before it is read; the next run unharmed', async (t) => {
  const {page, context, problems} = await open_page(browser, server.url);
  const sixty = path.join(scratch, 'sixty.csv');
  big_sheet(sixty, 60);
  // The observer sees a task of the page's: a busy 120 ms is reported.
  await watch_long_tasks(page);
  await page.evaluate(() => { const from = performance.now(); while (performance.now() - from < 120); });
  await page.waitForFunction(() => window.__long_tasks.some((ms) => ms >= 120));
  await watch_long_tasks(page);
  await page.setInputFiles('#choose', sixty);
  await page.waitForSelector('#columns:not([hidden])', {timeout: 120000});
  const tasks = await long_tasks(page);
  assert.ok(tasks.every((ms) => ms <= 200), `no task over 200 ms while studying 60 MB: ${tasks.map(Math.round)}`);
  // The column file of so many rows: more scores than a run reads, said before any run.
  await page.click('#columns-confirm');
  await page.waitForFunction(() => document.getElementById('status').classList.contains('alarm'), null, {timeout: 120000});
  assert.match((await status(page)).text, /9999 個を超えています/);
  const tasks_after = await long_tasks(page);
  t.diagnostic(`the page's longest task while studying and preparing 60 MB: ${Math.round(Math.max(0, ...tasks_after))} ms (${tasks_after.length} over 50 ms)`);
  assert.ok(tasks_after.every((ms) => ms <= 200), `no task over 200 ms while making its column: ${tasks_after.map(Math.round)}`);
  rmSync(sixty);
  const hundred = path.join(scratch, 'hundred.csv');
  big_sheet(hundred, 100);
  await page.setInputFiles('#choose', hundred);
  await page.waitForSelector('#columns:not([hidden])', {timeout: 180000});
  rmSync(hundred);
  const huge = path.join(scratch, 'huge.csv');
  big_sheet(huge, 300);
  await page.setInputFiles('#choose', huge);
  await page.waitForFunction(() => /ファイルが大きすぎます（300 MB）/.test(document.getElementById('status').textContent));
  rmSync(huge);
  // The next run, unharmed.
  assert.equal(await choose_file(page, {name: 'after.csv', bytes: utf8('72\n85\n64\n')}), 'ready');
  await run_to_the_end(page, '', '');
  assert.equal((await statistics(page)).examinees, '3');
  assert.deepEqual(problems, []);
  await context.close();
});

/**
 * An .xlsx of `count` students (番号, 氏名, then `subjects` score columns) under a title
 * row, as bytes; the scores of the first subject are `i % 101`.
 * @param {number} count @param {number} subjects
 */
function big_workbook(count, subjects) {
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  const text = (ref, t) => `<c r="${ref}" t="inlineStr"><is><t>${t}</t></is></c>`;
  const heads = ['番号', '氏名', ...Array.from({length: subjects}, (_, j) => `科目${j + 1}`)];
  const parts = ['<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>',
                 `<row r="1">${text('A1', '2年 第2回定期考査')}</row>`,
                 `<row r="2">${heads.map((h, j) => text(`${letters[j]}2`, h)).join('')}</row>`];
  for (let i = 0; i < count; ++i) {
    const r = i + 3;
    const scores = Array.from({length: subjects}, (_, j) => `<c r="${letters[j + 2]}${r}"><v>${(i + j * 7) % 101}</v></c>`).join('');
    parts.push(`<row r="${r}"><c r="A${r}"><v>${i + 1}</v></c>${text(`B${r}`, `生徒${i + 1}`)}${scores}</row>`);
  }
  parts.push('</sheetData></worksheet>');
  return zipSync({
    'xl/workbook.xml': strToU8('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="urn:r"><sheets><sheet name="2年" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    'xl/_rels/workbook.xml.rels': strToU8('<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>'),
    'xl/worksheets/sheet1.xml': strToU8(parts.join('')),
  });
}

/**
 * The same as an .ods: `count` students, `subjects` score columns.
 * @param {number} count @param {number} subjects
 */
function big_ods(count, subjects) {
  const text = (t) => `<table:table-cell office:value-type="string"><text:p>${t}</text:p></table:table-cell>`;
  const number = (v) => `<table:table-cell office:value-type="float" office:value="${v}"><text:p>${v}</text:p></table:table-cell>`;
  const heads = ['番号', '氏名', ...Array.from({length: subjects}, (_, j) => `科目${j + 1}`)];
  const parts = ['<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ',
                 'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">',
                 '<office:body><office:spreadsheet><table:table table:name="2年">',
                 `<table:table-row>${heads.map(text).join('')}</table:table-row>`];
  for (let i = 0; i < count; ++i) {
    const scores = Array.from({length: subjects}, (_, j) => number((i + j * 7) % 101)).join('');
    parts.push(`<table:table-row>${number(i + 1)}${text(`生徒${i + 1}`)}${scores}</table:table-row>`);
  }
  parts.push('</table:table></office:spreadsheet></office:body></office:document-content>');
  return zipSync({mimetype: [strToU8('application/vnd.oasis.opendocument.spreadsheet'), {level: 0}], 'content.xml': strToU8(parts.join(''))});
}

test('large spreadsheet files: a year of 9999 with five subjects, sheets of 45 MB as .xlsx and .ods, each studied with no task over 200 ms; another file chosen meanwhile; the year\'s figures', async (t) => {
  const {page, context, problems} = await open_page(browser, server.url);
  const cases = [
    {name: '2年.xlsx', bytes: big_workbook(9999, 5)},
    {name: 'large.xlsx', bytes: big_workbook(150000, 8)},
    {name: 'large.ods', bytes: big_ods(40000, 8)},
  ];
  for (const c of cases) {
    // From a file, as a teacher chooses it: a buffer handed to the driver is unpacked in the page's own thread.
    const file = path.join(scratch, c.name);
    writeFileSync(file, c.bytes);
    await watch_long_tasks(page);
    await page.setInputFiles('#choose', file);
    await page.waitForSelector('#columns:not([hidden])', {timeout: 120000});
    const tasks = await long_tasks(page);
    t.diagnostic(`${c.name} (${(c.bytes.length / 1e6).toFixed(1)} MB): the page's longest task while studying it ${Math.round(Math.max(0, ...tasks))} ms`);
    assert.ok(tasks.every((ms) => ms <= 200), `${c.name}: no task over 200 ms: ${tasks.map(Math.round)}`);
    // Several subjects: the page asks, the title row is no head.
    const chooser = await column_chooser(page);
    assert.deepEqual(chooser.heads.slice(0, 3), ['1 列目（A 列「番号」）', '2 列目（B 列「氏名」）', '3 列目（C 列「科目1」）'], c.name);
    assert.match(chooser.question, /得点の列が複数あります（科目1、科目2/, c.name);
  }
  // Another file chosen while the large one is still being read: the page goes on with it,
  // and the large one, read to its end meanwhile, shows nothing.
  await page.setInputFiles('#choose', path.join(scratch, 'large.xlsx'));
  assert.equal(await choose_file(page, {name: 'after.csv', bytes: utf8('72\n85\n64\n')}), 'ready');
  await page.waitForTimeout(5000);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('columns').hidden, document.getElementById('answer').value]),
                   [true, 'after.csv']);
  // The year's first subject, run: its 9999 students, the scores i % 101.
  await page.setInputFiles('#choose', path.join(scratch, '2年.xlsx'));
  await page.waitForSelector('#columns:not([hidden])');
  await pick_column(page, '2年_科目1.csv', 2);
  await run_to_the_end(page, '0 100', '10');
  const scores = Array.from({length: 9999}, (_, i) => i % 101);
  const expected = console_run({'2年_科目1.csv': utf8(scores.join('\n') + '\n')}, '2年_科目1.csv\n0 100\n10\n\n');
  assert.deepEqual(await statistics(page), statistics_of(expected.screen.toString()));
  assert.equal((await statistics(page)).examinees, '9999');
  assert.deepEqual(problems, []);
  await context.close();
});

test('index.html opened without its folder: the page\'s own message says to extract the zip first', async () => {
  const alone = path.join(scratch, 'alone');
  mkdirSync(alone, {recursive: true});
  copyFileSync(path.join(site, 'index.html'), path.join(alone, 'index.html'));
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`file://${path.join(alone, 'index.html')}`);
  assert.equal(await page.isVisible('#unready'), true);
  assert.match(await page.textContent('#unready'), /zip を展開/);
  await page.screenshot({path: path.join(shots, 'unready.png')});
  // With its folder the message is gone.
  const whole = await open_page(browser, server.url);
  assert.equal(await whole.page.isVisible('#unready'), false);
  await whole.context.close();
  await context.close();
});

test('window.scoredist.run names every refused name with why', async () => {
  const {page, context} = await open_page(browser, server.url);
  const refused = await page.evaluate(async () => {
    const run = await window.scoredist.run({[`${'a'.repeat(300)}.csv`]: new Uint8Array([49]), 'a.csv': new Uint8Array([49, 10]),
                                            'a.csv/b.csv': new Uint8Array([49])}, new TextEncoder().encode('a.csv\n\n\n\n'));
    return run.refused;
  });
  assert.deepEqual(refused.map((r) => r.name), [`${'a'.repeat(300)}.csv`, 'a.csv/b.csv']);
  assert.ok(refused.every((r) => r.why.length > 0));
  await context.close();
});
