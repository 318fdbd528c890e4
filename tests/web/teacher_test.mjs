// What the page gives a teacher beyond the console, in headless Chromium, step by step
// along the teacher's path (teacher_path.mjs): the score column chosen from the files
// teachers have, the figures against the console program on the one-column file; the
// lines counted under エラー/欠席 against the count on the screen; the pictures' bars
// against the block counts; the page and its print view in screenshots.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {copyFileSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {serve_site_to_chromium, site} from './browser.mjs';
import {
  answer, bars_match, chart_rows, check_keyboard_downloads, choose_file, column_chooser, column_note, confirm_column, console_run, download,
  mini_map, open_page, pick_column,
  pictures, print_view, printed_figures, rejected_lines, run_to_the_end, screen_text, statistics, statistics_of, top,
  waiting_for,
} from './teacher_path.mjs';
import {print_stands_for_records, table_file_figures} from './table_file.mjs';

const shots = process.env.SCOREDIST_SHOTS || path.join(top, 'build-web/shots');
const utf8 = (text) => Buffer.from(text, 'utf8');
const bom = (text) => Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), utf8(text)]);

// Shift_JIS as Excel writes it, for the words these files use (ASCII is itself).
const shift_jis_words = {
  番号: '94d48d86', 氏名: '8e8196bc', 得点: '93be935f', 佐藤: '8db293a1', 鈴木: '97e996d8', 高橋: '8d828bb4',
  欠席: '8c8790c8', 田中: '93639286',
};
function shift_jis(text) {
  const words = Object.keys(shift_jis_words);
  const parts = [];
  for (let i = 0; i < text.length;) {
    const word = words.find((w) => text.startsWith(w, i));
    if (word) {
      parts.push(Buffer.from(shift_jis_words[word], 'hex'));
      i += word.length;
    } else {
      assert.ok(text.charCodeAt(i) < 0x80, `no Shift_JIS here for ${text[i]}`);
      parts.push(Buffer.from(text[i], 'latin1'));
      i += 1;
    }
  }
  return Buffer.concat(parts);
}

let server;
let browser;
serve_site_to_chromium(shots, (s, b) => {
  server = s;
  browser = b;
});

// The page's run of `name` from the prompt to the last Return, against the console on
// `one_column`, the file the page must have handed the program: the same table file and
// the same statistics.
async function same_as_console(page, name, one_column, range = '0 100', blocks = '10') {
  await run_to_the_end(page, range, blocks);
  const table = name.replace(/\..*$/, '.tbl.txt');
  const expected = console_run({[name]: one_column}, `${name}\n${range}\n${blocks}\n\n`);
  assert.deepEqual(await download(page, table), expected.files[table], `${name}: the table file`);
  assert.deepEqual(await statistics(page), statistics_of(expected.screen.toString()), `${name}: the statistics`);
  return expected;
}

const year = readFileSync(path.join(top, 'examples/year.csv'));
// A column of year.csv (CR LF, no quotes) as its own file: the header dropped.
const year_column = (c) => utf8(year.toString().split('\r\n').slice(1).filter((l) => l !== '')
  .map((l) => l.split(',')[c]).join('\n') + '\n');

test('year.csv: the header proposes 得点; the class column picked with the keyboard; another column again in one click', async () => {
  const {page, context, problems} = await open_page(browser, server.url);
  assert.equal(await choose_file(page, {name: 'year.csv', bytes: year}), 'asked');
  const chooser = await column_chooser(page);
  assert.match(chooser.question, /見出しの行があります/);
  assert.deepEqual(chooser.heads, ['1 列目（A 列「得点」）', '2 列目（B 列「組」）', '3 列目（C 列「番号」）']);
  assert.deepEqual(chooser.rows[0], ['69', '1', '1']);
  assert.equal(chooser.proposed, 0);
  await page.screenshot({path: path.join(shots, 'column-chooser.png')});
  await page.locator('#columns').screenshot({path: path.join(shots, 'columns.png')});
  await pick_column(page, 'year_組.csv', 1, 'keyboard');
  assert.equal(await column_note(page), 'year.csv の 2 列目（B 列「組」）を得点として読みます。' +
    '生徒の行でない 1 行（表題・見出し・集計・空の行など）を除きました（一覧は下にあります）。');
  await same_as_console(page, 'year_組.csv', year_column(1));
  assert.equal((await statistics(page)).max, '6.0');
  // Another column is one click, for a new run with the name in the prompt.
  await pick_column(page, 'year_得点.csv', 0, 'click');
  await same_as_console(page, 'year_得点.csv', year_column(0));
  assert.equal((await column_chooser(page)).confirm, null, 'the chooser says which column is read');
  // The absent students, by their lines in the teacher's file.
  const absent = year.toString().split('\r\n').map((l, i) => [i + 1, l]).filter(([, l]) => l.startsWith('欠席'));
  assert.deepEqual((await rejected_lines(page)).rows, absent.map(([line, text]) => ({line, text, reason: '欠席'})));
  assert.deepEqual(problems, []);
  await context.close();
});

