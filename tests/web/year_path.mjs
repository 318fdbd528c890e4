// The teacher's path beyond one run, a step a function as in teacher_path.mjs, for the
// checks of every engine: the year split by class, the students' list, a second test
// beside the first. Each step acts as a person does (clicks, picks, chooses a file, reads
// what is shown); the check_ functions hold what the page shows against the console
// program's runs of the same rows, and are called from each engine's checks.
import assert from 'node:assert/strict';
import {
  choose_file, console_run, download, pick_column, run_to_the_end, statistics_of,
} from './teacher_path.mjs';
import {table_file_figures} from './table_file.mjs';

const utf8 = (text) => Buffer.from(text, 'utf8');

// A year of three classes as a teacher keeps it: a title row, then 組, 番号, 氏名 and two
// tests; absences written 欠席 or left blank, ties. 3組's best is 47: on its own rows the
// console would propose 0 to 50, where the year's range is 0 to 100.
export const year_classes = {
  '1組': {first: [72, 85, 64, '欠席', 91, 64, 58, 77], second: [70, 88, 60, 75, 95, '', 62, 80]},
  '2組': {first: [55, 68, 90, 68, 73, '', 49], second: [58, 70, 85, 66, 75, 60, 45]},
  '3組': {first: [35, 42, 28, 47, 42, 31], second: [40, 45, 30, 50, 44, 38]},
};
export const year_name = 'year3.csv';
export const year_bytes = utf8(['2年 定期考査,,,,', '組,番号,氏名,第1回,第2回',
  ...Object.entries(year_classes).flatMap(([label, {first, second}]) => first.map((score, i) =>
    `${label},${i + 1},${label}の生徒${i + 1},${score},${second[i]}`))].join('\r\n') + '\r\n');
// The title the page gives the year's runs: the test's name (the title row) and the head.
export const year_title = (head) => `2年 定期考査 ${head}`;

// The lines of a column file, as the page makes them: a blank cell is 欠席.
export const column_lines = (scores) => utf8(scores.map((s) => (s === '' ? '欠席' : String(s))).join('\n') + '\n');
const scored = (scores) => scores.filter((s) => typeof s === 'number');

// The console's run of the rows of one test: of every class, or of one.
export function console_of(name, scores, range = '', blocks = '') {
  return console_run({[name]: column_lines(scores)}, `${name}\n${range}\n${blocks}\n\n`);
}
export const whole_column = (test) => Object.values(year_classes).flatMap((c) => c[test]);

// The median of scores as the page shows it, to two decimals.
export function median_text(scores) {
  const s = scored(scores).sort((a, b) => a - b);
  const mid = s.length / 2;
  return (s.length % 2 ? s[(s.length - 1) / 2] : (s[mid - 1] + s[mid]) / 2).toFixed(2);
}

// The block counts of a table file: block -> N, the blocks with members.
export const block_counts = (table) => Object.fromEntries(table_file_figures(table.toString()).rows
  .filter((row) => Number(row[8]) > 0).map((row) => [row[0].replace(']', ''), Number(row[8])]));

// The deviation value of each whole score in a table file's chart (its D column).
export const chart_deviations = (table) => new Map([...table.toString().matchAll(/^ *(\d+) \|[* ]*\| +\d+ +(-?[\d.]+) +\d+$/gm)]
  .map((m) => [Number(m[1]), m[2]]));

// ---- The steps.

// The year split by its class column: the offer taken; the summary of every class and
// the year by row label, the bars of the pictures side by side (panel -> block -> N),
// the downloads offered and what the page said.
export async function split_by_class(page) {
  await page.waitForSelector('#split-offer:not([hidden])');
  const offer = await page.evaluate(() => document.querySelector('#split-offer span').textContent);
  await page.evaluate(() => { document.getElementById('more-status').textContent = ''; });
  await page.click('#split');
  await page.waitForFunction(() => /組と学年全体の分布ができました/.test(document.getElementById('more-status').textContent) ||
                                   document.getElementById('more-status').classList.contains('alarm'));
  return {offer, ...(await year_shown(page))};
}

export const year_shown = (page) => page.evaluate(() => {
  const box = document.getElementById('year');
  const [head, ...rows] = [...box.querySelectorAll('table tr')].map((tr) => [...tr.cells].map((c) => c.textContent));
  const bars = {};
  for (const bar of box.querySelectorAll('.picture.classes rect.bar')) (bars[bar.dataset.panel] ??= {})[bar.dataset.block] = Number(bar.dataset.n);
  return {status: document.getElementById('more-status').textContent, heading: box.querySelector('h2')?.textContent ?? '',
          head, labels: rows.map(([label]) => label), rows: Object.fromEntries(rows.map(([label, ...cells]) => [label, cells])), bars,
          title: box.querySelector('.picture.classes svg title')?.textContent ?? '',
          downloads: [...box.querySelectorAll('[data-name]')].map((b) => b.dataset.name)};
});

