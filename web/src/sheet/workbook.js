// Spreadsheet files as the page reads them: an Excel workbook (.xlsx) or a LibreOffice
// sheet (.ods), one sheet's rows as the texts of their cells. A number cell gives its
// value as the file stores it (not the text its format shows, which may add 点 or %), a
// formula the value last computed and stored with it, a date the date as text (never a
// number, which a date's serial would read as), a text its text. fflate's unzip and
// streaming inflate are handed in (so that the module runs under node as well); an entry
// is unpacked and its XML read (xml.js) a piece at a time, the page given its turn back
// as the reading goes, so that a sheet of any size holds no task of the page's long.

import {children, read_xml, text_of} from './xml.js';

/**
 * fflate's unzipSync: the entries that `filter` keeps, by name.
 * @typedef {(bytes: Uint8Array, options?: {filter?: (file: {name: string, size: number, originalSize: number}) => boolean})
 *   => Record<string, Uint8Array>} unzipper
 */
/** @typedef {import('./xml.js').xml_element} xml_element */
/** @typedef {import('./xml.js').xml_handlers} xml_handlers */
/** @typedef {() => Promise<void> | null} pauser */

/**
 * A row of a sheet: the texts of its cells (from column A) and its row number.
 * @typedef {object} sheet_row
 * @property {string[]} cells
 * @property {number} line the sheet's own row number, from 1
 */

/**
 * @typedef {object} workbook_sheet
 * @property {string} name
 * @property {boolean} hidden
 */

/**
 * @typedef {object} read_sheet
 * @property {workbook_sheet[]} sheets every sheet of the file, in its order
 * @property {number} sheet the one read (from 0)
 * @property {sheet_row[]} rows its rows that hold anything, in order
 */

/**
 * What is thrown for a file that cannot be read as a sheet: an error with the name of the
 * message (messages.js) that says why.
 * @param {'refused_broken_sheet' | 'refused_sheet_too_big'} why
 */
export function sheet_error(why) {
  return Object.assign(new Error(why), {why});
}

// An entry of the zip may unpack to this many bytes at most: past it the file is refused
// rather than unpacked (a sheet of a class is some kilobytes; a zip bomb is gigabytes).
export const largest_entry = 48 * 1024 * 1024;
// Rows and columns as Excel's own limits; ODS may repeat an empty row or cell past them.
const most_rows = 1048576;
const most_columns = 16384;

/**
 * The names in a zip and its `mimetype` entry, nothing unpacked but that.
 * @param {Uint8Array} bytes
 * @param {unzipper} unzip
 */
export function zip_names(bytes, unzip) {
  /** @type {string[]} */
  const names = [];
  let mimetype = '';
  const kept = unzip(bytes, {filter: (file) => {
    names.push(file.name);
    return file.name === 'mimetype' && file.originalSize < 200;
  }});
  if (kept.mimetype) mimetype = new TextDecoder().decode(kept.mimetype);
  return {names, mimetype};
}

/**
 * fflate's streaming inflate: raw DEFLATE data pushed in pieces, handed on as it unpacks.
 * @typedef {new (ondata: (chunk: Uint8Array, final: boolean) => void) => {push(chunk: Uint8Array, final?: boolean): void}} inflater
 */
/**
 * What a spreadsheet file is opened with: fflate's streaming inflate.
 * @typedef {object} zip_tools
 * @property {inflater} inflater
 */

/**
 * An entry of a zip as its central directory gives it.
 * @typedef {object} zip_entry
 * @property {number} method 0 stored, 8 DEFLATE
 * @property {number} start where its data begins
 * @property {number} size its data's size in the zip
 * @property {number} unpacked its size unpacked
 */

/**
 * The entries of a zip by name, from its central directory (in its ZIP64 form too, which
 * some writers use for every file); null for one that this does not read (encrypted
 * entries, a directory that does not add up).
 * @param {Uint8Array} bytes
 * @returns {Map<string, zip_entry> | null}
 */
