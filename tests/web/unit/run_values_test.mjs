// The values the page shares with the core (web/make_run_values.mjs over
// src/dialogue/run_values.h and src/platform/web_folder.h): how the generator reads a
// header, what it refuses, and the values as the page was last reviewed against them.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {cpp_check, js_module, read_run_values, read_shared_values} from '../../../web/make_run_values.mjs';

const top = path.resolve(import.meta.dirname, '../../..');
const four = ['awaited', 'run_end', 'cell_reading', 'question_failure'];
const read_four = (text) => read_run_values(text, four);

// A header with four enums, `awaited` as given.
const with_awaited = (body) => `namespace scoredist {\nenum class awaited : std::uint8_t {\n${body}\n};\n` +
  'enum class run_end : std::uint8_t {\n  running,\n};\nenum class cell_reading : std::uint8_t {\n  score,\n};\n' +
  'enum class question_failure : std::int8_t {\n  no_run = -1,\n};\n}\n';

test('the generator reads each enum as the compiler counts it', () => {
  const cases = [
    {what: 'counted from 0', body: '  a,\n  b,\n  c,', values: [['a', 0], ['b', 1], ['c', 2]]},
    {what: 'comments and blank lines', body: '  // first\n  a,  // the one\n\n  b  // no comma on the last', values: [['a', 0], ['b', 1]]},
    {what: 'a value, and counting on from it', body: '  a = 4,\n  b,\n  c = -2,\n  d,', values: [['a', 4], ['b', 5], ['c', -2], ['d', -1]]},
  ];
  for (const c of cases) assert.deepEqual(read_four(with_awaited(c.body)).awaited, c.values, c.what);
});

test('the generator refuses what it cannot read surely', () => {
  const cases = [
    {what: 'two enumerators on a line', text: with_awaited('  a, b,'), error: /not one enumerator of awaited/},
    {what: 'a value it would have to compute', text: with_awaited('  a = 1 << 2,'), error: /not one enumerator/},
    {what: 'a block comment', text: with_awaited('  a, /* b */'), error: /not one enumerator/},
    {what: 'two names for one value', text: with_awaited('  a = 1,\n  b = 1,'), error: /awaited::b has the value of awaited::a/},
    {what: 'a name twice', text: with_awaited('  a,\n  a = 3,'), error: /awaited::a twice/},
    {what: 'an enum it cannot read', text: `${with_awaited('  a,')}enum old { x };\n`, error: /an enum this reader cannot read/},
    {what: 'an enum never closed', text: 'enum class awaited {\n  a,\n', error: /never closed/},
    {what: 'an enum missing', text: with_awaited('  a,').replace('cell_reading', 'cell_kind'), error: /no enum cell_reading/},
  ];
  for (const c of cases) assert.throws(() => read_four(c.text), c.error, c.what);
});

// The values as the page's bridge to the program (web/src/worker/core.js) and the checks
// that read data-waiting were last reviewed against. The page follows the header by
// itself; a change here is one to the C functions' results that the worker reads, and is
// made in the same commit as the header's, where a reviewer sees both.
const reviewed = {
  awaited: [['data_file_name', 0], ['return_after_no_dot', 1], ['return_after_capacity', 2], ['score_range', 3],
            ['block_count', 4], ['final_return', 5], ['nothing', 6]],
  run_end: [['running', 0], ['completed', 1], ['no_dot_stop', 2], ['capacity_stop', 3], ['fatal_stop', 4]],
  cell_reading: [['score', 0], ['empty', 1], ['rejected', 2], ['blank', 3]],
  question_failure: [['answered', 0], ['no_run', -1], ['scores_not_read', -2], ['blocks_not_made', -3],
                     ['data_file_unreadable', -4]],
  journal_target: [['screen', 1], ['errors', 2], ['file', 3]],
};

test('the core\'s headers hold the values as reviewed', () => {
  const values = read_shared_values(top);
  for (const [name, list] of Object.entries(reviewed)) assert.deepEqual(values[name], list, `scoredist::${name}`);
  assert.deepEqual(Object.keys(values), Object.keys(reviewed));
});

test('the page\'s module and the C++ check say the same values', async () => {
  const values = read_shared_values(top);
  const module = await import(`data:text/javascript,${encodeURIComponent(js_module(values))}`);
  assert.equal(module.awaited.score_range, 3);
  assert.equal(module.question_failure.no_run, -1);
  assert.equal(module.journal_target.errors, 2);
  assert.ok(Object.isFrozen(module.cell_reading));
  const check = cpp_check(values);
  assert.match(check, /^#include "dialogue\/run_values.h"$/m);
  assert.match(check, /^#include "platform\/web_folder.h"$/m);
  assert.match(check, /static_cast<int>\(scoredist::awaited::score_range\) == 3,/);
  assert.match(check, /static_cast<int>\(scoredist::question_failure::data_file_unreadable\) == -4,/);
  assert.match(check, /static_cast<int>\(scoredist::platform::journal_target::file\) == 3,/);
  assert.equal(check.match(/static_assert/g).length, Object.values(reviewed).flat().length);
  assert.throws(() => cpp_check({...values, kept_nowhere: [['a', 0]]}), /enum kept_nowhere is in none of the shared headers/);
});
