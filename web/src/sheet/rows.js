// The rows of a CSV or TAB-separated text, read one at a time from where the last one
// ended, so that a large file is never split whole into objects: the page studies its
// first rows and then walks the rest once, keeping only what it writes. Quotes are read
// as a spreadsheet reads them (a delimiter or a line end inside them is part of the cell,
// a doubled quote is one), but a quote that is never closed, or whose closing quote
// stands lines further on amid a cell, ends at its own line: the rows keep the lines the
// console counts.

/**
 * One row: its cells, the line it starts on (from 1, every line end counted), how many
 * lines it takes, and where its text stands in the file's text.
 * @typedef {object} text_row
 * @property {string[]} cells
 * @property {boolean} quoted some cell of it was in quotes
 * @property {boolean} unclosed some quote of it was never closed
 * @property {boolean} broken some cell holds a line end
 * @property {number} line
 * @property {number} lines
 * @property {number} start
 * @property {number} end where its text ends, before its line end
 */

/**
 * @typedef {object} row_reader
 * @property {() => text_row | null} next the next row, null at the end of the text
 * @property {() => number} position how far into the text the reader is
 * @property {() => boolean} lone_cr whether a lone CR has ended a row so far
 */

const quote = 34;
const cr = 13;
const lf = 10;

/**
 * A reader of the rows of `text`, its fields split at `delimiter`.
 * @param {string} text
 * @param {string} delimiter
 * @returns {row_reader}
 */
export function row_reader(text, delimiter) {
  const n = text.length;
  const sep = delimiter.charCodeAt(0);
  let i = 0;
  let line = 1;
  let lone_cr = false;
  // No quote stands at or after this place: a quote opened there is never closed.
  let no_quote_from = n + 1;

  /**
   * Where the quote opened at `open` closes: the index of its closing quote, or -1 when it
   * is never closed or closes only lines further on amid a cell.
   * @param {number} open
   */
  const closing = (open) => {
    let at = open + 1;
    for (;;) {
      if (at >= no_quote_from) return -1;
      const found = text.indexOf('"', at);
      if (found < 0) {
        no_quote_from = at;
        return -1;
      }
      if (text.charCodeAt(found + 1) === quote) {
        at = found + 2;
        continue;
      }
      const after = text.charCodeAt(found + 1);
      const ends_cell = found + 1 >= n || after === sep || after === cr || after === lf;
      if (ends_cell) return found;
      // "ab"c on one line reads as a spreadsheet reads it; across lines it is no cell.
      const inside = text.slice(open, found);
      return inside.includes('\n') || inside.includes('\r') ? -1 : found;
    }
  };

  /** @returns {text_row | null} */
  const next = () => {
    if (i >= n) return null;
    const start = i;
    const first_line = line;
    /** @type {string[]} */
    const cells = [];
    let quoted = false;
    let unclosed = false;
    let broken = false;
    let cell_start = i;
    let cell = '';
    for (;;) {
      if (i >= n) {
        cells.push(cell + text.slice(cell_start, i));
        return {cells, quoted, unclosed, broken, line: first_line, lines: line - first_line + 1, start, end: i};
      }
      const c = text.charCodeAt(i);
      if (c === quote && (cell + text.slice(cell_start, i)).trim() === '') {
        const close = closing(i);
        if (close < 0) {
          // Never closed: the cell is the rest of its line.
          unclosed = true;
          let end = i + 1;
          while (end < n && text.charCodeAt(end) !== cr && text.charCodeAt(end) !== lf) end += 1;
          cell = text.slice(i + 1, end);
          i = end;
          cell_start = i;
          continue;
        }
        quoted = true;
        const inside = text.slice(i + 1, close);
        for (let k = 0; k < inside.length; ++k) {
          const d = inside.charCodeAt(k);
          if (d === lf || (d === cr && inside.charCodeAt(k + 1) !== lf)) {
            line += 1;
            broken = true;
          }
        }
        cell = inside.replaceAll('""', '"');
        i = close + 1;
        cell_start = i;
      } else if (c === sep) {
        cells.push(cell + text.slice(cell_start, i));
        cell = '';
        i += 1;
        cell_start = i;
      } else if (c === cr || c === lf) {
        cells.push(cell + text.slice(cell_start, i));
        const end = i;
        if (c === cr && text.charCodeAt(i + 1) === lf) {
          i += 2;
        } else {
          if (c === cr) lone_cr = true;
          i += 1;
        }
        line += 1;
        return {cells, quoted, unclosed, broken, line: first_line, lines: line - first_line, start, end};
      } else {
        i += 1;
      }
    }
  };

  return {next, position: () => i, lone_cr: () => lone_cr};
}

/**
 * A comma separates the fields, or a TAB in a file whose first line has TABs and no comma
 * (Excel's "Text (Tab delimited)" and "Unicode Text").
 * @param {string} text
 */
export function pick_delimiter(text) {
  const end = text.search(/\r|\n/);
  const first = end < 0 ? text.slice(0, 65536) : text.slice(0, end);
  return !first.includes(',') && first.includes('\t') ? '\t' : ',';
}