// Picks an option of a select by its text, as a person does (the page hears the change).
const pick_option = (page, selector, text) => page.evaluate(([s, t]) => {
  const select = document.querySelector(s);
  const option = [...select.options].find((o) => o.textContent === t || o.value === t);
  if (!option) throw new Error(`no option ${t} in ${s}`);
  if (select.value === option.value) return;
  select.value = option.value;
  select.dispatchEvent(new Event('change', {bubbles: true}));
}, [selector, text]);

// The students' list as shown, `which` list (by its label) in `order` ('sheet' or
// 'rank'): its caption, each row [番号, 氏名, 得点, 偏差値, 順位] and its CSV's name.
export async function students_list(page, {which = null, order = 'sheet'} = {}) {
  await page.waitForSelector('#students:not([hidden]) table');
  if (which) await pick_option(page, '.students-which', which);
  await pick_option(page, '.students-order', order === 'rank' ? '順位の順' : 'シートの順');
  return page.evaluate(() => {
    const box = document.getElementById('students');
    const [, ...rows] = [...box.querySelectorAll('table tr')].map((tr) => [...tr.cells].map((c) => c.textContent));
    return {heading: box.querySelector('h2').textContent, caption: box.querySelector('.students-caption').textContent, rows,
            csv: box.querySelector('.students-files [data-name]').dataset.name};
  });
}

// A second test beside the first: another column of the same table (by its head), or a
// file chosen beside it; what the page shows of both.
export async function compare_with_column(page, head) {
  await page.evaluate(() => { document.getElementById('more-status').textContent = ''; });
  await pick_option(page, '#second-column', head);
  return compare_shown(page);
}

export async function compare_with_file(page, {name, bytes}) {
  await page.evaluate(() => { document.getElementById('more-status').textContent = ''; });
  await page.setInputFiles('#second-file', {name, mimeType: 'text/csv', buffer: Buffer.from(bytes)});
  return compare_shown(page);
}

async function compare_shown(page) {
  await page.waitForFunction(() => /比べました/.test(document.getElementById('more-status').textContent) ||
                                   document.getElementById('more-status').classList.contains('alarm'));
  return page.evaluate(() => {
    const box = document.getElementById('compare');
    const [head, ...rows] = [...box.querySelectorAll('table tr')].map((tr) => [...tr.cells].map((c) => c.textContent));
    const series = [{}, {}];
    for (const bar of box.querySelectorAll('.picture.compare rect.bar')) series[bar.dataset.series][bar.dataset.block] = Number(bar.dataset.n);
    return {status: document.getElementById('more-status').textContent, heading: box.querySelector('h2')?.textContent, head,
            rows: Object.fromEntries(rows.map(([label, ...cells]) => [label, cells])), series,
            matched: box.querySelector('.matched')?.textContent,
            points: [...box.querySelectorAll('.picture.scatter circle.point')].map((p) => [Number(p.dataset.first), Number(p.dataset.second)]),
            downloads: [...box.querySelectorAll('[data-name]')].map((b) => b.dataset.name)};
  });
}

// ---- The checks, for every engine.

