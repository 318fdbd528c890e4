// The one module that calls into the program's WebAssembly (src/web/web_entry.cpp), in
// the worker: every exported function, every copy in or out of the program's memory, and
// the turning of the numbers the program returns into the names of the shared headers
// (src/dialogue/run_values.h, src/platform/web_folder.h). Nothing past this module sees a
// number of the core's enums: a number the table does not name is a disagreement between
// the two, and is thrown. This is the module to swap when the core's public face and its
// bridge change.

/** @typedef {import('scoredist:run_values').awaited_name} awaited_name */
/** @typedef {import('scoredist:run_values').run_end_name} run_end_name */
/** @typedef {import('scoredist:run_values').cell_reading_name} cell_reading_name */
/** @typedef {import('scoredist:run_values').question_failure_name} question_failure_name */
/** @typedef {import('scoredist:run_values').journal_target_name} journal_target_name */

/**
 * The values shared with the core, as the build made them from the headers.
 * @typedef {object} run_values
 * @property {Readonly<Record<awaited_name, number>>} awaited
 * @property {Readonly<Record<run_end_name, number>>} run_end
 * @property {Readonly<Record<cell_reading_name, number>>} cell_reading
 * @property {Readonly<Record<question_failure_name, number>>} question_failure
 * @property {Readonly<Record<journal_target_name, number>>} journal_target
 */

/**
 * What the program tells as it runs (every write and cut as it happens, a full folder, a
 * file of the folder), for the page.
 * @typedef {{type: 'write', target: journal_target_name, name: string, offset: number, bytes: Uint8Array}
 *   | {type: 'cut', name: string, length: number}
 *   | {type: 'full'}
 *   | {type: 'file', name: string, bytes: Uint8Array}} journal_message
 */

/**
 * @typedef {object} step
 * @property {awaited_name} next what the run waits for now ('nothing' once it has ended)
 * @property {run_end_name} end how the run ended ('running' until it has)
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

/**
 * The rejected lines of the data file: how many there are, and the first of them.
 * @typedef {object} rejected_lines
 * @property {number} count every line the reading rejected
 * @property {rejected_line[]} lines the first of them, as many as were asked for
 */

// The typed run's records as the core gives them (scoredist_web_records). Every figure is
// a number holding its exact single-precision value, NaN and the infinities included.

/**
 * @typedef {object} block_row
 * @property {number} number from 1
 * @property {number} p1 @property {number} p2 the block's bounds, P1 <= score < P2
 * @property {number} n how many scores are in it
 * @property {number} p_ave @property {number} std_dev @property {number} d1 @property {number} d2
 * @property {number} d_ave
 * @property {number} file_stars @property {number} screen_stars
 */

/**
 * @typedef {object} chart_row
 * @property {number} score @property {number} count @property {number} stars
 * @property {number} deviation @property {number} running_total
 */

/**
 * @typedef {object} run_records
 * @property {awaited_name} waits_for
 * @property {run_end_name} end
 * @property {number} exit_status
 * @property {string} report standard error's text of a fatal stop
 * @property {boolean} scores_read
 * @property {boolean} blocks_made
 * @property {string} data_file_name as the run opened it
 * @property {string} table_file_name as the run opened it
 * @property {{score_count: number, error_count: number}} counts
 * @property {{max: number, min: number, mean: number, sd: number, median: number}} summary
 * @property {{low: number, high: number}} range
 * @property {{range_low: number, block_width: number, block_count: number, largest_head_count: number,
 *   file_scale: number, screen_scale: number, per_screen_star: number}} blocks
 * @property {{top_score: number, largest_score_count: number, chart_scale: number, total: number,
 *   rows: chart_row[]}} chart
 */

// A rejected line's text is handed over up to this many bytes.
const longest_shown_line = 400;

