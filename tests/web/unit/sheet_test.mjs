// The sheet logic of the page (web/src/sheet/) without a browser: what a chosen file is,
// its text, its rows, the spreadsheet files LibreOffice saves (tests/web/unit/sheets/, made
// by make_sheets.py), the study of a table over the sheets teachers keep, the column file
// the run reads, and what stops a run before it starts. The program's judgement of cells
// is the stand-in of fake_judge.mjs; the browser tests check the same with the program.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {fake_judge} from './fake_judge.mjs';
import {Inflate, strToU8, unzipSync, zipSync} from './sheet_tools.mjs';
import {kind_of} from '../../../web/src/sheet/kind.js';
import {decode_file} from '../../../web/src/sheet/text.js';
import {pick_delimiter, row_reader} from '../../../web/src/sheet/rows.js';
import {column_of, is_date_format, largest_entry, number_text, read_ods, read_xlsx, serial_date} from '../../../web/src/sheet/workbook.js';
import {header_match, score_text, study_table} from '../../../web/src/sheet/study.js';
import {rejected_reason} from '../../../web/src/sheet/column_file.js';
import {choose_sheet, column_stem, count_scores, open_file, prepare_column, prepare_file, run_blocker} from '../../../web/src/sheet/prepare.js';

const utf8 = (text) => new TextEncoder().encode(text);
const decoded = (bytes) => new TextDecoder().decode(bytes);
const tools = {judge: fake_judge, unzip: unzipSync, inflater: Inflate};
const fixture = (name) => new Uint8Array(readFileSync(path.join(import.meta.dirname, 'sheets', name)));

/** Every row of a text, as the reader gives them. */
function all_rows(text, delimiter = ',') {
  const reader = row_reader(text, delimiter);
  const rows = [];
  for (let row = reader.next(); row; row = reader.next()) rows.push(row);
  return {rows, lone_cr: reader.lone_cr()};
}

test('row_reader: fields, quotes and line ends as a spreadsheet writes them, a quote never closed ending at its line', () => {
  const cases = [
    {what: 'LF', text: 'a,b\n1,2\n', rows: [['a', 'b'], ['1', '2']], lines: [1, 2]},
    {what: 'CR LF', text: 'a,b\r\n1,2\r\n', rows: [['a', 'b'], ['1', '2']], lines: [1, 2]},
    {what: 'lone CR', text: 'a\r1\r', rows: [['a'], ['1']], lines: [1, 2], lone_cr: true},
    {what: 'no line end at the end', text: 'a\n1', rows: [['a'], ['1']], lines: [1, 2]},
    {what: 'a comma inside quotes', text: '"佐藤, 花子",72\n', rows: [['佐藤, 花子', '72']], lines: [1]},
    {what: 'a doubled quote inside quotes', text: '"say ""hi""",1\n', rows: [['say "hi"', '1']], lines: [1]},
    {what: 'a line end inside quotes counts its line', text: '"a\nb",1\n2,3\n', rows: [['a\nb', '1'], ['2', '3']], lines: [1, 3]},
    {what: 'a quote inside a field is kept', text: 'a"b,1\n', rows: [['a"b', '1']], lines: [1]},
    {what: 'text after a closing quote on its line', text: '"ab"c,1\n', rows: [['abc', '1']], lines: [1]},
    {what: 'empty fields and a blank row', text: ',,\n\n1\n', rows: [['', '', ''], [''], ['1']], lines: [1, 2, 3]},
    {what: 'TAB as the delimiter', text: 'a\tb\n1\t2\n', delimiter: '\t', rows: [['a', 'b'], ['1', '2']], lines: [1, 2]},
    {what: 'a quote never closed ends at its line', text: '番号,得点,備考\n2,70,"追試\n3,80,\n4,90,\n',
     rows: [['番号', '得点', '備考'], ['2', '70', '追試'], ['3', '80', ''], ['4', '90', '']], lines: [1, 2, 3, 4]},
    {what: 'a quote closed lines later amid a cell is no cell across the lines', text: '1,"追試\n2,80,"再"試\n3,9\n',
     rows: [['1', '追試'], ['2', '80', '再試'], ['3', '9']], lines: [1, 2, 3]},
    {what: 'many quotes never closed, each at its line', text: '"a\n"b\n"c\n', rows: [['a'], ['b'], ['c']], lines: [1, 2, 3]},
  ];
  for (const c of cases) {
    const {rows, lone_cr} = all_rows(c.text, c.delimiter);
    assert.deepEqual(rows.map((row) => row.cells), c.rows, c.what);
    assert.deepEqual(rows.map((row) => row.line), c.lines, c.what);
    assert.equal(lone_cr, c.lone_cr ?? false, c.what);
  }
  const [first] = all_rows('2,70,"追試\n').rows;
  assert.equal(first.unclosed, true);
  for (const [text, delimiter] of [['a,b\n', ','], ['a\tb\n', '\t'], ['a\tb,c\n', ','], ['72\n', ','], ['', ',']]) {
    assert.equal(pick_delimiter(text), delimiter, JSON.stringify(text));
  }
});

