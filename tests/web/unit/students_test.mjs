// The students' own list (web/src/students.js): each line of the column file is a
// student, a line the core's reading rejected stores nothing, every other stores the next
// score; ranks follow the stored scores with ties shared; the CSV as Excel opens it.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {by_rank, student_list, students_csv} from '../../../web/src/students.js';

const people = (count) => Array.from({length: count}, (_, i) => ({row: i + 3, number: String(i + 1), name: `生徒${i + 1}`, class: ''}));
// The core's figures of `scores` stored in order, lines `rejected` rejected: the texts as
// "s<score>" and "d<score>", so that each shows which stored score it belongs to.
const figures = (scores, rejected) => ({
  rejected_lines: rejected, scores, score_texts: scores.map((s) => `s${s}`), deviation_texts: scores.map((s) => `d${s}`),
  sorted_scores: scores.filter((s) => !Number.isNaN(s)).sort((a, b) => a - b),
});
const shown = (list) => list && list.map((s) => [s.row, s.score, s.deviation, s.rank]);

test('each line its stored score in order, the rejected ones none; equal scores one rank, the next rank after them', () => {
  const cases = [
    {what: 'two rejected lines among five, a tie', people: 5, scores: [70, 85, 70], rejected: [2, 4],
     want: [[3, 's70', 'd70', 2], [4, '欠席', '', 0], [5, 's85', 'd85', 1], [6, '欠席', '', 0], [7, 's70', 'd70', 2]]},
    {what: 'three tied at the top, then the next rank is 4', people: 4, scores: [90, 90, 60, 90], rejected: [],
     want: [[3, 's90', 'd90', 1], [4, 's90', 'd90', 1], [5, 's60', 'd60', 4], [6, 's90', 'd90', 1]]},
    {what: 'a score that is no number has no rank', people: 2, scores: [NaN, 50], rejected: [],
     want: [[3, 'sNaN', 'dNaN', 0], [4, 's50', 'd50', 1]]},
    {what: 'nobody took it', people: 2, scores: [], rejected: [1, 2], want: [[3, '欠席', '', 0], [4, '欠席', '', 0]]},
    {what: 'fewer stored scores than lines left: the reading and the lines disagree', people: 3, scores: [1], rejected: [2], want: null},
    {what: 'more stored scores than lines', people: 1, scores: [1, 2], rejected: [], want: null},
  ];
  for (const c of cases) {
    assert.deepEqual(shown(student_list(people(c.people), figures(c.scores, c.rejected), '欠席')), c.want, c.what);
  }
});

test('by rank: the best first, ties in the sheet\'s order, those without a rank last', () => {
  const list = student_list(people(6), figures([60, 80, 60, 95], [2, 5]), '欠席');
  assert.deepEqual(by_rank(list).map((s) => [s.row, s.rank]), [[8, 1], [5, 2], [3, 3], [6, 3], [4, 0], [7, 0]]);
});

test('the CSV: UTF-8 with its byte-order mark, CR LF, the five columns, quotes where needed, no formula', () => {
  const list = [
    {row: 2, number: '1', name: '山田 太郎', class: '', value: 72, score: '72.0', deviation: '55.3', rank: 1},
    {row: 3, number: '2', name: '佐藤, "花子"', class: '', value: null, score: '欠席', deviation: '', rank: 0},
    {row: 4, number: '3', name: '=HYPERLINK("x")', class: '', value: -5, score: '-5.0', deviation: '-12.0', rank: 2},
    {row: 5, number: '+81', name: '@名前', class: '', value: 0, score: '0.0', deviation: '40.0', rank: 2},
  ];
  const bytes = students_csv(list);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  assert.equal(new TextDecoder().decode(bytes.subarray(3)),
               '番号,氏名,得点,偏差値,順位\r\n' +
               '1,山田 太郎,72.0,55.3,1\r\n' +
               '2,"佐藤, ""花子""",欠席,,\r\n' +
               '3,"\'=HYPERLINK(""x"")",-5.0,-12.0,2\r\n' +
               '+81,\'@名前,0.0,40.0,2\r\n');
  // Students of several classes: the class first, since numbers repeat from class to class.
  const year = students_csv([{...list[0], class: '1組'}, {...list[0], class: '2組'}]);
  assert.equal(new TextDecoder().decode(year.subarray(3)), '組,番号,氏名,得点,偏差値,順位\r\n1組,1,山田 太郎,72.0,55.3,1\r\n2組,1,山田 太郎,72.0,55.3,1\r\n');
});
