// The students as the teacher's table names them (web/src/sheet/groups.js): the column
// file of each class of a year, two tests' students matched by row, number or name, and
// the names of the page's own downloads.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {class_files, class_label, match_by, match_students, name_stem} from '../../../web/src/sheet/groups.js';

const utf8 = (text) => new TextEncoder().encode(text);
const text = (bytes) => new TextDecoder().decode(bytes);

test('a class as the teacher reads it', () => {
  for (const [given, want] of [['1', '1組'], ['１', '1組'], [' 12 ', '12組'], ['1組', '1組'], ['A', 'A'], [' 2-1 ', '2-1'], ['', '']]) {
    assert.equal(class_label(given), want, JSON.stringify(given));
  }
});

test('each class\'s column file: the year\'s lines of that class in order, their lines kept; no class, no file', () => {
  const year = utf8('70\n欠席\n80\n90\n65\n72');
  const files = class_files(year, ['1', '2', '1組', '', ' 2 ', 'B'], 'year_得点');
  assert.deepEqual(files.map((f) => [f.label, f.name, f.lines, text(f.bytes)]), [
    ['1組', 'year_得点_1組.csv', [1, 3], '70\n80\n'],
    ['2組', 'year_得点_2組.csv', [2, 5], '欠席\n65\n'],
    ['B', 'year_得点_B.csv', [6], '72'],
  ]);
});

test('how two tests are matched: the row in one sheet, else the number (with the class where both have one), else the name', () => {
  const cases = [
    [true, [['number', 'name', 'score'], ['number', 'name', 'score']], 'row'],
    [false, [['number', 'name', 'score'], ['name', 'number', 'score']], 'number'],
    [false, [['class', 'number', 'score'], ['number', 'class', 'other', 'score']], 'class_number'],
    [false, [['class', 'number', 'score'], ['number', 'name', 'score']], 'number'],
    [false, [['number', 'name', 'score'], ['name', 'score']], 'name'],
    [false, [['score'], ['name', 'score']], ''],
  ];
  for (const [same, roles, want] of cases) assert.equal(match_by(same, roles), want, JSON.stringify(roles));
});

// A student of a list: took the test with `value`, or null where nothing was stored.
const s = (number, name, value, klass = '', row = 0) => ({row, number, name, class: klass, value, score: '', deviation: '', rank: 0});

test('matched: who took both, and who took only one; a key that stands for two students matches none', () => {
  const first = [s('1', '青木', 60), s('2', '井上', 70), s('3', '上田', null), s('4', '江藤', 80), s('5', '小野', 55), s('5', '小野寺', 65),
                 s('', '加藤', 90)];
  const second = [s('1', '青木', 62), s('2', '井上', null), s('3', '上田', 75), s('6', '木村', 50), s('5', '小野', 58), s('4', '江藤', 81)];
  const by_number = match_students(first, second, 'number');
  assert.deepEqual(by_number.pairs.map(([a, b]) => [a.number, a.value, b.value]), [['1', 60, 62], ['4', 80, 81]]);
  // 井上 took only the first; 上田 and 木村 only the second; both 5s match none; 加藤 has no number.
  assert.deepEqual([by_number.only_first, by_number.only_second], [1, 2]);
  const by_name = match_students([s('', '山田　太郎', 60), s('', 'ﾔﾏﾀﾞ', 50)], [s('', '山田太郎', 66), s('', 'ヤマダ', 52)], 'name');
  assert.deepEqual(by_name.pairs.map(([a, b]) => [a.value, b.value]), [[60, 66], [50, 52]], 'blanks and half-width kana aside');
});

test('by class and number: the same number in two classes is two students; 1 and 1組 are one class', () => {
  const first = [s('1', '', 60, '1'), s('1', '', 70, '2'), s('2', '', 80, '1')];
  const second = [s('1', '', 61, '1組'), s('1', '', 72, '2組'), s('3', '', 50, '1組')];
  const matched = match_students(first, second, 'class_number');
  assert.deepEqual(matched.pairs.map(([a, b]) => [a.value, b.value]), [[60, 61], [70, 72]]);
  assert.deepEqual([matched.only_first, matched.only_second], [1, 1]);
  const by_row = match_students([s('', '', 1, '', 2), s('', '', null, '', 3)], [s('', '', 5, '', 2), s('', '', 6, '', 3)], 'row');
  assert.deepEqual([by_row.pairs.length, by_row.only_first, by_row.only_second], [1, 0, 1]);
});

test('the names of the page\'s downloads: the file\'s, then the test\'s and the subject\'s where they are new', () => {
  for (const [file, parts, want] of [
    ['year.csv', ['', '得点'], 'year_得点'],
    ['2年1組.xlsx', ['2年1組 第2回定期考査', '数学'], '2年1組_2年1組_第2回定期考査_数学'],
    ['第2回.xlsx', ['第2回', '数学'], '第2回_数学'],
    ['a/b.c.csv', ['期末: 1/2', '得点 (100)'], 'b.c_期末_1_2_得点_(100)'],
  ]) {
    assert.equal(name_stem(file, parts), want, file);
  }
});