test('kind_of: what a file is from its first bytes', () => {
  const cases = [
    {what: 'CSV', bytes: utf8('番号,得点\n1,72\n'), kind: 'text'},
    {what: 'Shift_JIS text', bytes: Uint8Array.of(0x93, 0xbe, 0x93, 0x5f, 0x0a), kind: 'text'},
    {what: 'UTF-16 LE with its mark', bytes: Uint8Array.of(0xff, 0xfe, 0x37, 0, 0x32, 0), kind: 'utf16le'},
    {what: 'UTF-16 BE with its mark', bytes: Uint8Array.of(0xfe, 0xff, 0, 0x37, 0, 0x32), kind: 'utf16be'},
    {what: 'UTF-16 LE without a mark', bytes: Uint8Array.of(0x37, 0, 0x32, 0, 0x0a, 0, 0x38, 0), kind: 'utf16le'},
    {what: 'a zip (.xlsx, .ods, .numbers)', bytes: Uint8Array.of(0x50, 0x4b, 3, 4, 20, 0), kind: 'zip'},
    {what: 'old Excel', bytes: Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0), kind: 'xls'},
    {what: 'PDF', bytes: utf8('%PDF-1.7\n'), kind: 'pdf'},
    {what: 'PNG', bytes: Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13), kind: 'image'},
    {what: 'JPEG', bytes: Uint8Array.of(0xff, 0xd8, 0xff, 0xe0, 0, 0x10), kind: 'image'},
    {what: 'HEIC', bytes: Uint8Array.of(0, 0, 0, 0x18, 0x66, 0x74, 0x79, 0x70, 0x68, 0x65), kind: 'image'},
    {what: 'other binary', bytes: Uint8Array.of(1, 2, 0, 0, 0, 7, 0, 0, 9, 9), kind: 'binary'},
  ];
  for (const c of cases) assert.equal(kind_of(c.bytes), c.kind, c.what);
});

test('decode_file: UTF-8 with and without its mark, UTF-16, Shift_JIS, and mostly UTF-8 kept UTF-8', async () => {
  const stray = [...utf8('氏名,得点\n佐藤,72\n鈴木,8'), 0xff, ...utf8('5\n高橋,64\n')];
  const cases = [
    {what: 'UTF-8', bytes: utf8('得\n'), kind: 'text', text: '得\n', encoding: 'utf-8', bom: false, bad: 0},
    {what: 'UTF-8 with the mark', bytes: [0xef, 0xbb, 0xbf, 0x37, 0x32], kind: 'text', text: '72', encoding: 'utf-8', bom: true, bad: 0},
    {what: 'Shift_JIS', bytes: [0x93, 0xbe, 0x93, 0x5f], kind: 'text', text: '得点', encoding: 'shift_jis', bom: false, bad: 0},
    {what: 'one stray byte in UTF-8', bytes: stray, kind: 'text', text: '氏名,得点\n佐藤,72\n鈴木,8\ufffd5\n高橋,64\n',
     encoding: 'utf-8', bom: false, bad: 1},
    {what: 'UTF-16 LE', bytes: [0xff, 0xfe, 0x97, 0x5f, 0xb9, 0x70, 0x0a, 0], kind: 'utf16le', text: '得点\n', encoding: 'utf-16le', bom: true, bad: 0},
    {what: 'UTF-16 BE', bytes: [0xfe, 0xff, 0x5f, 0x97, 0x70, 0xb9], kind: 'utf16be', text: '得点', encoding: 'utf-16be', bom: true, bad: 0},
    {what: 'nothing', bytes: [], kind: 'text', text: '', encoding: 'utf-8', bom: false, bad: 0},
  ];
  for (const c of cases) {
    const got = await decode_file(Uint8Array.from(c.bytes), c.kind);
    assert.deepEqual(got, {text: c.text, encoding: c.encoding, bom: c.bom, bad_bytes: c.bad}, c.what);
  }
});

