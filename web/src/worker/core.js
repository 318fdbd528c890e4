// The one module that calls into the program's WebAssembly (src/web/web_entry.cpp), in
// the worker: every exported function, every copy in or out of the program's memory, and
// the turning of the numbers the program returns into the names of
// src/dialogue/run_values.h. Nothing past this module sees a number of the core's enums:
// a number the table does not name is a disagreement between the two, and is thrown.
// This is the module to swap when the core's public face and its bridge change.

/** @typedef {import('scoredist:run_values').awaited_name} awaited_name */
/** @typedef {import('scoredist:run_values').cell_reading_name} cell_reading_name */

/**
 * The values shared with the core, as the build made them from the header.
 * @typedef {object} run_values
 * @property {Readonly<Record<awaited_name, number>>} awaited
 * @property {Readonly<Record<cell_reading_name, number>>} cell_reading
 */

/**
 * What the program tells as it runs (every write and cut as it happens, a full folder, a
 * file of the folder), for the page.
 * @typedef {{type: 'write', target: 'screen' | 'errors' | 'file', name: string, offset: number, bytes: Uint8Array}
 *   | {type: 'cut', name: string, length: number}
 *   | {type: 'full'}
 *   | {type: 'file', name: string, bytes: Uint8Array}} journal_message
 */

/**
 * @typedef {object} step
 * @property {awaited_name} next what the run waits for now ('nothing' once it has ended)
 * @property {boolean} line_is_answer
 * @property {number} keep
 * @property {number | null} status the exit status once the run has ended
 */

/**
 * @typedef {object} rejected_line
 * @property {number} line its number in the data file, from 1
 * @property {number} length its length in bytes
 * @property {Uint8Array} bytes its first bytes, up to longest_shown_line
 */

// A rejected line's text is handed over up to this many bytes.
const longest_shown_line = 400;

// Where a write goes, as the browser's platform file numbers it (platform_web.cpp's
// journal_target, which the header of shared values does not hold yet).
/** @type {Record<number, 'screen' | 'errors' | 'file'>} */
const journal_targets = {1: 'screen', 2: 'errors', 3: 'file'};

/**
 * The names of an enum by its numbers.
 * @template {string} N
 * @param {string} enum_name
 * @param {Readonly<Record<N, number>>} values
 * @returns {(value: number) => N}
 */
