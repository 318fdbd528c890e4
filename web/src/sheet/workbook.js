// Spreadsheet files as the page reads them: an Excel workbook (.xlsx) or a LibreOffice
// sheet (.ods), one sheet's rows as the texts of their cells. A number cell gives its
// value as the file stores it (not the text its format shows, which may add 点 or %), a
// formula the value last computed and stored with it, a date the date as text (never a
// number, which a date's serial would read as), a text its text. The unzip function
// (fflate's unzipSync) and the XML parser (the browser's DOMParser) are handed in, so that
// the module runs under node as well, with a stand-in parser.

/**
 * fflate's unzipSync: the entries that `filter` keeps, by name.
 * @typedef {(bytes: Uint8Array, options?: {filter?: (file: {name: string, size: number, originalSize: number}) => boolean})
 *   => Record<string, Uint8Array>} unzipper
 */
/** @typedef {(text: string) => Document} xml_parser throws on XML that is not well formed */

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
 * The entries named, unpacked; an entry larger than `largest_entry` refuses the file.
 * @param {Uint8Array} bytes
 * @param {unzipper} unzip
 * @param {string[]} wanted
 */
function unpack(bytes, unzip, wanted) {
  let too_big = false;
  const files = unzip(bytes, {filter: (file) => {
    if (!wanted.includes(file.name)) return false;
    if (file.originalSize > largest_entry) too_big = true;
    return !too_big;
  }});
  if (too_big) throw sheet_error('refused_sheet_too_big');
  const decoder = new TextDecoder();
  /** @type {Record<string, string>} */
  const texts = {};
  for (const [name, data] of Object.entries(files)) texts[name] = decoder.decode(data);
  return texts;
}

/**
 * @param {xml_parser} parse_xml
 * @param {string | undefined} text
 */
function parse(parse_xml, text) {
  if (text === undefined) throw sheet_error('refused_broken_sheet');
  try {
    return parse_xml(text);
  } catch {
    throw sheet_error('refused_broken_sheet');
  }
}

/**
 * The element children of `node` named `local` (any namespace), or all of them.
 * @param {Node} node
 * @param {string} [local]
 * @returns {Element[]}
 */
function children(node, local) {
  const found = [];
  for (let child = node.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === 1 && (local === undefined || /** @type {Element} */ (child).localName === local)) {
      found.push(/** @type {Element} */ (child));
    }
  }
  return found;
}

/**
 * The first descendant element named `local`, depth first.
 * @param {Node} node
 * @param {string} local
 * @returns {Element | null}
 */
function first_of(node, local) {
  for (const child of children(node)) {
    if (child.localName === local) return child;
    const deeper = first_of(child, local);
    if (deeper) return deeper;
  }
  return null;
}

/**
 * An attribute by its local name, whatever its prefix.
 * @param {Element} element
 * @param {string} local
 */
function attribute(element, local) {
  for (const attr of Array.from(element.attributes)) {
    if (attr.localName === local || attr.name === local) return attr.value;
  }
  return null;
}

/** @param {Node} node */
const text_of = (node) => node.textContent ?? '';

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
 * The shared strings: each one's text, its phonetic reading (ふりがな) left out.
 * @param {Document | null} doc
 */
function shared_strings(doc) {
  if (!doc) return [];
  const root = doc.documentElement;
  return children(root, 'si').map((si) => children(si).map((part) => {
    if (part.localName === 't') return text_of(part);
    if (part.localName === 'r') return children(part, 't').map(text_of).join('');
    return '';
  }).join(''));
}

/**
 * For each cell style, whether it shows a date.
 * @param {Document | null} doc
 */
