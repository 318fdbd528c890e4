// How many cells of the screen's grid a character takes, by its East Asian width (the
// ambiguous ones two, as a Japanese console shows them), from the table that
// web/make_cell_widths.py writes at build time.

/**
 * The code points where the width changes and the width from there.
 * @typedef {{starts: number[], widths: number[]}} cell_width_table
 */

/**
 * The table from make_cell_widths.py's text: `start,width,start,width,...` in hexadecimal
 * code points.
 * @param {string} changes
 * @returns {cell_width_table}
 */
export function read_cell_widths(changes) {
  const flat = changes.split(',');
  const starts = [];
  const widths = [];
  for (let i = 0; i + 1 < flat.length; i += 2) {
    starts.push(parseInt(flat[i], 16));
    widths.push(Number(flat[i + 1]));
  }
  return {starts, widths};
}

/**
 * The cells of one code point: ASCII's printable ones one, its controls none.
 * @param {cell_width_table} table
 * @param {number} code_point
 */
export function cells_of(table, code_point) {
  if (code_point < 0x80) return code_point >= 0x20 && code_point < 0x7f ? 1 : 0;
  const {starts, widths} = table;
  if (starts.length === 0 || code_point < starts[0]) return 1;
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid] <= code_point) low = mid; else high = mid - 1;
  }
  return widths[low];
}

/**
 * The cells a text takes, a TAB up to the next multiple of 8.
 * @param {cell_width_table} table
 * @param {string} text
 */
export function cells_of_text(table, text) {
  let cells = 0;
  for (const ch of text) cells += ch === '\t' ? 8 - (cells % 8) : cells_of(table, /** @type {number} */ (ch.codePointAt(0)));
  return cells;
}
