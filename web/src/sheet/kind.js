// What a chosen file is, from its first bytes (and its name where the bytes cannot
// tell): text the page reads as a table, a spreadsheet file it opens, or something it
// cannot read, which it refuses with a plain message before anything else is done.

/**
 * @typedef {'text' | 'utf16le' | 'utf16be' | 'zip' | 'xls' | 'pdf' | 'image' | 'binary'} file_kind
 */

/**
 * @param {Uint8Array} head the file's first bytes (a few KB are enough)
 * @returns {file_kind}
 */
export function kind_of(head) {
  /** @param {number[]} bytes */
  const starts = (bytes) => bytes.every((b, i) => head[i] === b);
  if (starts([0xff, 0xfe])) return 'utf16le';
  if (starts([0xfe, 0xff])) return 'utf16be';
  if (starts([0x50, 0x4b, 0x03, 0x04]) || starts([0x50, 0x4b, 0x05, 0x06])) return 'zip';
  // The compound file of Office before 2007 (.xls, .doc).
  if (starts([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1])) return 'xls';
  if (starts([0x25, 0x50, 0x44, 0x46])) return 'pdf';
  const images = [[0x89, 0x50, 0x4e, 0x47], [0xff, 0xd8, 0xff], [0x47, 0x49, 0x46, 0x38]];
  if (images.some(starts)) return 'image';
  // RIFF....WEBP, and the ISO boxes of HEIC (an iPhone's photo).
  if (starts([0x52, 0x49, 0x46, 0x46]) && head[8] === 0x57 && head[9] === 0x45) return 'image';
  if (head[4] === 0x66 && head[5] === 0x74 && head[6] === 0x79 && head[7] === 0x70) return 'image';
  // UTF-16 saved without its mark, or any binary: a text file holds no NUL.
  let nul = 0;
  const n = Math.min(head.length, 8192);
  for (let i = 0; i < n; ++i) if (head[i] === 0) nul += 1;
  if (nul === 0) return 'text';
  // Every other byte NUL: UTF-16 text of ASCII letters, the NULs after (LE) or before (BE).
  let even = 0;
  let odd = 0;
  for (let i = 0; i < n; ++i) if (head[i] === 0) (i % 2 ? (odd += 1) : (even += 1));
  if (n >= 4 && odd * 2 >= n / 2 && even === 0) return 'utf16le';
  if (n >= 4 && even * 2 >= n / 2 && odd === 0) return 'utf16be';
  return 'binary';
}

/**
 * What a zip holds, by the names of its entries: an Excel workbook, a LibreOffice sheet,
 * a Numbers document, or something else.
 * @param {string[]} names
 * @param {string} mimetype the text of its `mimetype` entry, '' without one
 * @returns {'xlsx' | 'ods' | 'numbers' | 'other'}
 */
export function zip_kind(names, mimetype) {
  if (names.includes('xl/workbook.xml')) return 'xlsx';
  if (mimetype.trim() === 'application/vnd.oasis.opendocument.spreadsheet' && names.includes('content.xml')) return 'ods';
  if (names.some((name) => name.startsWith('Index/') && name.endsWith('.iwa'))) return 'numbers';
  return 'other';
}