function zip_directory(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (/** @type {number} */ at) => view.getUint16(at, true);
  const u32 = (/** @type {number} */ at) => view.getUint32(at, true);
  // Sizes and places past 2^53 are no file's that the page holds.
  const u64 = (/** @type {number} */ at) => u32(at) + u32(at + 4) * 0x100000000;
  let end = -1;
  for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 65535); --at) {
    if (u32(at) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) return null;
  let count = u16(end + 10);
  let at = u32(end + 16);
  // The ZIP64 end record, found by its locator right before the end record.
  if (end >= 20 && u32(end - 20) === 0x07064b50) {
    const record = u64(end - 12);
    if (record + 56 > end - 20 || u32(record) !== 0x06064b50) return null;
    count = u64(record + 32);
    at = u64(record + 48);
  }
  /** @type {Map<string, zip_entry>} */
  const entries = new Map();
  const names = new TextDecoder();
  for (let k = 0; k < count; ++k) {
    if (at + 46 > end || u32(at) !== 0x02014b50) return null;
    const flags = u16(at + 8);
    const method = u16(at + 10);
    let size = u32(at + 20);
    let unpacked = u32(at + 24);
    const name_length = u16(at + 28);
    const extra_length = u16(at + 30);
    let local = u32(at + 42);
    // A field that does not fit in 32 bits is in the ZIP64 extra field, in this order.
    const extra = at + 46 + name_length;
    for (let e = extra; e + 4 <= extra + extra_length && e + 4 <= end; e += 4 + u16(e + 2)) {
      if (u16(e) !== 0x0001) continue;
      let field = e + 4;
      const next = () => {
        if (field + 8 > e + 4 + u16(e + 2) || field + 8 > end) return -1;
        field += 8;
        return u64(field - 8);
      };
      if (unpacked === 0xffffffff) unpacked = next();
      if (size === 0xffffffff) size = next();
      if (local === 0xffffffff) local = next();
      break;
    }
    if (flags & 1 || size < 0 || unpacked < 0 || local < 0 || local + 30 > bytes.length || u32(local) !== 0x04034b50) {
      return null;
    }
    const name = names.decode(bytes.subarray(at + 46, at + 46 + name_length));
    const start = local + 30 + u16(local + 26) + u16(local + 28);
    if (start + size > bytes.length) return null;
    entries.set(name, {method, start, size, unpacked});
    at = extra + extra_length + u16(at + 32);
  }
  return entries;
}

// So much of an entry's packed data is unpacked between two asks whether the page wants
// its turn back: some 300 KB of a sheet's XML, and at most 32 MB at DEFLATE's greatest
// ratio.
const packed_piece = 32 * 1024;

/**
 * One entry as text, unpacked and decoded in pieces; past `largest_entry` the file is
 * refused, whatever its directory said.
 * @param {Uint8Array} bytes
 * @param {zip_entry} entry
 * @param {inflater} inflater
 * @param {pauser} pause
 */
async function entry_text(bytes, entry, inflater, pause) {
  if (entry.method !== 0 && entry.method !== 8) throw sheet_error('refused_broken_sheet');
  const data = bytes.subarray(entry.start, entry.start + entry.size);
  const decoder = new TextDecoder();
  /** @type {string[]} */
  const parts = [];
  let unpacked = 0;
  /** @param {Uint8Array} chunk */
  const take = (chunk) => {
    unpacked += chunk.length;
    if (unpacked > largest_entry) throw sheet_error('refused_sheet_too_big');
    parts.push(decoder.decode(chunk, {stream: true}));
  };
  const inflate = entry.method === 8 ? new inflater(take) : null;
  for (let at = 0; at === 0 || at < data.length; at += packed_piece) {
    const piece = data.subarray(at, at + packed_piece);
    const last = at + packed_piece >= data.length;
    try {
      if (inflate) inflate.push(piece, last);
      else take(piece);
    } catch (error) {
      if (/** @type {any} */ (error)?.why) throw error;
      throw sheet_error('refused_broken_sheet');
    }
    const waiting = pause();
    if (waiting) await waiting;
  }
  parts.push(decoder.decode());
  return parts.join('');
}

/**
 * The entries named, as texts; an entry larger than `largest_entry` refuses the file
 * before it is unpacked.
 * @param {Uint8Array} bytes
 * @param {zip_tools} zip
 * @param {string[]} wanted
 * @param {pauser} pause
 */
async function unpack(bytes, zip, wanted, pause) {
  const directory = zip_directory(bytes);
  if (!directory) throw sheet_error('refused_broken_sheet');
  for (const name of wanted) {
    const entry = directory.get(name);
    if (entry && entry.unpacked > largest_entry) throw sheet_error('refused_sheet_too_big');
  }
  /** @type {Record<string, string>} */
  const texts = {};
  for (const name of wanted) {
    const entry = directory.get(name);
    if (entry) texts[name] = await entry_text(bytes, entry, zip.inflater, pause);
  }
  return texts;
}

/**
 * Reads one part of the file; XML that is not well formed refuses the file.
 * @param {string | undefined} text
 * @param {pauser} pause
 * @param {xml_handlers} [handlers]
 */
