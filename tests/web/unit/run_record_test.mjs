// The run's record on the page (web/src/run_record.js): what the worker's messages make
// of it, by their names.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {bytes_between} from '../../../web/src/bytes.js';
import {hold_files, new_run_record, take_message} from '../../../web/src/run_record.js';

const utf8 = (text) => new TextEncoder().encode(text);
const text = (buffer) => new TextDecoder().decode(bytes_between(buffer, 0, buffer.size));

test('the files the page hands are held as they are, and the run\'s writes go on top of them', () => {
  const data = utf8('72\n85\n');
  const record = new_run_record([['a.csv', data], ['sub', null]]);
  assert.equal(record.files.get('a.csv').pieces[0], data, 'held, not copied');
  assert.deepEqual([...record.files.keys()], ['a.csv'], 'a folder is no file');
  hold_files(record, [['b.csv', utf8('1\n')]]);
  const messages = [
    {type: 'write', target: 'file', name: 'a.csv', offset: 0, bytes: new Uint8Array(0)},
    {type: 'write', target: 'file', name: 'a.tbl.txt', offset: 0, bytes: new Uint8Array(0)},
    {type: 'write', target: 'file', name: 'a.tbl.txt', offset: 0, bytes: utf8('head\n')},
    {type: 'write', target: 'file', name: 'a.tbl.txt', offset: 5, bytes: utf8('rows\n')},
    {type: 'write', target: 'file', name: 'b.csv', offset: 0, bytes: utf8('9')},
    {type: 'cut', name: 'c.txt', length: 2},
    {type: 'write', target: 'screen', name: '', offset: 0, bytes: utf8('> ')},
    {type: 'write', target: 'errors', name: '', offset: 0, bytes: utf8('!')},
  ];
  for (const message of messages) assert.equal(take_message(record, message), false);
  assert.deepEqual([...record.written], ['a.tbl.txt', 'b.csv'], 'a file opened and never written is not one the run wrote');
  assert.equal(text(record.files.get('a.tbl.txt')), 'head\nrows\n');
  assert.equal(text(record.files.get('b.csv')), '9\n');
  assert.deepEqual([...bytes_between(record.files.get('c.txt'), 0, 9)], [0, 0]);
  assert.equal(text(record.files.get('a.csv')), '72\n85\n');
  assert.deepEqual([text(record.screen), text(record.errors)], ['> ', '!']);
});

test('what ends a run, and what does not', () => {
  const cases = [
    {message: {type: 'step', next: 'score_range', end: 'running', line_is_answer: true, keep: 80, status: null, report: ''},
     over: false, status: null},
    {message: {type: 'step', next: 'nothing', end: 'fatal_stop', line_is_answer: false, keep: 0, status: 2, report: 'stop\n'},
     over: true, status: 2, end: 'fatal_stop', report: 'stop\n'},
    {message: {type: 'done', status: 0}, over: true, status: 0},
    {message: {type: 'crashed', message: 'out of memory'}, over: true, status: null, crashed: 'out of memory'},
    {message: {type: 'full'}, over: false, status: null, full: true},
    {message: {type: 'judged', id: 1}, over: false, status: null},
  ];
  for (const c of cases) {
    const record = new_run_record();
    assert.equal(take_message(record, c.message), c.over, c.message.type);
    assert.equal(record.status, c.status, c.message.type);
    assert.equal(record.crashed, c.crashed ?? null, c.message.type);
    assert.equal(record.full, c.full ?? false, c.message.type);
    assert.deepEqual([record.end, record.report], [c.end ?? 'running', c.report ?? ''], c.message.type);
  }
  const record = new_run_record();
  take_message(record, {type: 'step', next: 'block_count', line_is_answer: true, keep: 80, status: null});
  assert.equal(record.waiting.next, 'block_count');
  take_message(record, {type: 'rejected', name: 'a.csv', count: 1200, lines: [{line: 2, length: 2, bytes: utf8('NA')}]});
  const figures = {table_file_name: 'a.tbl.txt', data_file_name: 'a.csv', statistics: [], blocks: {}, records: {}, block_rows: []};
  take_message(record, {type: 'figures', figures});
  take_message(record, {type: 'pictures', blocks: '<svg/>', scores: '<svg></svg>'});
  assert.deepEqual([record.rejected.count, record.rejected.lines.map((l) => l.line)], [1200, [2]]);
  assert.equal(record.figures, figures);
  assert.deepEqual(record.pictures, {blocks: '<svg/>', scores: '<svg></svg>'});
  assert.equal(record.students, null, 'no students\' figures unless the run was asked for them');
  const students = {rejected_lines: [2], scores: [70], score_texts: ['70.0'], deviation_texts: ['50.0'], sorted_scores: [70]};
  take_message(record, {type: 'students', students});
  assert.equal(record.students, students);
});
