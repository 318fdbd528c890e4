// Reading the files a teacher chooses or drops: their bytes, their text as a spreadsheet
// saved it, and their names.

/**
 * The bytes of each file chosen or dropped, by its name.
 * @param {Iterable<File>} files
 * @returns {Promise<[string, Uint8Array][]>}
 */
export function read_chosen(files) {
  return Promise.all([...files].map(async (file) => /** @type {[string, Uint8Array]} */ (
    [file.name, new Uint8Array(await file.arrayBuffer())])));
}

/**
 * @typedef {object} decoded_text
 * @property {string} text
 * @property {'utf-8' | 'shift_jis'} encoding
 * @property {boolean} bom whether the text began with UTF-8's byte-order mark
 */

/**
 * The text of a data file: UTF-8 with or without the byte-order mark, or else Shift_JIS
 * (Excel's CSV on a Japanese Windows).
 * @param {Uint8Array} bytes
 * @returns {decoded_text}
 */
export function decode_data_file(bytes) {
  const bom = bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
  if (bom) return {text: new TextDecoder('utf-8').decode(bytes.subarray(3)), encoding: 'utf-8', bom};
  try {
    return {text: new TextDecoder('utf-8', {fatal: true}).decode(bytes), encoding: 'utf-8', bom};
  } catch {
    return {text: new TextDecoder('shift_jis').decode(bytes), encoding: 'shift_jis', bom};
  }
}

/**
 * A name's last part, as a download is named: `2024/1組.tbl.txt` gives `1組.tbl.txt`.
 * @param {string} name
 */
export function base_name(name) {
  const parts = name.split('/');
  return parts[parts.length - 1];
}