function namer(enum_name, values) {
  /** @type {Map<number, N>} */
  const names = new Map(/** @type {[N, number][]} */ (Object.entries(values)).map(([name, value]) => [value, name]));
  return (value) => {
    const name = names.get(value);
    if (name === undefined) throw new Error(`the program gave ${value}, which names no scoredist::${enum_name}`);
    return name;
  };
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/**
 * Starts the program: resolves with the calls the worker makes. `tell` gets what the
 * program tells as it runs, and the arrays it may hand over (transfer) rather than copy.
 * `create` is the program's factory (create_scoredist, which the worker's script defines
 * before this module's code).
 * @param {run_values} values
 * @param {(message: journal_message, transfer: ArrayBuffer[]) => void} tell
 * @param {(options: object) => Promise<any>} [create]
 */
export async function start_program(values, tell, create = /** @type {any} */ (globalThis).create_scoredist) {
  const awaited_name = namer('awaited', values.awaited);
  const cell_reading_name = namer('cell_reading', values.cell_reading);
  const journal = {
    /** @param {number} target @param {string} name @param {number} offset @param {Uint8Array} bytes */
    write(target, name, offset, bytes) {
      const named = journal_targets[target];
      if (!named) throw new Error(`the program wrote to target ${target}, which the page does not know`);
      tell({type: 'write', target: named, name, offset, bytes}, [/** @type {ArrayBuffer} */ (bytes.buffer)]);
    },
    /** @param {string} name @param {number} length */
    cut(name, length) { tell({type: 'cut', name, length}, []); },
    full() { tell({type: 'full'}, []); },
    /** @param {string} name @param {Uint8Array} bytes */
    file(name, bytes) { tell({type: 'file', name, bytes}, [/** @type {ArrayBuffer} */ (bytes.buffer)]); },
  };
  const m = await create({journal});

  /**
   * Calls `use` with each of `list` copied into the program's memory (address and length
   * after each other), and frees them after.
   * @template T
   * @param {Uint8Array[]} list
   * @param {(...at: number[]) => T} use
   * @returns {T}
   */
  const with_bytes = (list, use) => {
    const addresses = list.map((bytes) => {
      const at = m._malloc(Math.max(bytes.length, 1));
      m.HEAPU8.set(bytes, at);
      return at;
    });
    try {
      return use(...addresses.flatMap((at, i) => [at, list[i].length]));
    } finally {
      addresses.forEach((at) => m._free(at));
    }
  };
  /** @param {number} at @param {number} size */
  const text_at = (at, size) => decoder.decode(m.HEAPU8.subarray(at, at + size));
  /** @param {number} next @returns {step} */
  const step_of = (next) => {
    const name = awaited_name(next);
    return {next: name, line_is_answer: m._scoredist_web_line_is_answer() === 1, keep: m._scoredist_web_keep(),
            status: name === 'nothing' ? m._scoredist_web_exit_status() : null};
  };

  return {
    /**
     * A new, empty folder that may hold `limit` bytes.
     * @param {number} limit
     */
    reset(limit) { m._scoredist_web_reset(limit); },
    /**
     * Puts files (null: a folder) into the folder; the names that could not be laid out.
     * @param {[string, Uint8Array | null][]} files
     */
    add_files(files) {
      const refused = [];
      for (const [name, bytes] of files) {
        const name_bytes = encoder.encode(name);
        const error = bytes === null
          ? with_bytes([name_bytes], (n, ns) => m._scoredist_web_add_folder(n, ns))
          : with_bytes([name_bytes, bytes], (n, ns, b, bs) => m._scoredist_web_add_file(n, ns, b, bs));
        if (error !== 0) refused.push(name);
      }
      return refused;
    },
    /** @param {Uint8Array} keyboard what standard input gives */
    set_keyboard(keyboard) { with_bytes([keyboard], (k, ks) => m._scoredist_web_set_keyboard(k, ks)); },
    // Tells every file of the folder as the run will find them ('file').
    tell_files() { m._scoredist_web_tell_files(); },
    /**
     * The whole run on the keyboard set before, read as the console reads it.
     * @returns {number} the exit status
     */
    run() { return m._scoredist_web_run(); },
    /** @returns {step} */
    start() { return step_of(m._scoredist_web_start()); },
    /** @param {Uint8Array} line @returns {step} */
    give_line(line) { return step_of(with_bytes([line], (l, ls) => m._scoredist_web_give_line(l, ls))); },
    /** @returns {step} */
    give_end_of_input() { return step_of(m._scoredist_web_give_end_of_input()); },
    /**
     * What the reader makes of each cell as a data file's first line, and the value where
     * it is a score.
     * @param {Uint8Array[]} cells
     * @returns {{readings: cell_reading_name[], values: Float32Array}}
     */
    judge(cells) {
      const values = new Float32Array(cells.length);
      const readings = cells.map((cell, i) => {
        const reading = cell_reading_name(with_bytes([cell], (c, cs) => m._scoredist_web_judge(c, cs)));
        values[i] = m._scoredist_web_judged_value();
        return reading;
      });
      return {readings, values};
    },
    /**
     * What an answer typed at `question` (score_range or block_count) gives as the run
     * takes it: whether the default stays, and the range or the block count it sets.
     * @param {'score_range' | 'block_count'} question
     * @param {Uint8Array} line
     * @returns {{kept_default: boolean, low?: number, high?: number, block_count?: number}}
     */
    read_answer(question, line) {
      const size = with_bytes([line], (l, ls) => m._scoredist_web_read_answer(values.awaited[question], l, ls));
      return JSON.parse(text_at(m._scoredist_web_text(), size));
    },
    /**
     * Once the scores are read: every line of the data file the reading rejected, and the
     * name the run opened it by; null before.
     * @returns {{name: string, lines: rejected_line[]} | null}
     */
    rejected() {
      const count = m._scoredist_web_list_rejected();
      if (count < 0) return null;
      const first = m._scoredist_web_rejected_table() >> 2;
      const table = m.HEAPU32.subarray(first, first + 3 * count);
      const data = m._scoredist_web_rejected_data();
      const lines = [];
      for (let i = 0; i < count; ++i) {
        const [line, start, length] = table.subarray(3 * i, 3 * i + 3);
        lines.push({line, length, bytes: m.HEAPU8.slice(data + start, data + start + Math.min(length, longest_shown_line))});
      }
      return {name: text_at(m._scoredist_web_data_file_name(), m._scoredist_web_data_file_name_size()), lines};
    },
    /**
     * Once the blocks are made: the block table and the whole-number chart as SVG; null
     * before.
     * @returns {{blocks: string, scores: string} | null}
     */
    pictures() {
      /** @param {number} which */
      const picture = (which) => {
        const size = m._scoredist_web_picture(which);
        return size < 0 ? null : text_at(m._scoredist_web_picture_text(), size);
      };
      const blocks = picture(0);
      const scores = blocks === null ? null : picture(1);
      return blocks === null || scores === null ? null : {blocks, scores};
    },
  };
}

/** @typedef {Awaited<ReturnType<typeof start_program>>} program */
