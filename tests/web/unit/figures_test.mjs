// The figures of a run as records (web/src/figures.js), as they are read today out of the
// table file: the statistics, the block table, the chart's rows; and the names the
// downloads take from the table file's.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {download_stem, read_table_file, run_figures, table_file_name} from '../../../web/src/figures.js';
import {new_run_record, take_message} from '../../../web/src/run_record.js';

// A table file of three scores (50, 70, 90) in three blocks, as the program lays one out.
const table = [
  ' 得点分布ファイル> a.tbl.txt', '',
  '受験者数：\t     3', 'エラー/欠席>\t   1', '最 高 点：\t 90.0', '最 低 点：\t 50.0', '平 均 点：\t 70.00', '標準偏差：\t 20.00', '',
  ' 各ブロックごとの得点分布     [ブロック数 =   3]',
  ' Block\t P1\t P2\tP.AVE\t  STD\t D1\t D2\tD.AVE\t  N\tmini map',
  '  1]\t  0\t 60\t 50.00\t  0.00\t 15.00\t 55.00\t40.00\t  1\t*',
  '  2]\t 60\t 80\t 70.00\t  0.00\t 55.00\t 65.00\t50.00\t  1\t*',
  '  3]\t 80\t 91\t 90.00\t  0.00\t 65.00\t 70.50\t60.00\t  1\t*',
  '', ' ○ 各ブロックの得点範囲は P1 ≦ 得点 ＜ P2 ', '',
  '      Max number =   1    Scale =54.000     Total =   3                N   D    Acc',
  '      --------------------------------------------------------------',
  '   90 |******************************************************      |   1  60.0    1',
  '   70 |******************************************************      |   1  50.0    2',
  '   50 |******************************************************      |   1  40.0    3',
  '      --------------------------------------------------------------', '',
].join('\n');

test('read_table_file: the statistics, the block table and the chart rows', () => {
  const figures = read_table_file(table);
  assert.deepEqual(figures.statistics, [
    {label: '受験者数', value: '3'}, {label: 'エラー/欠席', value: '1'}, {label: '最 高 点', value: '90.0'},
    {label: '最 低 点', value: '50.0'}, {label: '平 均 点', value: '70.00'}, {label: '標準偏差', value: '20.00'}]);
  assert.equal(figures.blocks.title, '各ブロックごとの得点分布     [ブロック数 =   3]');
  assert.equal(figures.blocks.count, 3);
  assert.deepEqual(figures.blocks.head, ['Block', 'P1', 'P2', 'P.AVE', 'STD', 'D1', 'D2', 'D.AVE', 'N', 'mini map']);
  assert.deepEqual(figures.blocks.rows.map((row) => [row[0], row[8]]), [['1]', '1'], ['2]', '1'], ['3]', '1']]);
  assert.deepEqual(figures.chart_rows, [
    {score: 90, n: 1, deviation: '60.0', accumulated: 1}, {score: 70, n: 1, deviation: '50.0', accumulated: 2},
    {score: 50, n: 1, deviation: '40.0', accumulated: 3}]);
});

test('read_table_file: a block table of more than 200 blocks keeps its heading and no rows', () => {
  const many = table.replace('[ブロック数 =   3]', '[ブロック数 = 250]');
  const {blocks} = read_table_file(many);
  assert.deepEqual([blocks.count, blocks.rows.length, blocks.head[0]], [250, 0, 'Block']);
  // A file cut short (a stopped run): what there is.
  const cut = read_table_file(table.slice(0, table.indexOf(' Block')));
  assert.equal(cut.statistics.length, 6);
  assert.deepEqual([cut.blocks.count, cut.blocks.rows, cut.chart_rows], [0, [], []]);
});

test('run_figures: from the run\'s record, the table file by the name it was written under', () => {
  const record = new_run_record([['2024/a.csv', new TextEncoder().encode('50\n70\n90\nNA\n')]]);
  assert.equal(run_figures(record, 'a.csv'), null, 'no table file yet');
  take_message(record, {type: 'write', target: 'file', name: '2024/a.tbl.txt', offset: 0,
                        bytes: new TextEncoder().encode(table)});
  take_message(record, {type: 'rejected', name: '2024/a.csv', lines: []});
  const figures = run_figures(record, 'a.csv');
  assert.equal(figures.table_file_name, '2024/a.tbl.txt');
  assert.equal(figures.data_file_name, '2024/a.csv', 'the name the run opened the data file by');
  assert.equal(figures.statistics[0].value, '3');
  assert.equal(table_file_name(record), '2024/a.tbl.txt');
  assert.equal(download_stem('2024/a.tbl.txt'), 'a.');
  assert.equal(download_stem(''), 'scoredist.');
});
