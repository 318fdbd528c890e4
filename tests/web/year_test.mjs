// Beyond one run, in headless Chromium: a year of three classes split by class (each
// class the console's on its rows alone, the year's on the whole column, table files byte
// for byte, the bars each run's counts, the zip, the print: the year's overview then a
// page per class), the students' list (each deviation value the core's for the score,
// ranks with ties, the CSV as LibreOffice Calc imports it), two tests (a second column,
// a second file where some took only one test), with screenshots in build-web/shots/.
import {test, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve_site_to_chromium} from './browser.mjs';
import {axe_violations, choose_file, download, open_page, pick_column, pictures, print_view, run_to_the_end, top} from './teacher_path.mjs';
import {
  check_students_path, check_two_columns, check_two_files, check_year_path, compare_with_column, console_of, split_by_class,
  students_list, whole_column,
  year_bytes, year_classes, year_name, year_title,
} from './year_path.mjs';
import {unzipSync} from './unit/sheet_tools.mjs';

const shots = process.env.SCOREDIST_SHOTS || path.join(top, 'build-web/shots');
const scratch = mkdtempSync(path.join(os.tmpdir(), 'scoredist-year-'));
let server;
let browser;
serve_site_to_chromium(shots, (s, b) => {
  server = s;
  browser = b;
});
after(() => rmSync(scratch, {recursive: true, force: true}));

const shot = async (page, id, name) => {
  await page.evaluate(() => document.fonts.ready);
  await page.locator(`#${id}`).screenshot({path: path.join(shots, name)});
};

// LibreOffice Calc's import of a CSV file as UTF-8 text separated by commas, as its text
// import offers it, through a profile of its own: each row's cells as [type, text].
function calc_import(file) {
  const profile = path.join(scratch, 'calc-profile');
  const made = spawnSync('soffice', [`-env:UserInstallation=file://${profile}`, '--headless',
    '--infilter=Text - txt - csv (StarCalc):44,34,76,1', '--convert-to', 'ods', '--outdir', scratch, file], {encoding: 'utf8'});
  assert.equal(made.status, 0, made.stderr);
  const ods = unzipSync(new Uint8Array(readFileSync(file.replace(/\.csv$/, '.ods'))));
  const xml = new TextDecoder().decode(ods['content.xml']);
  return [...xml.matchAll(/<table:table-row[^>]*>(.*?)<\/table:table-row>/gs)].map((row) =>
    [...row[1].matchAll(/<table:table-cell([^>]*?)(?:\/>|>(.*?)<\/table:table-cell>)/gs)].map((cell) =>
      [/office:value-type="(\w+)"/.exec(cell[1])?.[1] ?? '', (cell[2] ?? '').replace(/<[^>]+>/g, '')]));
}
const has_calc = spawnSync('soffice', ['--version'], {encoding: 'utf8'}).status === 0;