test('the cells of a workbook: references, stored numbers, date formats and serials', () => {
  for (const [reference, c] of [['A1', 0], ['C7', 2], ['Z3', 25], ['AA10', 26], ['XFD1', 16383]]) assert.equal(column_of(reference), c);
  for (const [stored, text] of [['72', '72'], ['63.3', '63.3'], ['1E-3', '0.001'], ['1.5E2', '150'], ['-0.5', '-0.5']]) {
    assert.equal(number_text(stored), text, stored);
  }
  for (const [code, date] of [['yyyy/m/d', true], ['[$-411]ggge"年"m"月"d"日"', true], ['h:mm', true], ['0"点"', false],
                              ['0.0', false], ['#,##0', false], ['General', false], ['"得点"0', false]]) {
    assert.equal(is_date_format(code), date, code);
  }
  for (const [serial, from_1904, text] of [[45453, false, '2024/06/10'], [1, false, '1900/01/01'], [60, false, '1900/02/29'],
                                           [61, false, '1900/03/01'], [45453.5, false, '2024/06/10 12:00'],
                                           [0, true, '1904/01/01']]) {
    assert.equal(serial_date(serial, from_1904), text, String(serial));
  }
});

test('score_text: full-width digits, point and minus, and a trailing 点 in the program\'s digits; other text as it was', () => {
  const cases = [['８５', '85'], ['64点', '64'], ['７２．５', '72.5'], ['90 点', '90'], ['－３', '-3'], ['\u22123', '-3'],
                 ['８５点', '85'], ['85', '85'], ['欠席', '欠席'], ['85点満点中', '85点満点中'], ['点', '点'], ['', ''], ['八十', '八十']];
  for (const [text, score] of cases) assert.equal(score_text(text), score, text);
});