// The members of the records that are figures (single precision); the others are
// counts and texts, which stay as they are.
const figure_names = new Set(['max', 'min', 'mean', 'sd', 'median', 'low', 'high', 'range_low', 'block_width',
  'file_scale', 'screen_scale', 'per_screen_star', 'chart_scale', 'deviation', 'p1', 'p2', 'p_ave', 'std_dev',
  'd1', 'd2', 'd_ave', 'scores', 'deviation_values', 'sorted_scores']);
/** @type {Record<string, number>} */
const not_numbers = {NaN, Infinity, '-Infinity': -Infinity};

/**
 * A record's text as JSON, each figure as the exact single-precision value it stands for.
 * @param {string} text
 */
function parse_records(text) {
  /** @param {string} key @param {unknown} value */
  const figure = (key, value) => {
    if (typeof value === 'string' && value in not_numbers) return not_numbers[value];
    if (typeof value !== 'number') throw new Error(`the program gave ${JSON.stringify(value)} for the figure ${key}`);
    return Math.fround(value);
  };
  return JSON.parse(text, (key, value) => {
    if (!figure_names.has(key)) return value;
    // A list of figures (the stored scores, their deviation values): each one a figure.
    return Array.isArray(value) ? value.map((v) => figure(key, v)) : figure(key, value);
  });
}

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

/**
 * A check that a name the program gave in a record is one of an enum's.
 * @template {string} N
 * @param {string} enum_name
 * @param {Readonly<Record<N, number>>} values
 * @returns {(name: string) => N}
 */
