// Reading the files a teacher chooses or drops: their bytes and their names (their text
// and sheets: sheet/).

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
 * A name's last part, as a download is named: `2024/1組.tbl.txt` gives `1組.tbl.txt`.
 * @param {string} name
 */
export function base_name(name) {
  const parts = name.split('/');
  return parts[parts.length - 1];
}