// Files as teachers save them; each the file, what the page must propose and why, how the
// teacher answers, and the one-column file the program must read.
const left_out = (n) => `生徒の行でない ${n} 行（表題・見出し・集計・空の行など）を除きました（一覧は下にあります）。`;
const sheets = [
  {
    what: '番号,氏名,得点 with the byte-order mark and CR LF, confirmed by touch',
    name: '1組.csv', column_file: '1組_得点.csv', touch: true, how: 'touch',
    bytes: bom('番号,氏名,得点\r\n1,佐藤,72\r\n2,鈴木,85\r\n3,高橋,64\r\n4,田中,欠席\r\n5,山本,90\r\n'),
    reason: /見出しの行があります/, proposed: 2, preview: ['1', '佐藤', '72'],
    note: `1組.csv の 3 列目（C 列「得点」）を得点として読みます。${left_out(1)}先頭の BOM を除きました。`,
    one_column: '72\n85\n64\n欠席\n90\n', rejected: [{line: 5, text: '4,田中,欠席', reason: '欠席'}],
  },
  {
    what: 'student numbers 1, 2, 3, ... first and no header, confirmed with the keyboard',
    name: '2組.csv', column_file: '2組_C列.csv', how: 'keyboard',
    bytes: utf8('1,佐藤,72\n2,鈴木,85\n3,高橋,64\n4,田中,58\n'),
    reason: /1, 2, 3, … と並ぶ番号/, proposed: 2, preview: ['1', '佐藤', '72'],
    note: '2組.csv の 3 列目（C 列）を得点として読みます。', one_column: '72\n85\n64\n58\n', rejected: [],
  },
  {
    what: 'names first, scores after them, the head of the column tapped',
    name: '3組.csv', column_file: '3組_B列.csv', touch: true, how: 'touch', pick: 1,
    bytes: utf8('佐藤,72\n鈴木,85\n高橋,64\n'),
    reason: /数として読めません/, proposed: 1, preview: ['佐藤', '72'],
    note: '3組.csv の 2 列目（B 列）を得点として読みます。', one_column: '72\n85\n64\n', rejected: [],
  },
  {
    what: 'Shift_JIS with lone CR line ends (CSV for the Macintosh)',
    name: 'sjis.csv', column_file: 'sjis_得点.csv', how: 'click',
    bytes: shift_jis('番号,氏名,得点\r1,佐藤,72\r2,鈴木,欠席\r3,高橋,64\r'),
    reason: /見出しの行があります/, proposed: 2, preview: ['1', '佐藤', '72'],
    note: `sjis.csv の 3 列目（C 列「得点」）を得点として読みます。${left_out(1)}CR だけの行の区切りを改行にしました。`,
    one_column: '72\n欠席\n64\n', rejected: [{line: 3, text: '2,鈴木,欠席', reason: '欠席'}],
  },
  {
    what: 'several score columns, quoted fields, blank cells and a blank row: asked, 合計 proposed, 数学 picked',
    name: '期末.csv', column_file: '期末_数学.csv', how: 'click', pick: 2,
    bytes: utf8('"氏名","国語","数学","英語","合計"\r\n"佐藤, 花子","72","80","","152"\r\n"鈴木","65","","70","135"\r\n' +
                ',,,,\r\n"高橋","90","88","91","269"\r\n'),
    reason: /得点の列が複数あります（国語、数学、英語、合計）/, proposed: 4, preview: ['佐藤, 花子', '72', '80', '', '152'],
    note: `期末.csv の 3 列目（C 列「数学」）を得点として読みます。${left_out(2)}空欄 1 個を「欠席」にしました。引用符を外しました。`,
    one_column: '80\n欠席\n88\n', rejected: [{line: 3, text: '"鈴木","65","","70","135"', reason: '欠席（空欄）'}],
  },
];

