// The table logic of the page (web/src/table.js) without a browser: how a CSV text splits
// into rows, which column a study of the file proposes and why, and the file of one column
// that the program then reads.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {column_name, pick_delimiter, prepare_column, split_rows, study_data_file} from '../../../web/src/table.js';
import {fake_judge} from './fake_judge.mjs';

const utf8 = (text) => new TextEncoder().encode(text);
const texts = (rows) => rows.map((row) => row.cells.map((cell) => cell.text));

test('split_rows: fields, quotes and line ends as a spreadsheet writes them', () => {
  const cases = [
    {what: 'LF', text: 'a,b\n1,2\n', rows: [['a', 'b'], ['1', '2']], lines: [1, 2]},
    {what: 'CR LF', text: 'a,b\r\n1,2\r\n', rows: [['a', 'b'], ['1', '2']], lines: [1, 2]},
    {what: 'lone CR', text: 'a\r1\r', rows: [['a'], ['1']], lines: [1, 2], lone_cr: true},
    {what: 'no line end at the end', text: 'a\n1', rows: [['a'], ['1']], lines: [1, 2]},
    {what: 'a comma inside quotes', text: '"佐藤, 花子",72\n', rows: [['佐藤, 花子', '72']], lines: [1]},
    {what: 'a doubled quote inside quotes', text: '"say ""hi""",1\n', rows: [['say "hi"', '1']], lines: [1]},
    {what: 'a line end inside quotes counts its line', text: '"a\nb",1\n2,3\n', rows: [['a\nb', '1'], ['2', '3']], lines: [1, 3]},
    {what: 'a quote inside a field is kept', text: 'a"b,1\n', rows: [['a"b', '1']], lines: [1]},
    {what: 'empty fields and a blank row', text: ',,\n\n1\n', rows: [['', '', ''], [''], ['1']], lines: [1, 2, 3]},
    {what: 'TAB as the delimiter', text: 'a\tb\n1\t2\n', delimiter: '\t', rows: [['a', 'b'], ['1', '2']], lines: [1, 2]},
  ];
  for (const c of cases) {
    const {rows, lone_cr} = split_rows(c.text, c.delimiter ?? ',');
    assert.deepEqual(texts(rows), c.rows, c.what);
    assert.deepEqual(rows.map((row) => row.line), c.lines, c.what);
    assert.equal(lone_cr, c.lone_cr ?? false, c.what);
  }
  const {rows} = split_rows('"x",y\r\nz\r\n', ',');
  assert.deepEqual(rows[0].cells, [{text: 'x', quoted: true}, {text: 'y', quoted: false}]);
  assert.equal(rows[0].text, '"x",y', 'a row\'s text as written, without its line end');
});

test('pick_delimiter: a TAB only in a first line with TABs and no comma', () => {
  for (const [text, delimiter] of [['a,b\n', ','], ['a\tb\n', '\t'], ['a\tb,c\n', ','], ['72\n', ','], ['', ',']]) {
    assert.equal(pick_delimiter(text), delimiter, JSON.stringify(text));
  }
});

// Files as teachers save them: whether the page asks, why, and which column it proposes.
const studies = [
  {what: 'one column of scores', text: '72\n85\n欠席\n64\n', ask: false, proposed: 0, header: false},
  {what: 'scores first, names after them', text: '72,佐藤\n85,鈴木\n64,高橋\n', ask: false, proposed: 0, header: false},
  {what: 'a header naming the first column', text: '得点,組,番号\n69,1,1\n70,1,2\n55,2,3\n', ask: true, reason: 'header', proposed: 0, header: true},
  {what: 'a header naming the third column', text: '番号,氏名,得点\n1,佐藤,72\n2,鈴木,85\n3,高橋,64\n', ask: true, reason: 'header', proposed: 2, header: true},
  {what: 'student numbers 1, 2, 3 first, no header', text: '1,佐藤,72\n2,鈴木,85\n3,高橋,64\n4,田中,58\n', ask: true, reason: 'in_order', proposed: 2, header: false},
  {what: 'names first, no header', text: '佐藤,72\n鈴木,85\n高橋,64\n', ask: true, reason: 'not_scores', proposed: 1, header: false},
  {what: 'several subjects and a total: the total by its header', text: '氏名,国語,数学,合計\n佐藤,72,80,152\n鈴木,65,70,135\n', ask: true, reason: 'header', proposed: 3, header: true},
  {what: 'a header of words that name no score: the column of most different scores', text: '氏名,組,国語\n佐藤,1,72\n鈴木,1,65\n高橋,2,90\n', ask: true, reason: 'header', proposed: 2, header: true},
  {what: 'the first student absent is no header', text: '欠席,1\n72,2\n85,3\n', ask: false, proposed: 0, header: false},
  {what: 'a header that names a column of words is no header', text: '得点\n佐藤\n鈴木\n', ask: false, proposed: 0, header: false},
  {what: 'nothing that reads as a score', text: '佐藤,鈴木\n高橋,田中\n', ask: false, proposed: 0, header: false},
];

