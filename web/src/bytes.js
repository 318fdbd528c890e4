// The page's one byte buffer: a file of the run, the screen, standard error. Bytes added
// at the end are kept as the pieces they came in, so that a large file is never copied
// while it grows; a write elsewhere, or a cut, joins them first. A piece handed in is
// never changed: the page may hand the same bytes to a run and keep them.

/**
 * @typedef {object} byte_buffer
 * @property {Uint8Array[]} pieces
 * @property {number[]} starts where each piece starts in the whole
 * @property {number} size
 */

/**
 * A buffer that holds `bytes` (not copied), or nothing.
 * @param {Uint8Array | null} [bytes]
 * @returns {byte_buffer}
 */
export function new_byte_buffer(bytes = null) {
  const buffer = {pieces: [], starts: [], size: 0};
  if (bytes) append_bytes(buffer, bytes);
  return buffer;
}

/** @param {byte_buffer} buffer @param {Uint8Array} bytes */
export function append_bytes(buffer, bytes) {
  if (bytes.length === 0) return;
  buffer.pieces.push(bytes);
  buffer.starts.push(buffer.size);
  buffer.size += bytes.length;
}

/**
 * The whole as one array (the buffer keeps it so); not to be changed by the caller.
 * @param {byte_buffer} buffer
 */
export function whole_bytes(buffer) {
  if (buffer.pieces.length > 1) {
    const all = new Uint8Array(buffer.size);
    buffer.pieces.forEach((piece, i) => all.set(piece, buffer.starts[i]));
    buffer.pieces = [all];
    buffer.starts = [0];
  }
  return buffer.pieces.length ? buffer.pieces[0].subarray(0, buffer.size) : new Uint8Array(0);
}

/**
 * `bytes` written at `offset`, as a file takes them: past the end the gap reads as 0.
 * @param {byte_buffer} buffer @param {number} offset @param {Uint8Array} bytes
 */
export function write_bytes(buffer, offset, bytes) {
  if (bytes.length === 0) return;
  if (offset === buffer.size) {
    append_bytes(buffer, bytes);
    return;
  }
  const old = whole_bytes(buffer);
  const all = new Uint8Array(Math.max(offset + bytes.length, buffer.size));
  all.set(old);
  all.set(bytes, offset);
  replace(buffer, all);
}

/**
 * The buffer cut (or grown with zeros) to `length` bytes.
 * @param {byte_buffer} buffer @param {number} length
 */
export function cut_bytes(buffer, length) {
  if (length === buffer.size) return;
  const all = new Uint8Array(length);
  all.set(length < buffer.size ? bytes_between(buffer, 0, length) : whole_bytes(buffer));
  replace(buffer, all);
}

/** @param {byte_buffer} buffer @param {Uint8Array} all */
function replace(buffer, all) {
  buffer.pieces = all.length ? [all] : [];
  buffer.starts = all.length ? [0] : [];
  buffer.size = all.length;
}

/**
 * A copy of the bytes from `from` to `to` (clamped to the buffer), without joining.
 * @param {byte_buffer} buffer @param {number} from @param {number} to
 */
export function bytes_between(buffer, from, to) {
  from = Math.max(0, Math.min(from, buffer.size));
  to = Math.max(from, Math.min(to, buffer.size));
  const out = new Uint8Array(to - from);
  // The last piece that starts at or before `from`.
  let low = 0;
  let high = buffer.starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (buffer.starts[mid] <= from) low = mid; else high = mid - 1;
  }
  let filled = 0;
  for (let p = low; filled < out.length && p < buffer.pieces.length; ++p) {
    const piece = buffer.pieces[p];
    const start = Math.max(0, from + filled - buffer.starts[p]);
    const part = piece.subarray(start, Math.min(piece.length, start + out.length - filled));
    out.set(part, filled);
    filled += part.length;
  }
  return out;
}

// A Blob of the bytes, for a download; the pieces never lie in shared memory.
/** @param {byte_buffer} buffer @param {string} type */
export const blob_of = (buffer, type) => new Blob(/** @type {BlobPart[]} */ (buffer.pieces), {type});