// Sheets as teachers keep them: the header found, the rows left out, what each column
// holds, which is proposed, and the column file (each score as the program then reads it).
const students = [[1, '佐藤', 72], [2, '鈴木', 85], [3, '高橋', 64], [4, '田中', 58], [5, '伊藤', 91]];
const plain = students.map(([n, name, s]) => `${n},${name},${s}`).join('\n') + '\n';
const scores_file = students.map(([, , s]) => s).join('\n') + '\n';
const sheets = [
  {what: 'a title row above the header', text: `2年1組 第2回定期考査\n出席番号,氏名,得点\n${plain}`,
   header_row: 2, test_name: '2年1組 第2回定期考査', proposed: 2, reason: 'header', file: scores_file,
   left_out: [[1, '見出しより上の表題の行'], [2, '見出しの行']], roles: ['number', 'name', 'score']},
  {what: 'summary rows under the students, by their words', text: `番号,氏名,得点\n${plain},平均,74.00\n,最高,91\n,最低,58\n`,
   header_row: 1, proposed: 2, reason: 'header', file: scores_file,
   left_out: [[1, '見出しの行'], [7, '集計の行（平均）'], [8, '集計の行（最高）'], [9, '集計の行（最低）']]},
  {what: 'summary rows without words: the column\'s own mean, highest and lowest', text: `${plain},,74.0\n,,91\n,,58\n`,
   header_row: null, proposed: 2, reason: 'in_order', file: scores_file,
   left_out: [[6, '集計の行（値が列の平均点と同じ）'], [7, '集計の行（値が列の最高点と同じ）'], [8, '集計の行（値が列の最低点と同じ）']]},
  {what: 'a note below the table and empty rows', text: `番号,氏名,得点\n${plain},,\n\n※ 欠席者は空欄\n`,
   header_row: 1, proposed: 2, reason: 'header', file: scores_file,
   left_out: [[1, '見出しの行'], [7, '空の行'], [8, '空の行'], [9, '表の下の注記の行']]},
  {what: 'a header cell that is a number (the full mark)', text: `番号,氏名,100\n${plain}`,
   header_row: 1, proposed: 2, reason: 'header', file: scores_file, left_out: [[1, '見出しの行']]},
  {what: 'a header cell that is a date', text: `氏名,2024/06/10\n${students.map(([, name, s]) => `${name},${s}`).join('\n')}\n`,
   header_row: 1, proposed: 1, reason: 'header', file: scores_file, left_out: [[1, '見出しの行']]},
  {what: 'scores typed in full-width digits and with 点', text: '番号,氏名,得点\n1,佐藤,７２\n2,鈴木,85点\n3,高橋,６４点\n4,田中,58\n5,伊藤,91\n',
   header_row: 1, proposed: 2, reason: 'header', file: scores_file, rewritten: 3, left_out: [[1, '見出しの行']]},
  {what: 'student numbers with gaps, no header', text: '3,佐藤,72\n5,鈴木,85\n6,高橋,64\n9,田中,58\n12,伊藤,91\n',
   header_row: null, proposed: 2, reason: 'in_order', file: scores_file, left_out: [], roles: ['number', 'name', 'score']},
  {what: 'several subjects and a total: asked, the total proposed by its header',
   text: '氏名,国語,数学,合計\n佐藤,72,80,152\n鈴木,65,70,135\n高橋,90,88,178\n', header_row: 1, proposed: 3, reason: 'several',
   file: '152\n135\n178\n', left_out: [[1, '見出しの行']], score_columns: [1, 2, 3]},
  {what: 'a class column and a student number are never proposed', text: '組,番号,得点\n1組,1,72\n1組,2,85\n2組,1,64\n2組,2,58\n2組,3,91\n',
   header_row: 1, proposed: 2, reason: 'header', file: '72\n85\n64\n58\n91\n', left_out: [[1, '見出しの行']],
   roles: ['class', 'number', 'score'], score_columns: [2]},
  {what: 'names first, no header', text: '佐藤,72\n鈴木,85\n高橋,64\n', header_row: null, proposed: 1, reason: 'not_scores',
   file: '72\n85\n64\n', left_out: []},
  {what: 'one column of scores: not asked, read as it came', text: '72\n85\n欠席\n64\n', header_row: null, proposed: 0, reason: '',
   file: '72\n85\n欠席\n64\n', same: true, left_out: []},
  {what: 'scores first, names after them: read as it came', text: '72,佐藤\n85,鈴木\n64,高橋\n', header_row: null, proposed: 0,
   reason: '', file: '72,佐藤\n85,鈴木\n64,高橋\n', same: true, left_out: []},
  {what: 'the first student absent is no header', text: '欠席,1\n72,2\n85,3\n', header_row: null, proposed: 0, reason: '',
   file: '欠席,1\n72,2\n85,3\n', same: true, left_out: []},
  {what: 'a blank score beside a name is absent, not a 0', text: '72,a\n,b\n85,c\n', header_row: null, proposed: 0, reason: '',
   file: '72\n欠席\n85\n', left_out: []},
];

test('prepare_file: the sheets teachers keep, each to the column file of the students\' scores', async () => {
  for (const c of sheets) {
    const {result, study, ready} = await prepare_file('2年1組.csv', utf8(c.text), {}, tools);
    assert.equal(result.refused, '', c.what);
    assert.equal(result.header_row, c.header_row, `${c.what}: the header's row`);
    assert.equal(result.column.index, c.proposed, `${c.what}: the column proposed`);
    assert.equal(study.reason, c.reason, `${c.what}: why the page asks`);
    assert.equal(result.ask, c.reason !== '', `${c.what}: asks`);
    assert.equal(decoded(result.column_file.bytes), c.file, `${c.what}: the column file`);
    assert.deepEqual(result.rows_left_out.filter((r) => c.left_out.length || r.why !== '空の行').map((r) => [r.row, r.why]),
                     c.left_out, `${c.what}: the rows left out`);
    assert.equal(ready.changed, !c.same, `${c.what}: the page made a file`);
    assert.equal(result.cells_changed, c.rewritten ?? 0, `${c.what}: cells rewritten`);
    if (c.test_name) assert.equal(result.test_name, c.test_name, c.what);
    if (c.roles) assert.deepEqual(result.columns.map((col) => col.role), c.roles, `${c.what}: the columns' roles`);
    if (c.score_columns) assert.deepEqual(result.score_columns, c.score_columns, `${c.what}: the score columns`);
    for (const col of result.columns) {
      if (col.role === 'number' || col.role === 'class') assert.notEqual(result.column.index, col.index, `${c.what}: never proposed`);
    }
  }
});

