// The text of a chosen file, as a spreadsheet saved it: UTF-8 with or without its mark,
// UTF-16 with its mark (Excel's "Unicode Text"), else Shift_JIS (Excel's CSV on a Japanese
// Windows). A file that is mostly UTF-8 stays UTF-8, its few bad bytes shown as U+FFFD and
// counted: one stray byte must not turn every head into Shift_JIS's garble. A large file is
// decoded in pieces, the page given back its turn between them, so that no task of the
// page's runs long.

/** @typedef {'utf-8' | 'shift_jis' | 'utf-16le' | 'utf-16be'} text_encoding */

/**
 * @typedef {object} decoded_file
 * @property {string} text
 * @property {text_encoding} encoding
 * @property {boolean} bom whether the file began with its encoding's byte-order mark
 * @property {number} bad_bytes UTF-8's bad sequences read as U+FFFD
 */

// So long a piece of work runs at most before the page gets its turn back.
export const slice_ms = 20;
const piece = 1 << 21;

/**
 * A function to call often in a long loop: it lets the page have its turn once the
 * current task has run for `slice_ms`.
 * @returns {() => Promise<void> | null}
 */
export function make_pauser() {
  let since = performance.now();
  return () => {
    if (performance.now() - since < slice_ms) return null;
    return new Promise((resolve) => setTimeout(() => {
      since = performance.now();
      resolve(undefined);
    }, 0));
  };
}

/**
 * The bytes decoded in pieces by `label`.
 * @param {Uint8Array} bytes
 * @param {string} label
 * @param {() => Promise<void> | null} pause
 */
async function decode_in_pieces(bytes, label, pause) {
  const decoder = new TextDecoder(label, {ignoreBOM: true});
  const parts = [];
  for (let at = 0; at < bytes.length; at += piece) {
    parts.push(decoder.decode(bytes.subarray(at, Math.min(at + piece, bytes.length)), {stream: true}));
    await pause();
  }
  parts.push(decoder.decode());
  return parts.join('');
}

/**
 * The text of a file of kind `kind` (kind.js).
 * @param {Uint8Array} bytes
 * @param {'text' | 'utf16le' | 'utf16be'} kind
 * @param {() => Promise<void> | null} [pause]
 * @returns {Promise<decoded_file>}
 */
export async function decode_file(bytes, kind, pause = make_pauser()) {
  const wait = () => pause() ?? Promise.resolve();
  if (kind !== 'text') {
    const encoding = kind === 'utf16le' ? 'utf-16le' : 'utf-16be';
    const bom = (bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff);
    return {text: await decode_in_pieces(bytes.subarray(bom ? 2 : 0), encoding, wait), encoding, bom, bad_bytes: 0};
  }
  const bom = bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
  const body = bytes.subarray(bom ? 3 : 0);
  const text = await decode_in_pieces(body, 'utf-8', wait);
  let bad = 0;
  for (let at = text.indexOf('\ufffd'); at >= 0; at = text.indexOf('\ufffd', at + 1)) bad += 1;
  if (bad === 0 || bom) return {text, encoding: 'utf-8', bom, bad_bytes: bad};
  // Mostly UTF-8: the bad sequences a small part of the bytes past ASCII. Shift_JIS read
  // as UTF-8 gives one at least for every two such bytes.
  let high = 0;
  for (let at = 0; at < body.length; ++at) {
    if (body[at] >= 0x80) high += 1;
    if ((at & 0xfffff) === 0xfffff) await wait();
  }
  if (bad * 8 <= high) return {text, encoding: 'utf-8', bom, bad_bytes: bad};
  return {text: await decode_in_pieces(body, 'shift_jis', wait), encoding: 'shift_jis', bom, bad_bytes: 0};
}