// The year of three classes to its end (Return at the range: the year's default), then
// split: the year's table file the console's on the whole column, each class's the
// console's on that class's rows alone with the year's range, byte for byte, the summary
// and the bars each run's, the zip every table file. Resolves with what it saw.
export async function check_year_path(page, {unzip}) {
  assert.equal(await choose_file(page, {name: year_name, bytes: year_bytes}), 'asked');
  await pick_column(page, 'year3_第1回.csv', 3);
  await run_to_the_end(page, '', '');
  const year = console_of('year3_第1回.csv', whole_column('first'));
  assert.ok((await download(page, 'year3_第1回.tbl.txt')).equals(year.files['year3_第1回.tbl.txt']), 'the year\'s table file');
  const shown = await split_by_class(page);
  assert.equal(shown.offer, '組の列（組）があります（1組、2組、3組）。組ごとに、学年全体と同じ得点幅と分割数で計算できます。');
  assert.equal(shown.status, '3 組と学年全体の分布ができました。');
  assert.equal(shown.heading, `${year_title('第1回')} 組ごとの分布`);
  assert.deepEqual(shown.head, ['', '受験者数', 'エラー/欠席', '平均点', '標準偏差', '最高点', '最低点', '中央値']);
  assert.deepEqual(shown.labels, ['1組', '2組', '3組', '学年全体']);
  const tables = {学年全体: year.files['year3_第1回.tbl.txt']};
  const runs = {学年全体: year};
  for (const [label, {first}] of Object.entries(year_classes)) {
    const name = `year3_第1回_${label}.csv`;
    // The year's range (its default, 0 to 100) for every class: typed for it as the page did.
    runs[label] = console_of(name, first, '0 100');
    tables[label] = runs[label].files[`year3_第1回_${label}.tbl.txt`];
    assert.ok((await download(page, `year3_第1回_${label}.tbl.txt`)).equals(tables[label]), `${label}'s table file`);
  }
  assert.ok(!console_of('year3_第1回_3組.csv', year_classes['3組'].first).files['year3_第1回_3組.tbl.txt'].equals(tables['3組']),
            '3組 on its own default range would differ');
  for (const [label, run] of Object.entries(runs)) {
    const figures = statistics_of(run.screen.toString());
    const scores = label === '学年全体' ? whole_column('first') : year_classes[label].first;
    assert.deepEqual(shown.rows[label], [figures.examinees, figures.errors ?? '0', figures.mean, figures.sd, figures.max, figures.min,
                                         median_text(scores)], label);
    assert.deepEqual(shown.bars[label], block_counts(tables[label]), `${label}'s bars`);
  }
  assert.equal(shown.title, `${year_title('第1回')} 組ごとのブロックごとの人数（組は同じ目盛り、学年全体は別の目盛り）`);
  // Every table file in one zip, under its own name.
  const zip = unzip(new Uint8Array(await download(page, 'year3_2年_定期考査_第1回_組ごと.zip')));
  assert.deepEqual(Object.keys(zip).sort(), Object.keys(tables).map((label) => (label === '学年全体' ? 'year3_第1回.tbl.txt'
    : `year3_第1回_${label}.tbl.txt`)).sort());
  for (const [label, table] of Object.entries(tables)) {
    const name = label === '学年全体' ? 'year3_第1回.tbl.txt' : `year3_第1回_${label}.tbl.txt`;
    assert.ok(Buffer.from(zip[name]).equals(table), `${name} in the zip`);
  }
  return {shown, tables};
}

// The students' lists of the year split by class (check_year_path before): every
// student's deviation value the one the console's table file gives their score, ranks
// from the scores with ties shared, absentees 欠席 without a rank; the year's and a
// class's; by rank. Resolves with the year's list.
export async function check_students_path(page, tables) {
  for (const label of ['学年全体', '2組']) {
    const scores = label === '学年全体' ? whole_column('first') : year_classes[label].first;
    const people = Object.entries(year_classes).flatMap(([klass, {first}]) => first.map((_, i) => [klass, i + 1]))
      .filter(([klass]) => label === '学年全体' || klass === label);
    const list = await students_list(page, {which: label});
    const deviation = chart_deviations(tables[label]);
    const numbers = scored(scores);
    // The year's list has the class first: its numbers repeat from class to class.
    assert.deepEqual(list.rows, scores.map((score, i) => {
      const [klass, number] = people[i];
      const row = typeof score === 'number'
        ? [String(number), `${klass}の生徒${number}`, `${score}.0`, deviation.get(score), String(1 + numbers.filter((s) => s > score).length)]
        : [String(number), `${klass}の生徒${number}`, '欠席', '', ''];
      return label === '学年全体' ? [klass, ...row] : row;
    }), label);
    assert.equal(list.caption, `${year_title('第1回')}${label === '学年全体' ? '' : ` ${label}`}（順位は受験した ${numbers.length} 人の中で。同じ得点は同じ順位）`);
  }
  const by_rank = await students_list(page, {which: '学年全体', order: 'rank'});
  const ranks = by_rank.rows.map((row) => Number(row[5]) || Infinity);
  assert.deepEqual(ranks, [...ranks].sort((a, b) => a - b), 'by rank, those without one last');
  assert.deepEqual(by_rank.rows.slice(0, 2).map((row) => row[2]), ['1組の生徒5', '2組の生徒3']);
  const year = await students_list(page, {which: '学年全体'});
  assert.equal(year.csv, 'year3_2年_定期考査_第1回_生徒.csv');
  return year;
}