test('prepare_file: the column chosen by head or index, the names of the column file, the notes', async () => {
  const text = '氏名,国語,数学,合計\n佐藤,７２,80,152\n鈴木,,70,135\n高橋,90,88,178\n';
  const by_head = (await prepare_file('2年1組.csv', utf8(text), {column: '数学'}, tools)).result;
  assert.deepEqual([by_head.column, by_head.column_file.name, decoded(by_head.column_file.bytes)],
                   [{index: 2, head: '数学'}, '2年1組_数学.csv', '80\n70\n88\n']);
  const by_index = (await prepare_file('2年1組.csv', utf8(text), {column: 1}, tools)).result;
  assert.equal(decoded(by_index.column_file.bytes), '72\n欠席\n90\n');
  assert.deepEqual(by_index.messages, ['生徒の行でない 1 行（表題・見出し・集計・空の行など）を除きました（一覧は下にあります）。',
                                       '空欄 1 個を「欠席」にしました。', '全角の数字や「点」の付いた得点 1 個を、半角の数に書き直しました。']);
  for (const [file, head, stem] of [['2年1組.xlsx', '数学', '2年1組_数学'], ['a/b.c.csv', '得点 (100)', 'b.c_得点_(100)'],
                                    ['year', '', 'year'], ['x.csv', 'a/b:c', 'x_a_b_c']]) {
    assert.equal(column_stem(file, head), stem, `${file} ${head}`);
  }
  const unclosed = (await prepare_file('a.csv', utf8('番号,得点,備考\n1,50,\n2,70,"追試\n3,80,\n4,90,\n'), {}, tools)).result;
  assert.equal(decoded(unclosed.column_file.bytes), '50\n70\n80\n90\n', 'the console\'s four lines kept');
  assert.ok(unclosed.messages.includes('閉じていない引用符（"）が 1 個あり、それぞれその行の終わりまでを 1 つのセルとして読みました。'));
  const sjis = (await prepare_file('a.csv', Uint8Array.of(0x93, 0xbe, 0x93, 0x5f, 0x0a, 0x37, 0x32, 0x0a), {}, tools)).result;
  assert.deepEqual([sjis.columns[0].head, decoded(sjis.column_file.bytes)], ['得点', '72\n']);
  const utf16 = new Uint8Array([0xff, 0xfe, ...new Uint8Array(new Uint16Array([...'番号\t得点\r\n1\t72\r\n2\t85\r\n'].map((ch) => ch.charCodeAt(0))).buffer)]);
  const unicode_text = (await prepare_file('a.txt', utf16, {}, tools)).result;
  assert.deepEqual([unicode_text.kind, unicode_text.column.head, decoded(unicode_text.column_file.bytes)], ['tsv', '得点', '72\n85\n']);
  assert.ok(unicode_text.messages.includes('UTF-16（Excel の「Unicode テキスト」）として読みました。'));
});

// The spreadsheet files made by LibreOffice, each sheet with the scores its students have.
const class_scores = [72, 85, 64, 58, 91, 77, 69, 80, 55, 73, 88, 62, 70, 66, 94, 59, 75, 81, 68, 74,
                      63, 87, 71, 79, 52, 90, 67, 76, 83, 60, 78, 65, 86, 57, 84, 73];
