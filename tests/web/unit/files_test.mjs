// The names of the files a teacher chooses (web/src/files.js) and the cells of the screen a
// character takes (web/src/cells.js, over the table web/make_cell_widths.py writes).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {base_name} from '../../../web/src/files.js';
import {cells_of, cells_of_text, read_cell_widths} from '../../../web/src/cells.js';

const top = path.resolve(import.meta.dirname, '../../..');

test('base_name: the last part of a name from the folder\'s top', () => {
  for (const [name, base] of [['a.tbl.txt', 'a.tbl.txt'], ['2024/1組.tbl.txt', '1組.tbl.txt'], ['a/b/', '']]) {
    assert.equal(base_name(name), base);
  }
});

test('cells_of: the cells each character takes on the screen, from the built table', async () => {
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'scoredist-widths-'));
  try {
    const out = path.join(scratch, 'cell_widths.mjs');
    const made = spawnSync('python3', [path.join(top, 'web/make_cell_widths.py'), out], {encoding: 'utf8'});
    assert.equal(made.status, 0, made.stderr);
    const {cell_width_changes} = await import(pathToFileURL(out).href);
    const table = read_cell_widths(cell_width_changes);
    const cases = [['A', 1], [' ', 1], ['\u0007', 0], ['\u015d', 1], ['\u00e9', 2], ['得', 2], ['ア', 2], ['ｱ', 1], ['８', 2],
                   ['★', 2], ['■', 2], ['≦', 2], ['○', 2], ['\u0301', 0], ['\u200b', 0], ['😀', 2]];
    for (const [ch, cells] of cases) assert.equal(cells_of(table, ch.codePointAt(0)), cells, `U+${ch.codePointAt(0).toString(16)}`);
    assert.equal(cells_of_text(table, '受験者数>'), 9);
    assert.equal(cells_of_text(table, 'ab\tc'), 9, 'a TAB to the next multiple of 8');
  } finally {
    rmSync(scratch, {recursive: true, force: true});
  }
});
