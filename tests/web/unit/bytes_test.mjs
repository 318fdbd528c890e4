// The page's byte buffer (web/src/bytes.js): files, the screen and standard error as the
// run writes them, in pieces or joined, never changing the bytes it was handed.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {append_bytes, bytes_between, cut_bytes, new_byte_buffer, whole_bytes, write_bytes} from '../../../web/src/bytes.js';

const b = (...values) => Uint8Array.from(values);
const all = (buffer) => [...bytes_between(buffer, 0, buffer.size)];

test('writes as a file takes them: at the end, inside, past the end; cuts shorter and longer', () => {
  const cases = [
    {what: 'at the end, in pieces', steps: [['write', 0, b(1, 2)], ['write', 2, b(3)]], bytes: [1, 2, 3], pieces: 2},
    {what: 'inside', steps: [['write', 0, b(1, 2, 3, 4)], ['write', 1, b(9, 9)]], bytes: [1, 9, 9, 4], pieces: 1},
    {what: 'over the end', steps: [['write', 0, b(1, 2)], ['write', 1, b(7, 8, 9)]], bytes: [1, 7, 8, 9], pieces: 1},
    {what: 'past the end, the gap zeros', steps: [['write', 0, b(1)], ['write', 3, b(5)]], bytes: [1, 0, 0, 5], pieces: 1},
    {what: 'nothing written', steps: [['write', 0, b(1)], ['write', 7, b()]], bytes: [1], pieces: 1},
    {what: 'cut shorter', steps: [['write', 0, b(1, 2)], ['write', 2, b(3, 4)], ['cut', 3]], bytes: [1, 2, 3], pieces: 1},
    {what: 'cut longer', steps: [['write', 0, b(1)], ['cut', 3]], bytes: [1, 0, 0], pieces: 1},
    {what: 'cut to nothing', steps: [['write', 0, b(1)], ['cut', 0]], bytes: [], pieces: 0},
  ];
  for (const c of cases) {
    const buffer = new_byte_buffer();
    for (const [kind, x, y] of c.steps) {
      if (kind === 'write') write_bytes(buffer, x, y); else cut_bytes(buffer, x);
    }
    assert.deepEqual(all(buffer), c.bytes, c.what);
    assert.equal(buffer.size, c.bytes.length, c.what);
    assert.equal(buffer.pieces.length, c.pieces, c.what);
  }
});

test('any range reads across the pieces without joining them', () => {
  const buffer = new_byte_buffer();
  for (const piece of [b(0, 1, 2), b(3), b(4, 5, 6, 7), b(8, 9)]) append_bytes(buffer, piece);
  const ranges = [[0, 10], [0, 0], [2, 5], [3, 4], [4, 8], [7, 10], [9, 10], [5, 99], [-3, 2], [8, 3]];
  for (const [from, to] of ranges) {
    const want = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].slice(Math.max(0, from), Math.max(Math.max(0, from), to));
    assert.deepEqual([...bytes_between(buffer, from, to)], want, `${from} to ${to}`);
  }
  assert.equal(buffer.pieces.length, 4);
  assert.deepEqual([...whole_bytes(buffer)], [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
  assert.equal(buffer.pieces.length, 1, 'joined once asked for whole');
});

test('the bytes handed in are held, not copied, and never changed', () => {
  const given = b(1, 2, 3);
  const buffer = new_byte_buffer(given);
  assert.equal(buffer.pieces[0], given, 'held as handed');
  write_bytes(buffer, 1, b(9));
  append_bytes(buffer, b(4));
  cut_bytes(buffer, 2);
  assert.deepEqual([...given], [1, 2, 3]);
  assert.deepEqual(all(buffer), [1, 9]);
});