async function parse(text, pause, handlers) {
  if (text === undefined) throw sheet_error('refused_broken_sheet');
  try {
    return await read_xml(text, handlers, pause);
  } catch (error) {
    if (/** @type {any} */ (error)?.why) throw error;
    throw sheet_error('refused_broken_sheet');
  }
}

/**
 * An attribute by its local name, whatever its prefix.
 * @param {xml_element} element
 * @param {string} local
 * @returns {string | null}
 */
const attribute = (element, local) => element.attrs[local] ?? null;

/**
 * A column's number (from 0) from a cell reference: `C7` gives 2.
 * @param {string} reference
 */
export function column_of(reference) {
  let c = 0;
  for (const ch of reference) {
    const code = ch.charCodeAt(0);
    if (code < 65 || code > 90) break;
    c = c * 26 + (code - 64);
  }
  return c - 1;
}

/**
 * A stored number as the cell's text: as stored, or in plain digits where it was
 * stored with an exponent.
 * @param {string} stored
 */
export function number_text(stored) {
  const text = stored.trim();
  if (!/[eE]/.test(text)) return text;
  const value = Number(text);
  if (!Number.isFinite(value)) return text;
  const plain = value.toFixed(Math.min(20, Math.max(0, -Math.floor(Math.log10(Math.abs(value) || 1)) + 15)));
  return plain.includes('.') ? plain.replace(/0+$/, '').replace(/\.$/, '') : plain;
}

/**
 * A date as a teacher writes it: `2024/06/10`, `2024/06/10 9:30` with a time.
 * @param {number} year @param {number} month @param {number} day @param {number} [minutes]
 */
function date_text(year, month, day, minutes = 0) {
  const two = (/** @type {number} */ v) => String(v).padStart(2, '0');
  const date = `${year}/${two(month)}/${two(day)}`;
  return minutes ? `${date} ${Math.floor(minutes / 60)}:${two(minutes % 60)}` : date;
}

/**
 * An Excel date serial as a date: days since 1899-12-30 (the 1900 system, whose day 60
 * is a 29 February that never was), or since 1904-01-01.
 * @param {number} serial
 * @param {boolean} from_1904
 */
export function serial_date(serial, from_1904) {
  const days = Math.floor(serial);
  const minutes = Math.round((serial - days) * 24 * 60);
  if (!from_1904 && days < 1) return minutes ? `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}` : '0:00';
  if (!from_1904 && days === 60) return date_text(1900, 2, 29, minutes);
  const base = from_1904 ? Date.UTC(1904, 0, 1) : Date.UTC(1899, 11, 30);
  const shifted = !from_1904 && days < 61 ? days + 1 : days;
  const at = new Date(base + shifted * 86400000);
  return date_text(at.getUTCFullYear(), at.getUTCMonth() + 1, at.getUTCDate(), minutes);
}

// Excel's built-in number formats that show dates or times.
const date_formats = new Set([14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 45, 46, 47,
                              50, 51, 52, 53, 54, 55, 56, 57, 58]);

/**
 * Whether a format code shows a date or a time: y, m, d, h or s outside quotes,
 * brackets and escapes (`[$-411]ggge"年"m"月"d"日"`, `yyyy/m/d`, not `0"点"`).
 * @param {string} code
 */
export function is_date_format(code) {
  const bare = code.replace(/"[^"]*"/g, '').replace(/\\./g, '').replace(/\[[^\]]*\]/g, '').split(';')[0];
  return /[ymdhsegG]/i.test(bare.replace(/General/gi, ''));
}

/**
 * The shared strings: each one's text, its phonetic reading (ふりがな) left out. Each is
 * handed over as it is read, so that a long list is never one tree.
 * @param {string | undefined} text
 * @param {pauser} pause
 */
async function shared_strings(text, pause) {
  if (text === undefined) return [];
  /** @type {string[]} */
  const strings = [];
  await parse(text, pause, {take: (local) => local === 'si', taken: (si) => {
    strings.push(children(si).map((part) => {
      if (part.local === 't') return text_of(part);
      if (part.local === 'r') return children(part, 't').map(text_of).join('');
      return '';
    }).join(''));
  }});
  return strings;
}

/**
 * For each cell style, whether it shows a date.
 * @param {xml_element | null} root
 */