for (const ending of ['xlsx', 'ods']) {
  test(`${ending}: a sheet saved by LibreOffice, with a title row, summary formulas and a note`, async () => {
    const {result} = await prepare_file(`title_summary.${ending}`, fixture(`title_summary.${ending}`), {}, tools);
    assert.equal(result.kind, ending);
    assert.deepEqual(result.sheet, {index: 0, name: '2年1組', names: ['2年1組']});
    assert.deepEqual([result.header_row, result.test_name, result.column], [2, '2年1組 第2回定期考査', {index: 2, head: '得点'}]);
    assert.equal(decoded(result.column_file.bytes), class_scores.join('\n') + '\n');
    assert.equal(result.column_file.name, 'title_summary_得点.csv');
    assert.deepEqual(result.rows_left_out.map((r) => [r.row, r.why]),
                     [[1, '見出しより上の表題の行'], [2, '見出しの行'], [39, '集計の行（平均）'], [40, '集計の行（最高）'],
                      [41, '集計の行（最低）'], [43, '表の下の注記の行']]);
    if (ending === 'xlsx') {
      // The same workbook with every zip record in its ZIP64 form: the same reading.
      const zip64 = (await prepare_file('title_summary.xlsx', fixture('title_summary_zip64.xlsx'), {}, tools)).result;
      assert.deepEqual({...zip64, messages: null}, {...result, messages: null});
      assert.deepEqual(zip64.messages, result.messages);
    }
  });

  test(`${ending}: several sheets, each chosen by name or index; formulas by their stored values`, async () => {
    const first = (await prepare_file(`subjects.${ending}`, fixture(`subjects.${ending}`), {}, tools)).result;
    assert.deepEqual(first.sheet, {index: 0, name: '1組', names: ['1組', '2組', 'メモ']});
    assert.deepEqual([first.ask, first.score_columns, first.column.head], [true, [2, 3, 4, 5], '合計']);
    const sums = Array.from({length: 12}, (_, i) => class_scores[i] + class_scores[(i + 7) % 36] + class_scores[(i + 15) % 36]);
    assert.equal(decoded(first.column_file.bytes), sums.join('\n') + '\n', 'the totals are formulas');
    for (const sheet of ['2組', 1]) {
      const second = (await prepare_file(`subjects.${ending}`, fixture(`subjects.${ending}`), {sheet, column: '国語'}, tools)).result;
      assert.equal(second.sheet.name, '2組');
      assert.equal(decoded(second.column_file.bytes), class_scores.slice(1, 13).join('\n') + '\n');
    }
  });

  test(`${ending}: a date never a score, a header that is a date or a number, scores typed as text`, async () => {
    const {result, opened} = await prepare_file(`dates_numbers.${ending}`, fixture(`dates_numbers.${ending}`), {column: 3}, tools);
    assert.deepEqual(opened.rows[0].cells, ['番号', '氏名', '受験日', '2024/06/10', '100']);
    assert.deepEqual(opened.rows[1].cells.slice(2, 4), ['2024/06/10', '８５']);
    assert.deepEqual(result.columns.map((c) => c.role), ['number', 'name', 'other', 'score', 'score']);
    assert.equal(decoded(result.column_file.bytes), ['85', '64', '72.5', '90', ...class_scores.slice(4, 10)].join('\n') + '\n');
    assert.equal(result.cells_changed, 4);
  });
}

/**
 * A workbook of one sheet whose XML is `sheet`, its parts zipped at `level` (0 stores them).
 * @param {string} sheet @param {number} level
 */
function workbook_of(sheet, level) {
  const part = (text) => [strToU8(text), {level}];
  return zipSync({
    'xl/workbook.xml': part('<workbook xmlns:r="urn:r"><sheets><sheet name="1組" r:id="rId1"/></sheets></workbook>'),
    'xl/_rels/workbook.xml.rels': part('<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>'),
    'xl/worksheets/sheet1.xml': part(sheet),
  });
}

/** The zip with the size its directory gives `name` unpacked set to `size`. */
function directory_says(zip, name, size) {
  const bytes = zip.slice();
  const view = new DataView(bytes.buffer);
  const named = strToU8(name);
  for (let at = bytes.length - 46; at >= 0; --at) {
    if (view.getUint32(at, true) === 0x02014b50 && view.getUint16(at + 28, true) === named.length &&
        named.every((b, k) => bytes[at + 46 + k] === b)) {
      view.setUint32(at + 24, size, true);
      return bytes;
    }
  }
  throw new Error(`no ${name} in the directory`);
}

