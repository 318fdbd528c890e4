// Reads the values the page shares with the core from the core's headers and writes them
// for each side that needs them:
//   --js FILE    the page's module of them (names to numbers, frozen), which only the
//                worker's bridge to the program imports;
//   --dts FILE   its types, for the type check of the page's modules;
//   --cpp FILE   a static_assert for every value as read here, compiled in the native
//                build, so that a header this reader misreads fails the build.
//   node web/make_run_values.mjs TOP [--js FILE] [--dts FILE] [--cpp FILE]
// TOP is the source tree. The headers keep each enum a plain list, one enumerator a line,
// counted from 0 unless it says `= value`; anything else in an enum's body is refused
// rather than guessed at.
import {readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

// The headers the page reads and their enums: the run's values (what a step waits for,
// how a run ended, what a cell reads as, why a question has no answer) and where the
// browser's platform says a write went.
export const shared_headers = [
  {path: 'src/dialogue/run_values.h', include: 'dialogue/run_values.h', namespace: 'scoredist',
   enums: ['awaited', 'run_end', 'cell_reading', 'question_failure']},
  {path: 'src/platform/web_folder.h', include: 'platform/web_folder.h', namespace: 'scoredist::platform',
   enums: ['journal_target']},
];

/**
 * The enums `names` of a header: {enum name: [[enumerator, value], ...]} in the order of
 * `names`, each enum's enumerators in the header's order.
 * @param {string} text the header
 * @param {string[]} names
 * @returns {Record<string, [string, number][]>}
 */
export function read_run_values(text, names) {
  const lines = text.split('\n');
  /** @type {Record<string, [string, number][]>} */
  const found = {};
  for (let i = 0; i < lines.length; ++i) {
    const opening = /^\s*enum\s+class\s+([a-z_][a-z0-9_]*)\s*(?::\s*[\w:]+\s*)?\{\s*(\/\/.*)?$/.exec(lines[i]);
    if (!opening) {
      if (/\benum\b/.test(lines[i].replace(/\/\/.*$/, ''))) {
        throw new Error(`line ${i + 1}: an enum this reader cannot read: ${lines[i].trim()}`);
      }
      continue;
    }
    const name = opening[1];
    if (name in found) throw new Error(`line ${i + 1}: enum ${name} a second time`);
    /** @type {[string, number][]} */
    const values = [];
    let next = 0;
    for (++i; ; ++i) {
      if (i >= lines.length) throw new Error(`enum ${name} is never closed`);
      const line = lines[i].replace(/\/\/.*$/, '').trim();
      if (line === '') continue;
      if (line === '};') break;
      const item = /^([a-z_][a-z0-9_]*)(?:\s*=\s*(-?\d+))?\s*,?$/.exec(line);
      if (!item) throw new Error(`line ${i + 1}: not one enumerator of ${name}: ${lines[i].trim()}`);
      const value = item[2] === undefined ? next : Number(item[2]);
      if (values.some(([other]) => other === item[1])) throw new Error(`line ${i + 1}: ${name}::${item[1]} twice`);
      const same = values.find(([, v]) => v === value);
      if (same) throw new Error(`line ${i + 1}: ${name}::${item[1]} has the value of ${name}::${same[0]}`);
      values.push([item[1], value]);
      next = value + 1;
    }
    if (values.length === 0) throw new Error(`enum ${name} has no enumerator`);
    found[name] = values;
  }
  for (const name of names) {
    if (!(name in found)) throw new Error(`the header has no enum ${name}`);
  }
  return Object.fromEntries(names.map((name) => [name, found[name]]));
}

/**
 * Every shared enum of the headers under `top`, as read_run_values gives them.
 * @param {string} top the source tree
 */
export function read_shared_values(top) {
  /** @type {Record<string, [string, number][]>} */
  const values = {};
  for (const header of shared_headers) {
    const read = read_run_values(readFileSync(path.join(top, header.path), 'utf8'), header.enums);
    for (const [name, list] of Object.entries(read)) {
      if (name in values) throw new Error(`enum ${name} in two headers`);
      values[name] = list;
    }
  }
  return values;
}

const header_line = `Made by web/make_run_values.mjs from ${shared_headers.map((h) => h.path).join(' and ')}`;

/** The page's module: one frozen object of names to numbers per enum. */
export function js_module(values) {
  const parts = [`// ${header_line}; the page reads these by name only.\n`];
  for (const [name, list] of Object.entries(values)) {
    parts.push(`export const ${name} = Object.freeze({${list.map(([n, v]) => `${n}: ${v}`).join(', ')}});\n`);
  }
  return parts.join('');
}

/** The module's types: each enum's object, and the union of its names. */
export function dts_module(values) {
  const parts = [`// ${header_line}.\ndeclare module 'scoredist:run_values' {\n`];
  for (const [name, list] of Object.entries(values)) {
    parts.push(`  export const ${name}: Readonly<{${list.map(([n, v]) => `${n}: ${v}`).join('; ')}}>;\n`);
    parts.push(`  export type ${name}_name = keyof typeof ${name};\n`);
  }
  parts.push('}\n');
  return parts.join('');
}

/** The compiler's check of every value as read here, each enum in its header's namespace. */
export function cpp_check(values) {
  const parts = [`// ${header_line}: every value as the page reads it,\n`,
                 '// held against the compiler\'s reading of the same headers.\n',
                 ...shared_headers.map((h) => `#include "${h.include}"\n`), '\n'];
  for (const [name, list] of Object.entries(values)) {
    const header = shared_headers.find((h) => h.enums.includes(name));
    if (!header) throw new Error(`enum ${name} is in none of the shared headers`);
    for (const [n, v] of list) {
      const full = `${header.namespace}::${name}::${n}`;
      parts.push(`static_assert(static_cast<int>(${full}) == ${v}, "the page reads ${full} as ${v}");\n`);
    }
  }
  return parts.join('');
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [top, ...rest] = process.argv.slice(2);
  if (!top || rest.length % 2) {
    console.error('usage: node web/make_run_values.mjs TOP [--js FILE] [--dts FILE] [--cpp FILE]');
    process.exit(2);
  }
  const values = read_shared_values(top);
  const writers = {'--js': js_module, '--dts': dts_module, '--cpp': cpp_check};
  for (let i = 0; i < rest.length; i += 2) {
    const write = writers[rest[i]];
    if (!write) {
      console.error(`no output ${rest[i]}: one of ${Object.keys(writers).join(', ')}`);
      process.exit(2);
    }
    writeFileSync(rest[i + 1], write(values));
  }
}
