// The students of a column file as the teacher's table names them: the column file of
// each class of a year (the year's own lines of that class, in order: the column file the
// page would make of that class's rows alone), two tests' students matched by their row,
// number or name, and the names of the page's own downloads. Pure.
import {column_stem, name_part} from './prepare.js';

/** @typedef {import('../students.js').student} student */
/** @typedef {'row' | 'number' | 'class_number' | 'name'} match_key */

/**
 * A class as the teacher reads it: `1` is 1組; `1組`, `A` and `2-1` stay as they are.
 * @param {string} text
 */
export function class_label(text) {
  const plain = text.normalize('NFKC').trim();
  return /^\d{1,2}$/.test(plain) ? `${plain}組` : text.trim();
}

/**
 * The column file of each class, in the order the classes first come: the year's lines of
 * that class, each one's line in the year's file kept; a student without a class is in
 * none.
 * @param {Uint8Array} bytes the year's column file: one line (LF) per student
 * @param {string[]} classes each line's class
 * @param {string} stem the year's column file's name without its ending
 * @returns {{label: string, name: string, lines: number[], bytes: Uint8Array}[]}
 */
export function class_files(bytes, classes, stem) {
  /** @type {Map<string, {parts: Uint8Array[], lines: number[]}>} */
  const by_class = new Map();
  let at = 0;
  classes.forEach((text, i) => {
    const end = bytes.indexOf(10, at) + 1 || bytes.length;
    const label = class_label(text);
    if (label) {
      const group = by_class.get(label) ?? {parts: [], lines: []};
      by_class.set(label, group);
      group.parts.push(bytes.subarray(at, end));
      group.lines.push(i + 1);
    }
    at = end;
  });
  return [...by_class].map(([label, {parts, lines}]) => {
    const joined = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    parts.reduce((to, part) => (joined.set(part, to), to + part.length), 0);
    return {label, name: `${stem}_${name_part(label)}.csv`, lines, bytes: joined};
  });
}

/**
 * How two tests' students are matched: by the row where both are columns of one sheet,
 * else by the number (within the class where both have a class column), else by the
 * name; '' when they cannot be.
 * @param {boolean} same_sheet
 * @param {string[][]} roles each test's columns' roles
 * @returns {match_key | ''}
 */
export function match_by(same_sheet, roles) {
  if (same_sheet) return 'row';
  const both = (/** @type {string} */ role) => roles.every((r) => r.includes(role));
  if (both('number')) return both('class') ? 'class_number' : 'number';
  return both('name') ? 'name' : '';
}

/** @param {string} text */
const key_text = (text) => text.normalize('NFKC').replace(/\s+/g, '');

/**
 * The two lists' students matched: the pairs who took both tests (a score stored in each),
 * and how many took only one. A key that stands for more than one student of a list
 * matches none.
 * @param {student[]} first
 * @param {student[]} second
 * @param {match_key} by
 */
export function match_students(first, second, by) {
  /** @param {student} s */
  const key = (s) => (by === 'row' ? String(s.row) : by === 'name' ? key_text(s.name)
    : key_text(s.number) && `${by === 'class_number' ? key_text(class_label(s.class)) : ''}\u0000${key_text(s.number)}`);
  /** @param {student[]} list */
  const keyed = (list) => {
    /** @type {Map<string, student | null>} */
    const map = new Map();
    for (const s of list) {
      const k = key(s);
      if (k) map.set(k, map.has(k) ? null : s);
    }
    return map;
  };
  const a = keyed(first);
  const b = keyed(second);
  /** @type {[student, student][]} */
  const pairs = [];
  let only_first = 0;
  let only_second = 0;
  for (const k of new Set([...a.keys(), ...b.keys()])) {
    const s = a.get(k);
    const t = b.get(k);
    if (s === null || t === null) continue;
    const took_first = !!s && s.value !== null;
    const took_second = !!t && t.value !== null;
    if (took_first && took_second) pairs.push([/** @type {student} */ (s), /** @type {student} */ (t)]);
    else if (took_first) only_first += 1;
    else if (took_second) only_second += 1;
  }
  return {by, pairs, only_first, only_second};
}

/**
 * A name for the page's own downloads: the teacher's file's, then each part (the test's
 * name, the subject's, a class) that is not one of its parts already.
 * @param {string} file_name
 * @param {string[]} parts
 */
export function name_stem(file_name, parts) {
  let stem = column_stem(file_name, '');
  for (const part of parts.map(name_part)) if (part && !stem.split('_').includes(part)) stem += `_${part}`;
  return stem;
}