function date_styles(root) {
  if (!root) return [];
  /** @type {Map<number, boolean>} */
  const custom = new Map();
  for (const formats of children(root, 'numFmts')) {
    for (const format of children(formats, 'numFmt')) {
      custom.set(Number(attribute(format, 'numFmtId')), is_date_format(attribute(format, 'formatCode') ?? ''));
    }
  }
  const xfs = children(root, 'cellXfs')[0];
  if (!xfs) return [];
  return children(xfs, 'xf').map((xf) => {
    const id = Number(attribute(xf, 'numFmtId') ?? 0);
    return custom.has(id) ? /** @type {boolean} */ (custom.get(id)) : date_formats.has(id);
  });
}

/**
 * A path inside the zip from the workbook's relationship target.
 * @param {string} target
 */
const part_path = (target) => (target.startsWith('/') ? target.slice(1) : `xl/${target}`).replace(/\/\.\//g, '/');

/**
 * One sheet of an Excel workbook.
 * @param {Uint8Array} bytes
 * @param {zip_tools} zip
 * @param {(sheets: workbook_sheet[]) => number} choose which sheet to read
 * @param {pauser} [pause]
 * @returns {Promise<read_sheet>}
 */
export async function read_xlsx(bytes, zip, choose, pause = () => null) {
  const meta = await unpack(bytes, zip, ['xl/workbook.xml', 'xl/_rels/workbook.xml.rels', 'xl/sharedStrings.xml', 'xl/styles.xml'], pause);
  const workbook = await parse(meta['xl/workbook.xml'], pause);
  const relations = await parse(meta['xl/_rels/workbook.xml.rels'], pause);
  /** @type {Map<string, string>} */
  const targets = new Map(children(relations, 'Relationship').map((r) => [attribute(r, 'Id') ?? '', attribute(r, 'Target') ?? '']));
  const listed = children(children(workbook, 'sheets')[0] ?? workbook, 'sheet');
  const sheets = listed.map((s) => ({name: attribute(s, 'name') ?? '', hidden: (attribute(s, 'state') ?? 'visible') !== 'visible'}));
  if (sheets.length === 0) throw sheet_error('refused_broken_sheet');
  const from_1904 = children(workbook, 'workbookPr').some((p) => ['1', 'true'].includes(attribute(p, 'date1904') ?? ''));
  const strings = await shared_strings(meta['xl/sharedStrings.xml'], pause);
  const dates = date_styles(meta['xl/styles.xml'] === undefined ? null : await parse(meta['xl/styles.xml'], pause));
  const sheet = choose(sheets);
  const target = targets.get(attribute(listed[sheet], 'id') ?? '');
  if (!target) throw sheet_error('refused_broken_sheet');
  const path = part_path(target);
  /** @type {sheet_row[]} */
  const rows = [];
  let next_line = 1;
  /** @param {xml_element} row */
  const read_row = (row) => {
    const line = Number(attribute(row, 'r') ?? next_line);
    next_line = line + 1;
    if (!(line >= 1 && line <= most_rows)) throw sheet_error('refused_broken_sheet');
    /** @type {string[]} */
    const cells = [];
    let next_column = 0;
    for (const c of children(row, 'c')) {
      const reference = attribute(c, 'r');
      const column = reference ? column_of(reference) : next_column;
      next_column = column + 1;
      if (!(column >= 0 && column < most_columns)) throw sheet_error('refused_broken_sheet');
      const type = attribute(c, 't') ?? 'n';
      const v = children(c, 'v')[0];
      const stored = v ? text_of(v) : '';
      let text = '';
      if (type === 's') {
        text = strings[Number(stored)] ?? '';
      } else if (type === 'inlineStr') {
        const is = children(c, 'is')[0];
        text = is ? children(is).filter((p) => p.local !== 'rPh').map(text_of).join('') : '';
      } else if (type === 'b') {
        text = stored === '1' ? 'TRUE' : stored === '0' ? 'FALSE' : stored;
      } else if (type === 'n' && stored !== '' && dates[Number(attribute(c, 's') ?? 0)]) {
        const serial = Number(stored);
        text = Number.isFinite(serial) ? serial_date(serial, from_1904) : stored;
      } else if (type === 'n') {
        text = number_text(stored);
      } else if (type === 'd') {
        text = stored.replace(/^(\d{4})-(\d{2})-(\d{2}).*$/, '$1/$2/$3');
      } else {
        text = stored;  // str (a formula's text), e (an error such as #DIV/0!)
      }
      while (cells.length < column) cells.push('');
      cells[column] = text;
    }
    if (cells.some((cell) => cell.trim() !== '')) rows.push({cells, line});
  };
  // The rows of the sheet's data, each read as it closes; a row elsewhere is no row of it.
  await parse((await unpack(bytes, zip, [path], pause))[path], pause, {
    take: (local) => local === 'row',
    taken: (row, open) => {
      if (open.length && open[open.length - 1].local === 'sheetData') read_row(row);
    },
  });
  return {sheets, sheet, rows};
}

// The elements of an OpenDocument table that hold its rows, at any depth below it.
const row_holders = new Set(['table-row-group', 'table-rows', 'table-header-rows']);

/**
 * The table that a row or table found at `open` belongs to: the position in `open` of its
 * table, when that table is one of the spreadsheet's own (not a table inside a cell) and
 * only row holders stand between; else -1.
 * @param {xml_element[]} open
 */
function sheet_table_at(open) {
  let t = open.length - 1;
  while (t >= 0 && row_holders.has(open[t].local)) --t;
  return t >= 1 && open[t].local === 'table' && open[t - 1].local === 'spreadsheet' ? t : -1;
}

/**
 * One sheet of a LibreOffice (OpenDocument) spreadsheet. The file is read twice: once for
 * its sheets' names, keeping no row, and once for the rows of the sheet chosen.
 * @param {Uint8Array} bytes
 * @param {zip_tools} zip
 * @param {(sheets: workbook_sheet[]) => number} choose
 * @param {pauser} [pause]
 * @returns {Promise<read_sheet>}
 */
export async function read_ods(bytes, zip, choose, pause = () => null) {
  const content = (await unpack(bytes, zip, ['content.xml'], pause))['content.xml'];
  /** @type {workbook_sheet[]} */
  const sheets = [];
  /** @type {xml_handlers} */
  const names = {
    opened: (element, open) => {
      if (element.local === 'table' && open.length && open[open.length - 1].local === 'spreadsheet') {
        sheets.push({name: attribute(element, 'name') ?? '', hidden: false});
      }
    },
    take: (local) => local === 'table-row',
  };
  await parse(content, pause, names);
  if (sheets.length === 0) throw sheet_error('refused_broken_sheet');
  const sheet = choose(sheets);
  /** @type {sheet_row[]} */
  const rows = [];
  let line = 1;
  let table = -1;
  /** @param {xml_element} row */
  const row_cells = (row) => {
    /** @type {string[]} */
    const cells = [];
    let column = 0;
    for (const cell of children(row)) {
      if (cell.local !== 'table-cell' && cell.local !== 'covered-table-cell') continue;
      const repeat = Number(attribute(cell, 'number-columns-repeated') ?? 1) || 1;
      const text = ods_cell_text(cell);
      if (text.trim() !== '') {
        if (column + repeat > most_columns) throw sheet_error('refused_sheet_too_big');
        for (let k = 0; k < repeat; ++k) cells[column + k] = text;
      }
      column += repeat;
    }
    for (let c = 0; c < cells.length; ++c) cells[c] ??= '';
    return cells;
  };
  await parse(content, pause, {
    opened: (element, open) => {
      if (element.local === 'table' && open.length && open[open.length - 1].local === 'spreadsheet') ++table;
    },
    take: (local) => local === 'table-row',
    taken: (row, open) => {
      if (table !== sheet || sheet_table_at(open) < 0) return;
      const repeat = Number(attribute(row, 'number-rows-repeated') ?? 1) || 1;
      const cells = row_cells(row);
      if (cells.some((cell) => cell.trim() !== '')) {
        if (line + repeat - 1 > most_rows) throw sheet_error('refused_sheet_too_big');
        for (let k = 0; k < repeat; ++k) rows.push({cells: cells.slice(), line: line + k});
      }
      line += repeat;
    },
  });
  return {sheets, sheet, rows};
}

/**
 * An OpenDocument cell's text: a number by its value, a date as a date, a text as its
 * paragraphs.
 * @param {xml_element} cell
 */
function ods_cell_text(cell) {
  const type = attribute(cell, 'value-type');
  if (type === 'float' || type === 'percentage' || type === 'currency') {
    return number_text(attribute(cell, 'value') ?? '');
  }
  if (type === 'date') {
    const value = attribute(cell, 'date-value') ?? '';
    const m = /^(-?\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}))?/.exec(value);
    if (m) return date_text(Number(m[1]), Number(m[2]), Number(m[3]), m[4] ? Number(m[4]) * 60 + Number(m[5]) : 0);
    return value;
  }
  if (type === 'boolean') return (attribute(cell, 'boolean-value') ?? '') === 'true' ? 'TRUE' : 'FALSE';
  return children(cell, 'p').map(text_of).join('\n');
}