test('a year of three classes: the year and every class the console\'s on its own rows, the bars, the zip, the print', async () => {
  const {page, context, problems} = await open_page(browser, server.url, {viewport: {width: 1100, height: 900}});
  const {shown} = await check_year_path(page, {unzip: unzipSync});
  assert.deepEqual(shown.downloads.slice(-1), ['year3_2年_定期考査_第1回_組ごと.zip']);
  await shot(page, 'year', 'year.png');
  // The print: the year's overview, then a page for each class, each titled with the
  // test's name, the subject and the class.
  await page.evaluate(() => { window.print = () => {}; });
  await page.click('.print-year');
  const printed = await print_view(page, scratch, 'year-print');
  assert.match(printed.info, /Pages: +4\n/);
  const pages = printed.text.split(/\n(?=2年 定期考査 第1回 [1-3]組\n)/);
  assert.match(pages[0], /^2年 定期考査 第1回 組ごとの分布\n/);
  assert.deepEqual(pages.slice(1).map((p) => p.split('\n')[0]), Object.keys(year_classes).map((label) => `${year_title('第1回')} ${label}`));
  assert.equal(printed.pictures, 4, 'the charts side by side, and each class\'s block chart');
  assert.equal(printed.buttons, 0);
  printed.pngs.forEach((png, i) => writeFileSync(path.join(shots, `year-print-${i + 1}.png`), readFileSync(png)));
  // Printed again with the page's own button: the run's print view as before.
  const again = await print_view(page, scratch, 'run-print');
  assert.match(again.text, /^2年 定期考査 第1回\n+year3_第1回\.csv\n/);
  assert.deepEqual(await axe_violations(page), []);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the students\' list: each deviation value the core\'s for the score, ranks with ties, per class; the CSV in LibreOffice Calc', async (t) => {
  const {page, context, problems} = await open_page(browser, server.url, {viewport: {width: 1100, height: 900}});
  const {tables} = await check_year_path(page, {unzip: unzipSync});
  const year = await check_students_path(page, tables);
  await shot(page, 'students', 'students.png');
  const csv = await download(page, year.csv);
  assert.deepEqual([...csv.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'the byte-order mark');
  const lines = csv.subarray(3).toString().split('\r\n');
  assert.equal(lines.at(-1), '', 'every line ends in CR LF');
  assert.deepEqual(lines.slice(0, -1).map((line) => line.split(',')), [['組', '番号', '氏名', '得点', '偏差値', '順位'], ...year.rows]);
  if (!has_calc) {
    t.diagnostic('LibreOffice is not installed: the CSV was not imported into Calc');
  } else {
    const file = path.join(scratch, year.csv);
    writeFileSync(file, csv);
    const rows = calc_import(file);
    assert.deepEqual(rows[0].map(([, text]) => text), ['組', '番号', '氏名', '得点', '偏差値', '順位'], 'the heads, the mark not in the first');
    rows.slice(1, 1 + year.rows.length).forEach((row, i) => {
      const [klass, number, name, score, deviation, rank] = year.rows[i];
      assert.deepEqual([row[0], row[2]], [['string', klass], ['string', name]], `row ${i + 1}: the class and the name intact`);
      assert.deepEqual(row[1], ['float', number]);
      if (score === '欠席') {
        assert.deepEqual(row[3], ['string', '欠席']);
      } else {
        assert.deepEqual([row[3][0], Number(row[3][1]), row[4][0], Number(row[4][1]), row[5][0], row[5][1]],
                         ['float', Number(score), 'float', Number(deviation), 'float', rank], `row ${i + 1}: numbers`);
      }
    });
  }
  // The list printed on its own.
  await page.evaluate(() => { window.print = () => {}; });
  await page.click('.print-students');
  const printed = await print_view(page, scratch, 'students-print');
  assert.match(printed.text, /^2年 定期考査 第1回\n+2年 定期考査 第1回（順位は受験した 19 人の中で。同じ得点は同じ順位）\n+組\t番号\t氏名\t得点\t偏差値\t順位\n1組\t1\t1組の生徒1\t72\.0\t/);
  writeFileSync(path.join(shots, 'students-print.png'), readFileSync(printed.pngs[0]));
  assert.deepEqual(problems, []);
  await context.close();
});

test('two tests: a second column of one sheet, and a second file where some students took only one; the print', async () => {
  const {page, context, problems} = await open_page(browser, server.url, {viewport: {width: 1100, height: 900}});
  const columns = await check_two_columns(page);
  assert.deepEqual(columns.downloads, ['year3_2年_定期考査_第1回_比較.svg', 'year3_2年_定期考査_第1回_散布図.svg']);
  await shot(page, 'compare', 'compare.png');
  // Printed with its own button: the heading, both summaries and the change as shown, both
  // pictures, the students matched; no button.
  await page.evaluate(() => { window.print = () => {}; });
  await page.click('.print-compare');
  const printed = await print_view(page, scratch, 'compare-print');
  const lines = printed.text.split('\n').filter(Boolean);
  assert.equal(lines[0], columns.heading);
  assert.deepEqual(lines[1].split('\t'), columns.head);
  for (const [label, cells] of Object.entries(columns.rows)) {
    assert.ok(lines.includes([label, ...cells].join('\t')), `${label}: ${cells}`);
  }
  assert.ok(lines.includes(columns.matched));
  assert.equal(printed.pictures, 2, 'both series, and the scatter');
  assert.equal(printed.buttons, 0);
  assert.match(printed.info, /Pages: +[12]\n/);
  printed.pngs.forEach((png, i) => writeFileSync(path.join(shots, `compare-print-${i + 1}.png`), readFileSync(png)));
  // The page's own print button prints the teacher's run again.
  const again = await print_view(page, scratch, 'run-print-after-compare');
  assert.match(again.text, /^2年 定期考査 第1回\n+year3_第1回\.csv\n/);
  await page.click('#again');
  await page.waitForSelector('body[data-waiting="data_file_name"]');
  const files = await check_two_files(page);
  assert.equal(files.points.length, 7);
  await shot(page, 'compare', 'compare-files.png');
  assert.deepEqual(await axe_violations(page), []);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a test\'s name typed by the teacher: in every title, and in the name of every download', async () => {
  const {page, context, problems} = await open_page(browser, server.url, {viewport: {width: 1100, height: 900}});
  assert.equal(await choose_file(page, {name: year_name, bytes: year_bytes}), 'asked');
  await pick_column(page, 'year3_第1回.csv', 3);
  assert.equal(await page.inputValue('#test-name'), '2年 定期考査', 'the title row\'s, to begin with');
  await page.fill('#test-name', '1学期 中間');
  await page.press('#test-name', 'Enter');
  await page.waitForFunction(() => document.getElementById('answer').value === 'year3_1学期_中間_第1回.csv' &&
                                   document.body.dataset.waiting === 'data_file_name');
  await run_to_the_end(page, '', '');
  const expected = console_of('year3_1学期_中間_第1回.csv', whole_column('first'));
  assert.ok((await download(page, 'year3_1学期_中間_第1回.tbl.txt')).equals(expected.files['year3_1学期_中間_第1回.tbl.txt']));
  assert.match((await pictures(page)).blocks.svg, /<title>1学期 中間 第1回 ブロックごとの人数<\/title>/);
  const year = await split_by_class(page);
  assert.equal(year.heading, '1学期 中間 第1回 組ごとの分布');
  assert.match(year.title, /^1学期 中間 第1回 組ごとの/);
  assert.deepEqual(year.downloads.filter((name) => name.endsWith('.zip') || name.includes('1組')),
                   ['year3_1学期_中間_第1回_1組.tbl.txt', 'year3_1学期_中間_第1回_組ごと.zip']);
  assert.equal((await students_list(page, {which: '1組'})).csv, 'year3_1学期_中間_第1回_1組_生徒.csv');
  assert.deepEqual(problems, []);
  await context.close();
});

test('on a screen 320 px wide: the year by class, the list and two tests keep to the window, their tables scroll', async () => {
  const {page, context, problems} = await open_page(browser, server.url, {viewport: {width: 320, height: 640}});
  assert.equal(await choose_file(page, {name: year_name, bytes: year_bytes}), 'asked');
  await pick_column(page, 'year3_第1回.csv', 3);
  await run_to_the_end(page, '', '');
  assert.equal((await split_by_class(page)).status, '3 組と学年全体の分布ができました。');
  await compare_with_column(page, '第2回');
  const widths = await page.evaluate(() => ({page: document.documentElement.scrollWidth, window: window.innerWidth,
    scrolling: [...document.querySelectorAll('.table-scroll, .students-scroll')].filter((box) => box.scrollWidth > box.clientWidth).length}));
  assert.ok(widths.page <= widths.window, `the page is ${widths.page} px wide in ${widths.window}`);
  assert.ok(widths.scrolling >= 2, 'the summaries scroll in their own boxes');
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate(() => document.getElementById('year').scrollIntoView());
  await page.screenshot({path: path.join(shots, 'narrow-year.png')});
  assert.deepEqual(await axe_violations(page), []);
  assert.deepEqual(problems, []);
  await context.close();
});