function date_styles(doc) {
  if (!doc) return [];
  const root = doc.documentElement;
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
 * @param {unzipper} unzip
 * @param {xml_parser} parse_xml
 * @param {(sheets: workbook_sheet[]) => number} choose which sheet to read
 * @returns {read_sheet}
 */
export function read_xlsx(bytes, unzip, parse_xml, choose) {
  const meta = unpack(bytes, unzip, ['xl/workbook.xml', 'xl/_rels/workbook.xml.rels', 'xl/sharedStrings.xml', 'xl/styles.xml']);
  const workbook = parse(parse_xml, meta['xl/workbook.xml']).documentElement;
  const relations = parse(parse_xml, meta['xl/_rels/workbook.xml.rels']).documentElement;
  /** @type {Map<string, string>} */
  const targets = new Map(children(relations, 'Relationship').map((r) => [attribute(r, 'Id') ?? '', attribute(r, 'Target') ?? '']));
  const listed = children(children(workbook, 'sheets')[0] ?? workbook, 'sheet');
  const sheets = listed.map((s) => ({name: attribute(s, 'name') ?? '', hidden: (attribute(s, 'state') ?? 'visible') !== 'visible'}));
  if (sheets.length === 0) throw sheet_error('refused_broken_sheet');
  const from_1904 = children(workbook, 'workbookPr').some((p) => ['1', 'true'].includes(attribute(p, 'date1904') ?? ''));
  const strings = shared_strings(meta['xl/sharedStrings.xml'] === undefined ? null : parse(parse_xml, meta['xl/sharedStrings.xml']));
  const dates = date_styles(meta['xl/styles.xml'] === undefined ? null : parse(parse_xml, meta['xl/styles.xml']));
  const sheet = choose(sheets);
  const target = targets.get(attribute(listed[sheet], 'id') ?? '');
  if (!target) throw sheet_error('refused_broken_sheet');
  const path = part_path(target);
  const doc = parse(parse_xml, unpack(bytes, unzip, [path])[path]);
  const data = first_of(doc.documentElement, 'sheetData');
  /** @type {sheet_row[]} */
  const rows = [];
  let next_line = 1;
  for (const row of data ? children(data, 'row') : []) {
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
        text = is ? children(is).filter((p) => p.localName !== 'rPh').map(text_of).join('') : '';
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
  }
  return {sheets, sheet, rows};
}

/**
 * One sheet of a LibreOffice (OpenDocument) spreadsheet.
 * @param {Uint8Array} bytes
 * @param {unzipper} unzip
 * @param {xml_parser} parse_xml
 * @param {(sheets: workbook_sheet[]) => number} choose
 * @returns {read_sheet}
 */
export function read_ods(bytes, unzip, parse_xml, choose) {
  const doc = parse(parse_xml, unpack(bytes, unzip, ['content.xml'])['content.xml']);
  const body = first_of(doc.documentElement, 'spreadsheet');
  const tables = body ? children(body, 'table') : [];
  const sheets = tables.map((t) => ({name: attribute(t, 'name') ?? '', hidden: false}));
  if (sheets.length === 0) throw sheet_error('refused_broken_sheet');
  const sheet = choose(sheets);
  /** @type {sheet_row[]} */
  const rows = [];
  let line = 1;
  /** @param {Element} table */
  const walk_rows = (table) => {
    for (const part of children(table)) {
      if (part.localName === 'table-row') {
        const repeat = Number(attribute(part, 'number-rows-repeated') ?? 1) || 1;
        const cells = row_cells(part);
        if (cells.some((cell) => cell.trim() !== '')) {
          if (line + repeat - 1 > most_rows) throw sheet_error('refused_sheet_too_big');
          for (let k = 0; k < repeat; ++k) rows.push({cells: cells.slice(), line: line + k});
        }
        line += repeat;
      } else if (['table-row-group', 'table-rows', 'table-header-rows'].includes(part.localName)) {
        walk_rows(part);
      }
    }
  };
  /** @param {Element} row */
  const row_cells = (row) => {
    /** @type {string[]} */
    const cells = [];
    let column = 0;
    for (const cell of children(row)) {
      if (cell.localName !== 'table-cell' && cell.localName !== 'covered-table-cell') continue;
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
  walk_rows(tables[sheet]);
  return {sheets, sheet, rows};
}

/**
 * An OpenDocument cell's text: a number by its value, a date as a date, a text as its
 * paragraphs.
 * @param {Element} cell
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