for (const sheet of sheets) {
  test(`the column chooser: ${sheet.what}`, async () => {
    const {page, context, problems} = await open_page(browser, server.url, {touch: sheet.touch});
    assert.equal(await choose_file(page, {name: sheet.name, bytes: sheet.bytes}), 'asked');
    const chooser = await column_chooser(page);
    assert.match(chooser.question, sheet.reason);
    assert.equal(chooser.proposed, sheet.proposed);
    assert.deepEqual(chooser.rows[0], sheet.preview);
    if (sheet.pick === undefined) {
      await confirm_column(page, sheet.column_file, sheet.how);
    } else {
      await pick_column(page, sheet.column_file, sheet.pick, sheet.how);
    }
    assert.equal(await column_note(page), sheet.note);
    await same_as_console(page, sheet.column_file, utf8(sheet.one_column));
    const listed = await rejected_lines(page);
    assert.deepEqual(listed.rows, sheet.rejected);
    assert.equal(listed.count, sheet.rejected.length);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('a first column that is the scores asks nothing, and the program reads the file as it came', async () => {
  const {page, context} = await open_page(browser, server.url);
  const cases = [
    ['scores.csv', readFileSync(path.join(top, 'examples/scores.csv'))],
    ['named.csv', utf8('72,佐藤\n85,鈴木\n欠席,高橋\n64,田中\n')],
  ];
  for (const [name, bytes] of cases) {
    assert.equal(await choose_file(page, {name, bytes}), 'ready', name);
    assert.equal(await column_note(page), '', name);
    await same_as_console(page, name, bytes, '', '');
    await answer(page, '', 'nothing');
  }
  await context.close();
});

test('the rejected lines: full-width digits and 点 rewritten and counted, every other kind listed with its reason, with CR LF and LF', async () => {
  const {page, context} = await open_page(browser, server.url);
  // The kinds the guide names: a word, NA, a unit right after the number, full-width
  // digits, a name first; the page writes 85点, ８５ and 64 点 as the numbers they are, and
  // leaves out the blank lines (the console skips them too).
  const lines = ['72', '欠席', 'NA', '85点', '８５', '佐藤,72', '', '64 点', 'abc', '  ', '90', '55', '61', '78', '83', '47', '66'];
  const expected = [[2, '欠席', '欠席'], [3, 'NA', '欠席'], [6, '佐藤,72', '文字（数として読めません）'], [9, 'abc', '文字（数として読めません）']]
    .map(([line, text, reason]) => ({line, text, reason}));
  for (const end of ['\n', '\r\n']) {
    const name = end === '\n' ? 'kinds-lf.csv' : 'kinds-crlf.csv';
    assert.equal(await choose_file(page, {name, bytes: utf8(lines.join(end) + end)}), 'ready');
    assert.match(await column_note(page), /全角の数字や「点」の付いた得点 3 個を、半角の数に書き直しました。/);
    await answer(page, '', 'score_range');
    const listed = await rejected_lines(page);
    assert.deepEqual(listed.rows, expected, name);
    assert.equal(listed.heading, 'エラー/欠席に数えた行（4 行）');
    const figures = await statistics(page);
    assert.deepEqual([figures.examinees, figures.errors], ['11', '4']);
    await page.click('#again');
    await waiting_for(page, 'data_file_name');
  }
  // More lines than are shown: the first 1000, under a heading that counts them all.
  assert.equal(await choose_file(page, {name: 'many.csv', bytes: utf8('72\n' + 'NA\n'.repeat(1500))}), 'ready');
  await answer(page, '', 'score_range');
  const many = await rejected_lines(page);
  assert.deepEqual([many.count, many.rows.length, many.rows[0], many.rows[999]],
                   [1500, 1000, {line: 2, text: 'NA'}, {line: 1001, text: 'NA'}]);
  assert.equal(many.heading, 'エラー/欠席に数えた行（1500 行）');
  assert.equal(many.more, 'ほかに 500 行あります（最初の 1000 行を表示しています）。');
  await page.click('#again');
  await waiting_for(page, 'data_file_name');
  // No rejected line: the list says so.
  assert.equal(await choose_file(page, {name: 'clean.csv', bytes: utf8('72\n85\n')}), 'ready');
  await answer(page, '', 'score_range');
  const clean = await rejected_lines(page);
  assert.deepEqual([clean.heading, clean.more, clean.rows], ['エラー/欠席に数えた行はありません', null, []]);
  await context.close();
});

test('the rejected lines of the differential generator\'s files: as many as the error count on the screen', async (t) => {
  const folder = process.env.SCOREDIST_WEB_CASES;
  if (!folder) {
    t.skip('SCOREDIST_WEB_CASES names no folder of cases (tools/test-web.sh writes them)');
    return;
  }
  const {page, context} = await open_page(browser, server.url);
  let checked = 0;
  for (const name of readdirSync(folder).filter((n) => n.startsWith('case-')).sort()) {
    const c = JSON.parse(readFileSync(path.join(folder, name, 'case.json'), 'utf8'));
    // The data file of the case, chosen under its own name.
    const [file, hex] = Object.entries(c.files).find(([n, h]) => h !== null && !n.includes('/') && n.includes('.')) ?? [];
    if (!file) continue;
    const asked = await choose_file(page, {name: file, bytes: Buffer.from(hex, 'hex')});
    if (asked === 'refused') continue;  // no score, or more than a run reads: the page says so and starts no run
    if (asked === 'asked') await confirm_column(page, null);
    await page.focus('#answer');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => ['score_range', 'return_after_capacity', 'nothing'].includes(document.body.dataset.waiting));
    if (await page.evaluate(() => document.body.dataset.waiting) !== 'score_range') continue;  // too many scores, or a stop
    const listed = await rejected_lines(page);
    const shown = (await statistics(page)).errors;
    assert.equal(listed.count, shown === null ? 0 : Number(shown), `${name} (${file})`);
    assert.equal(listed.rows.length, Math.min(listed.count, 1000), name);
    checked += 1;
  }
  assert.ok(checked >= 200, `${checked} files checked`);
  t.diagnostic(`${checked} data files checked`);
  await context.close();
});

test('the pictures: bars as tall as the block counts, downloaded as SVG and PNG; the page and its print view', async () => {
  const {page, context} = await open_page(browser, server.url, {viewport: {width: 1100, height: 900}});
  assert.equal(await choose_file(page, {name: 'year.csv', bytes: year}), 'asked');
  await confirm_column(page, 'year_得点.csv');
  await run_to_the_end(page, '0 100', '10');
  const shown = await pictures(page);
  const screen = await screen_text(page);
  bars_match(shown.blocks, mini_map(screen), 'the block chart');
  const table = await download(page, 'year_得点.tbl.txt');
  bars_match(shown.scores, chart_rows(table), 'the histogram');
  // The downloads are the pictures shown, under the data file's name.
  const svg = (await download(page, 'year_得点.blocks.svg')).toString();
  const bars_in = (text) => [...text.matchAll(/<rect class="bar" data-block="(\d+)" data-n="(\d+)" x="[\d.]+" y="([\d.]+)" width="[\d.]+" height="([\d.]+)"/g)]
    .map((m) => ({key: Number(m[1]), n: Number(m[2]), height: Number(m[4]), y: Number(m[3])}));
  assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"') && svg.includes('<title>year.csv 得点 ブロックごとの人数</title>'));
  assert.deepEqual(bars_in(svg), shown.blocks.bars, 'the downloaded SVG has the bars shown');
  assert.ok((await download(page, 'year_得点.scores.svg')).toString().includes('year.csv 得点 得点ごとの人数'));
  for (const name of ['year_得点.blocks.png', 'year_得点.scores.png']) {
    const png = await download(page, name);
    assert.ok(png.subarray(0, 8).equals(Buffer.from('89504e470d0a1a0a', 'hex')), `${name} is a PNG`);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1600, 900], `${name}: twice the picture's size`);
    writeFileSync(path.join(shots, name), png);
  }
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({path: path.join(shots, 'page-results.png'), fullPage: true});
  for (const [kind, selector] of [['rejected', '#rejected'], ['pictures', '#pictures']]) {
    await page.locator(selector).screenshot({path: path.join(shots, `${kind}.png`)});
  }
  const printed = await print_view(page, shots, 'print');
  assert.match(printed.info, /Page size: +59[45]\.\d+ x 84[12]\.\d+ pts \(A4\)/, 'A4 portrait');
  assert.equal(printed.buttons, 0, 'no button in print');
  assert.equal(printed.pictures, 2);
  for (const text of ['year.csv', '受験者数', '237', '平 均 点', '61.67', 'Block', 'P.AVE']) {
    assert.ok(printed.text.includes(text), `the print shows ${text}`);
  }
  // The print's figures are the table file's, as the core rendered it for this run, and
  // each stands for the core's record of it.
  const in_print = await printed_figures(page);
  const file = table_file_figures(table.toString());
  assert.deepEqual(in_print.statistics, file.statistics.map(({label, value}) => [label, value]), 'the statistics');
  assert.equal(in_print.title, file.title);
  assert.deepEqual([in_print.head, in_print.rows], [file.head, file.rows], 'the block table');
  print_stands_for_records(in_print, in_print.records, in_print.block_rows);
  assert.ok(printed.pngs.length >= 1);
  copyFileSync(printed.pngs[0], path.join(shots, 'print-page-1.png'));
  await context.close();
});

test('every download by the keyboard alone: the table file, the column file, both pictures as SVG and PNG', async () => {
  const {page, context, problems} = await open_page(browser, server.url);
  await check_keyboard_downloads(page, year);
  assert.deepEqual(problems, []);
  await context.close();
});