function name_check(enum_name, values) {
  return (name) => {
    if (!Object.hasOwn(values, name)) throw new Error(`the program gave ${name}, which names no scoredist::${enum_name}`);
    return /** @type {N} */ (name);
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
  const run_end_name = namer('run_end', values.run_end);
  const cell_reading_name = namer('cell_reading', values.cell_reading);
  const failure_name = namer('question_failure', values.question_failure);
  const journal_target_name = namer('platform::journal_target', values.journal_target);
  const awaited_named = name_check('awaited', values.awaited);
  const run_end_named = name_check('run_end', values.run_end);
  const journal = {
    /** @param {number} target @param {string} name @param {number} offset @param {Uint8Array} bytes */
    write(target, name, offset, bytes) {
      tell({type: 'write', target: journal_target_name(target), name, offset, bytes},
           [/** @type {ArrayBuffer} */ (bytes.buffer)]);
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
  /**
   * The text a question answered with (its length, from scoredist_web_text), or null for
   * a failure the header names.
   * @param {number} size
   */
  const text_of = (size) => {
    if (size < 0) {
      failure_name(size);
      return null;
    }
    const at = m._scoredist_web_text();
    return decoder.decode(m.HEAPU8.subarray(at, at + size));
  };
  /** @param {number} next @returns {step} */
  const step_of = (next) => {
    const name = awaited_name(next);
    return {next: name, end: run_end_name(m._scoredist_web_run_end()), line_is_answer: m._scoredist_web_line_is_answer() === 1,
            keep: m._scoredist_web_keep(), status: name === 'nothing' ? m._scoredist_web_exit_status() : null};
  };

  return {
    /**
     * A new, empty folder that may hold `limit` bytes.
     * @param {number} limit
     */
    reset(limit) { m._scoredist_web_reset(limit); },
    /**
     * Puts files (null: a folder) into the folder; the names that could not be laid out, each
     * with the system's reason.
     * @returns {{name: string, why: string}[]}
     * @param {[string, Uint8Array | null][]} files
     */
    add_files(files) {
      const refused = [];
      for (const [name, bytes] of files) {
        const name_bytes = encoder.encode(name);
        const error = bytes === null
          ? with_bytes([name_bytes], (n, ns) => m._scoredist_web_add_folder(n, ns))
          : with_bytes([name_bytes, bytes], (n, ns, b, bs) => m._scoredist_web_add_file(n, ns, b, bs));
        if (error !== 0) refused.push({name, why: /** @type {string} */ (text_of(m._scoredist_web_error_text(error)))});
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
      const text = text_of(with_bytes([line], (l, ls) => m._scoredist_web_read_answer(values.awaited[question], l, ls)));
      return JSON.parse(text ?? '{"kept_default": false}');
    },
    /**
     * The typed run's records: how far it got, its files' names, its counts, statistics,
     * range, block rule and scales, and the chart; null before a run has started.
     * @returns {run_records | null}
     */
    records() {
      const text = text_of(m._scoredist_web_records());
      if (text === null) return null;
      const records = parse_records(text);
      awaited_named(records.waits_for);
      run_end_named(records.end);
      return records;
    },
    /**
     * The rows of blocks `first` to `first + count - 1` (from 1; those without members
     * included, none past the last); null before the blocks are made. A run may have
     * millions of blocks: ask for those shown.
     * @param {number} first @param {number} count
     * @returns {block_row[] | null}
     */
    block_rows(first, count) {
      const text = text_of(m._scoredist_web_block_rows(first, count));
      return text === null ? null : parse_records(text);
    },
    /**
     * The figure as the table file renders it: right-aligned in `width` bytes with
     * `decimals` digits after the point, rounded from its exact value half away from zero,
     * asterisks when too wide.
     * @param {number} value @param {number} width @param {number} decimals
     */
    render_fixed(value, width, decimals) {
      return /** @type {string} */ (text_of(m._scoredist_web_render_fixed(value, width, decimals)));
    },
    /**
     * The change from `from` to `to` (one single-precision subtraction), rendered as
     * render_fixed renders a figure.
     * @param {number} from @param {number} to @param {number} width @param {number} decimals
     */
    render_change(from, to, width, decimals) {
      return /** @type {string} */ (text_of(m._scoredist_web_render_change(from, to, width, decimals)));
    },
    /**
     * An integer as the table file renders it, right-aligned in `width` bytes.
     * @param {number} value @param {number} width
     */
    render_integer(value, width) {
      return /** @type {string} */ (text_of(m._scoredist_web_render_integer(value, width)));
    },
    /**
     * Once the scores are read: the stored scores in the data file's order, each one's
     * deviation value, and the scores in ascending order; null before.
     * @returns {{scores: number[], deviation_values: number[], sorted_scores: number[]} | null}
     */
    scores() {
      const text = text_of(m._scoredist_web_scores());
      return text === null ? null : parse_records(text);
    },
    /**
     * Once the scores are read: how many lines of the data file the reading rejected, and
     * the first `most` of them; null before, and when the data file cannot be read again.
     * @param {number} most
     * @returns {rejected_lines | null}
     */
    rejected(most) {
      const count = m._scoredist_web_list_rejected_up_to(most);
      if (count < 0) {
        failure_name(count);
        return null;
      }
      const listed = m._scoredist_web_rejected_listed();
      const first = m._scoredist_web_rejected_table() >> 2;
      const table = m.HEAPU32.subarray(first, first + 3 * listed);
      const data = m._scoredist_web_rejected_data();
      const lines = [];
      for (let i = 0; i < listed; ++i) {
        const [line, start, length] = table.subarray(3 * i, 3 * i + 3);
        lines.push({line, length, bytes: m.HEAPU8.slice(data + start, data + start + Math.min(length, longest_shown_line))});
      }
      return {count, lines};
    },
    /**
     * Once the blocks are made: the block table and the whole-number chart as SVG; null
     * before.
     * @returns {{blocks: string, scores: string} | null}
     */
    pictures() {
      const blocks = text_of(m._scoredist_web_picture(0));
      const scores = blocks === null ? null : text_of(m._scoredist_web_picture(1));
      return blocks === null || scores === null ? null : {blocks, scores};
    },
  };
}

/** @typedef {Awaited<ReturnType<typeof start_program>>} program */