test('a sheet unpacked and read in pieces: stored or packed, its rows in order across every piece, the page given its turn', async () => {
  // Some 12 MB of XML, in many pieces of 256 KB packed and of the reader's 4096 tags.
  const count = 120000;
  const rows = Array.from({length: count}, (_, i) => `<row r="${i + 1}"><c r="A${i + 1}" t="inlineStr"><is><t>生徒${i}</t></is></c>` +
                                                  `<c r="B${i + 1}"><v>${(i * 37) % 101}</v></c></row>`).join('');
  const sheet = `<worksheet><sheetData>${rows}</sheetData></worksheet>`;
  for (const level of [0, 6]) {
    let pauses = 0;
    const read = await read_xlsx(workbook_of(sheet, level), tools, () => 0, () => (++pauses, null));
    assert.equal(read.rows.length, count, `level ${level}`);
    assert.deepEqual(read.rows[0], {cells: ['生徒0', '0'], line: 1});
    assert.deepEqual(read.rows[count - 1], {cells: [`生徒${count - 1}`, String(((count - 1) * 37) % 101)], line: count});
    assert.ok(read.rows.every((row, i) => row.line === i + 1 && row.cells[1] === String((i * 37) % 101)), `level ${level}`);
    assert.ok(pauses > 100, `level ${level}: ${pauses} pauses`);
  }
});

test('a spreadsheet file that is too big or broken inside is refused, whatever its directory says', async () => {
  const small = workbook_of('<worksheet><sheetData><row r="1"><c><v>72</v></c></row></sheetData></worksheet>', 6);
  // 48 MiB and a little more of a sheet's XML, packed to some kilobytes.
  const bomb = workbook_of(`<worksheet><sheetData>${'<row/>'.repeat(largest_entry / 6 + 1)}</sheetData></worksheet>`, 9);
  const packed = (zip) => {
    const bytes = zip.slice();
    const at = Buffer.from(bytes).indexOf('xl/worksheets/sheet1.xml') + 'xl/worksheets/sheet1.xml'.length;
    bytes.fill(0xff, at, at + 8);  // the first entry's packed data, right after its local header
    return bytes;
  };
  const sheet_first = zipSync({'xl/worksheets/sheet1.xml': [strToU8('<worksheet><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>'), {level: 6}],
                               'xl/workbook.xml': strToU8('<workbook xmlns:r="urn:r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>'),
                               'xl/_rels/workbook.xml.rels': strToU8('<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')});
  const cases = [
    {what: 'a sheet the directory says is 64 MiB', bytes: directory_says(small, 'xl/worksheets/sheet1.xml', 64 * 1024 * 1024), why: 'refused_sheet_too_big'},
    {what: 'a sheet that unpacks past 48 MiB where the directory says 100 bytes', bytes: directory_says(bomb, 'xl/worksheets/sheet1.xml', 100), why: 'refused_sheet_too_big'},
    {what: 'packed data that does not unpack', bytes: packed(sheet_first), why: 'refused_broken_sheet'},
    {what: 'a sheet that is not well formed', bytes: workbook_of('<worksheet><sheetData><row></sheetData></worksheet>', 6), why: 'refused_broken_sheet'},
    {what: 'a zip with its directory cut off', bytes: small.subarray(0, small.length - 30), why: 'refused_broken_sheet'},
  ];
  for (const c of cases) await assert.rejects(read_xlsx(c.bytes, tools, () => 0), (error) => error.why === c.why, c.what);
  const content = '<office:document-content xmlns:office="urn:o" xmlns:table="urn:t"><office:body><office:spreadsheet>' +
                  `<table:table table:name="1組">${'<table:table-row table:number-rows-repeated="600000"><table:table-cell office:value-type="float" office:value="1"/></table:table-row>'.repeat(2)}</table:table>` +
                  '</office:spreadsheet></office:body></office:document-content>';
  await assert.rejects(read_ods(zipSync({'content.xml': strToU8(content)}), tools, () => 0), (error) => error.why === 'refused_sheet_too_big',
                       'an .ods whose repeated rows pass a million');
  assert.equal((await read_xlsx(small, tools, () => 0)).rows.length, 1, 'the same file, whole');
});

test('choose_sheet: by name or index where one is asked for, else the first sheet not hidden', () => {
  const sheets = [{name: '表紙', hidden: true}, {name: '1組', hidden: false}, {name: '2組', hidden: false}];
  const cases = [[undefined, 1], ['2組', 2], [2, 2], [0, 0], ['3組', 1], [7, 1], [-1, 1]];
  for (const [wanted, index] of cases) assert.equal(choose_sheet(sheets, wanted), index, String(wanted));
  assert.equal(choose_sheet([{name: 'a', hidden: true}], undefined), 0, 'every sheet hidden: the first');
});