test('study_data_file: whether the page asks for the column, why, and which it proposes', async () => {
  for (const c of studies) {
    const study = await study_data_file(utf8(c.text), fake_judge);
    assert.equal(study.ask, c.ask, `${c.what}: asks`);
    assert.equal(study.reason, c.reason ?? '', `${c.what}: why`);
    assert.equal(study.proposed, c.proposed, `${c.what}: proposed`);
    assert.equal(study.header, c.header, `${c.what}: header`);
  }
});

test('study_data_file: the encoding, the byte-order mark and the delimiter of the file', async () => {
  const bom = new Uint8Array([0xef, 0xbb, 0xbf, ...utf8('番号\t得点\r\n1\t72\r\n2\t85\r\n')]);
  const study = await study_data_file(bom, fake_judge);
  assert.deepEqual([study.encoding, study.bom, study.delimiter, study.proposed, study.heads],
                   ['utf-8', true, '\t', 1, ['番号', '得点']]);
  // 得点 and 72 in Shift_JIS: not UTF-8.
  const sjis = new Uint8Array([0x93, 0xbe, 0x93, 0x5f, 0x0a, 0x37, 0x32, 0x0a, 0x38, 0x35, 0x0a]);
  const read = await study_data_file(sjis, fake_judge);
  assert.deepEqual([read.encoding, read.heads[0], read.header], ['shift_jis', '得点', true]);
});

test('study_data_file: only the first rows are judged, however long the file', async () => {
  let judged = 0;
  const counting = (cells) => { judged += cells.length; return fake_judge(cells); };
  const text = 'x,y\n' + Array.from({length: 5000}, (_, i) => `${i + 1},${50 + (i % 40)}`).join('\n') + '\n';
  const study = await study_data_file(utf8(text), counting);
  assert.equal(judged, 2000 * 2);
  assert.equal(study.rows.length, 5001);
});

// A study of `text` and its column `c` prepared.
async function prepared(text, c) {
  const study = await study_data_file(utf8(text), fake_judge);
  return {study, column: prepare_column(study, c)};
}
const decoded = (bytes) => new TextDecoder().decode(bytes);

test('prepare_column: the file of one column as the program reads it, and what the page says it changed', async () => {
  const cases = [
    {what: 'the header dropped, a blank cell read as absent, a blank row kept blank, quotes removed',
     text: '"氏名","国語","数学"\r\n"佐藤","72","80"\r\n"鈴木","65",""\r\n,,\r\n"高橋","90","88"\r\n', c: 2,
     file: '80\n欠席\n\n88\n', lines: [2, 3, 4, 5],
     changes: ['見出しの行を除きました', '空欄 1 個を「欠席」にしました', '引用符を外しました']},
    {what: 'a cell missing at the row\'s end is absent too', text: '1,佐藤,72\n2,鈴木\n3,高橋,64\n', c: 2,
     file: '72\n欠席\n64\n', lines: [1, 2, 3], changes: ['空欄 1 個を「欠席」にしました']},
    {what: 'a line end inside a cell becomes a blank', text: '得点,備考\n"7\n2",x\n85,y\n', c: 0,
     file: '7 2\n85\n', lines: [2, 4], changes: ['見出しの行を除きました', '引用符を外しました', 'セルの中の改行を空白にしました']},
    {what: 'the byte-order mark and lone CRs are named', text: '\ufeff番号,得点\r1,72\r2,85\r', c: 1,
     file: '72\n85\n', lines: [2, 3], changes: ['見出しの行を除きました', '先頭の BOM を除きました', 'CR だけの行の区切りを改行にしました']},
  ];
  for (const k of cases) {
    const {column} = await prepared(k.text, k.c);
    assert.equal(decoded(column.bytes), k.file, k.what);
    assert.deepEqual(column.lines.map((row) => row.line), k.lines, `${k.what}: the rows of the teacher's file`);
    assert.deepEqual(column.changes, k.changes, k.what);
    assert.equal(column.changed, true, k.what);
  }
});

test('prepare_column: a first column the program reads as it stands is handed unchanged', async () => {
  for (const text of ['72\n85\n64\n', '72,佐藤\n85,鈴木\n', '72\n\n85\n', '72\n \n85\n']) {
    const {column} = await prepared(text, 0);
    assert.equal(column.changed, false, JSON.stringify(text));
    assert.deepEqual(column.changes, [], JSON.stringify(text));
  }
  // A blank cell beside other columns is absent, not the program's empty entry (a 0).
  const {column} = await prepared('72,a\n,b\n85,c\n', 0);
  assert.equal(column.changed, true);
  assert.equal(decoded(column.bytes), '72\n欠席\n85\n');
});

test('column_name: the number, the letters and the head of a column', async () => {
  const study = await study_data_file(utf8('番号,得点\n1,72\n2,85\n3,64\n'), fake_judge);
  assert.equal(column_name(study, 1), '2 列目（B 列「得点」）');
  const none = {...study, heads: []};
  for (const [c, letters] of [[0, 'A'], [25, 'Z'], [26, 'AA'], [27, 'AB'], [51, 'AZ'], [52, 'BA'], [701, 'ZZ'], [702, 'AAA']]) {
    assert.equal(column_name(none, c), `${c + 1} 列目（${letters} 列）`);
  }
});