// Two tests in one sheet (第1回, then 第2回 beside it, the first run answered 0 100 and 5
// blocks): both series each run's block counts, the summaries and the change, the
// students matched by row.
export async function check_two_columns(page) {
  assert.equal(await choose_file(page, {name: year_name, bytes: year_bytes}), 'asked');
  await pick_column(page, 'year3_第1回.csv', 3);
  await run_to_the_end(page, '0 100', '5');
  const shown = await compare_with_column(page, '第2回');
  assert.equal(shown.status, '2 つのテストを比べました（下にあります）。');
  const first = console_of('year3_第1回.csv', whole_column('first'), '0 100', '5');
  const second = console_of('year3_第2回.csv', whole_column('second'), '0 100', '5');
  assert.deepEqual(shown.series, [block_counts(first.files['year3_第1回.tbl.txt']), block_counts(second.files['year3_第2回.tbl.txt'])]);
  check_summaries(shown, first, second, [year_title('第1回'), year_title('第2回')]);
  // Who took both: every row with a score in each column.
  const rows = whole_column('first').map((s, i) => [s, whole_column('second')[i]]);
  const both = rows.filter(([a, b]) => typeof a === 'number' && typeof b === 'number');
  const one = rows.filter(([a, b]) => (typeof a === 'number') !== (typeof b === 'number'));
  assert.equal(one.length, 3, '1組の 4 と 6, 2組の 6');
  assert.equal(shown.matched, `同じ表の同じ行（同じ生徒）で照合しました：両方を受けた生徒 ${both.length} 人（片方だけ ${one.length} 人）。`);
  assert.deepEqual(shown.points, both);
  return shown;
}

// Two files of one class where some students took only one test: matched by number, the
// matched count and who took only one right, both series each run's counts.
export const first_test = utf8('番号,氏名,得点\n' + [[1, 60], [2, 72], [3, 55], [4, '欠席'], [5, 81], [6, 47], [7, 90], [8, 66], [9, 73], [10, 58]]
  .map(([n, s]) => `${n},生徒${n},${s}`).join('\n') + '\n');
export const second_test = utf8('番号,氏名,得点\n' + [[1, 65], [2, 70], [3, 61], [4, 77], [5, 85], [6, 50], [7, ''], [8, 62], [9, 80], [11, 54]]
  .map(([n, s]) => `${n},生徒${n},${s}`).join('\n') + '\n');

export async function check_two_files(page) {
  assert.equal(await choose_file(page, {name: '第1回.csv', bytes: first_test}), 'asked');
  await pick_column(page, '第1回_得点.csv', 2);
  await run_to_the_end(page, '', '');
  const shown = await compare_with_file(page, {name: '第2回.csv', bytes: second_test});
  // 4 was absent from the first, 7 from the second; 10 took the first alone, 11 the second.
  assert.equal(shown.matched, '番号で照合しました：両方を受けた生徒 7 人（1 回目だけ 2 人、2 回目だけ 2 人）。');
  assert.deepEqual(shown.points, [[60, 65], [72, 70], [55, 61], [81, 85], [47, 50], [66, 62], [73, 80]]);
  const first = console_of('第1回_得点.csv', [60, 72, 55, '欠席', 81, 47, 90, 66, 73, 58], '0 100');
  const second = console_of('第2回_得点.csv', [65, 70, 61, 77, 85, 50, '', 62, 80, 54], '0 100');
  assert.deepEqual(shown.series, [block_counts(first.files['第1回_得点.tbl.txt']), block_counts(second.files['第2回_得点.tbl.txt'])]);
  check_summaries(shown, first, second, ['第1回.csv 得点', '第2回.csv 得点']);
  return shown;
}

// The two summaries side by side, each the console's, and the change of the mean and the
// SD: the second's less the first's, to the digits shown.
function check_summaries(shown, first, second, names) {
  assert.deepEqual(shown.head, ['', ...names, '変化']);
  const [a, b] = [first, second].map((run) => statistics_of(run.screen.toString()));
  for (const [label, key] of [['受験者数', 'examinees'], ['平均点', 'mean'], ['標準偏差', 'sd'], ['最高点', 'max'], ['最低点', 'min']]) {
    assert.deepEqual(shown.rows[label].slice(0, 2), [a[key], b[key]], label);
  }
  for (const [label, key] of [['平均点', 'mean'], ['標準偏差', 'sd']]) {
    const change = shown.rows[label][2];
    assert.match(change, /^[+-]?\d+\.\d\d$/, label);
    assert.ok(Math.abs(Number(change) - (Number(b[key]) - Number(a[key]))) <= 0.0101, `${label}: ${change}`);
  }
}