test('files the page cannot read: refused with a message that says how to save a CSV, and no column file', async () => {
  const zip = (files) => zipSync(Object.fromEntries(Object.entries(files).map(([name, text]) => [name, strToU8(text)])));
  const cases = [
    {what: 'old Excel', name: 'a.xls', bytes: Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0), starts: '古い Excel'},
    {what: 'PDF', name: 'a.pdf', bytes: utf8('%PDF-1.4\n'), starts: 'PDF'},
    {what: 'a picture', name: 'a.png', bytes: Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0), starts: '画像'},
    {what: 'Numbers', name: 'a.numbers', bytes: zip({'Index/Document.iwa': 'x', 'Metadata/Properties.plist': 'x'}), starts: 'Numbers'},
    {what: 'a zip that is no sheet', name: 'a.zip', bytes: zip({'word/document.xml': '<a/>'}), starts: 'この zip'},
    {what: 'a workbook whose sheet is missing', name: 'a.xlsx', bytes: zip({'xl/workbook.xml': '<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>',
                                                                               'xl/_rels/workbook.xml.rels': '<Relationships/>'}), starts: '表計算のファイルが壊れて'},
    {what: 'a broken zip', name: 'a.xlsx', bytes: Uint8Array.of(0x50, 0x4b, 3, 4, 1, 2, 3), starts: 'この zip'},
  ];
  for (const c of cases) {
    const {result} = await prepare_file(c.name, c.bytes, {}, tools);
    assert.equal(result.column_file, null, c.what);
    assert.ok(result.refused.startsWith(c.starts), `${c.what}: ${result.refused}`);
    assert.match(result.refused, /Excel.*LibreOffice.*Google スプレッドシート.*Numbers/, c.what);
  }
});

test('run_blocker: no run on an empty file, a file of no score, or more scores than a run reads', async () => {
  const many = Array.from({length: 10000}, (_, i) => String(i % 100)).join('\n') + '\n';
  const cases = [
    {what: 'an empty file', text: '', why: 'empty_file'},
    {what: 'a header alone', text: '番号,氏名,得点\n', why: 'no_scores'},
    {what: 'nothing that reads as a score', text: '佐藤,鈴木\n高橋,田中\n', why: 'no_scores'},
    {what: '10000 scores', text: many, why: 'too_many'},
    {what: '9999 scores', text: many.slice(0, many.lastIndexOf('\n', many.length - 2) + 1), why: ''},
  ];
  for (const c of cases) {
    const opened = await open_file('a.csv', utf8(c.text), tools);
    const study = await study_table(opened.rows, fake_judge, opened.complete);
    const ready = await prepare_column(opened, study, study.proposed);
    assert.equal((await run_blocker(ready, fake_judge)).why, c.why, c.what);
  }
  assert.equal(await count_scores(utf8('1\r\n2\r\nx\r\n'), fake_judge), 2, 'CR LF lines');
});

test('a long file: only its first rows are judged to study it, and every row is in the column file', async () => {
  let judged = 0;
  const counting = (cells) => { judged += cells.length; return fake_judge(cells); };
  const text = '番号,得点\n' + Array.from({length: 100000}, (_, i) => `${i + 1},${50 + (i % 40)}`).join('\n') + '\n';
  const opened = await open_file('a.csv', utf8(text), tools);
  const study = await study_table(opened.rows, counting, opened.complete);
  assert.equal(judged, 2000 * 2);
  assert.equal(opened.complete, false);
  const ready = await prepare_column(opened, study, 1);
  assert.equal(ready.file.lines, 100000);
  assert.equal(ready.file.source_lines[99999], 100001, 'each line knows the row of the teacher\'s file');
});

test('rejected_reason: why a cell was counted under エラー/欠席, in a teacher\'s words', () => {
  const cases = [['', 'rejected_absent'], ['欠席', 'rejected_absent_word'], ['欠', 'rejected_absent_word'], ['2024/06/10', 'rejected_date'],
                 ['85a', 'rejected_number_and_text'], ['佐藤', 'rejected_text'], ['..', 'rejected_other']];
  for (const [cell, why] of cases) assert.equal(rejected_reason(cell), why, cell);
  assert.ok(header_match('得点') >= 0 && header_match('数学') >= 0 && header_match('氏名') < 0);
});
