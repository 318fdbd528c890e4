// The program in its worker, one run at a time: a run on a keyboard known up front
// (window.scoredist.run) or one driven by the lines a teacher types, and the questions
// asked beside the runs (what the reader makes of a cell). The worker is started from its
// script's text as a Blob, since a page opened from a folder (file:) may not start a
// worker from a file.
import {bytes_between, whole_bytes} from './bytes.js';
import {hold_files, new_run_record, take_message} from './run_record.js';

/** @typedef {import('./run_record.js').run_record} run_record */
/** @typedef {import('./sheet/study.js').judged_cells} judged_cells */
/** @typedef {[string, Uint8Array | null][]} folder_files the run's folder: names, and bytes or null for a folder */

// The files of the run's folder together may hold this many bytes; past it a write fails
// as on a full disk.
export const folder_limit = 256 * 1024 * 1024;

/**
 * @typedef {object} worker_handle
 * @property {Worker} worker
 * @property {Promise<void>} ready resolves once its program is ready
 */

/**
 * A worker made from its script's text.
 * @param {string} source
 * @returns {worker_handle}
 */
export function start_worker(source) {
  const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  const worker = new Worker(url);
  const ready = new Promise((resolve) => {
    /** @param {MessageEvent} event */
    const first = (event) => {
      if (event.data.type !== 'ready') return;
      worker.removeEventListener('message', first);
      URL.revokeObjectURL(url);
      resolve(undefined);
    };
    worker.addEventListener('message', first);
  });
  return {worker, ready};
}

/**
 * A typed run under way.
 * @typedef {object} typed_run
 * @property {run_record} record
 * @property {Promise<run_record>} ended resolves once the run has ended or was stopped
 * @property {(bytes: Uint8Array) => void} give_line
 * @property {(files: folder_files, options?: {students?: boolean}) => void} add_files more files into the folder,
 *   between two steps; `students` as for start
 * @property {() => void} end_of_input
 */

/** @typedef {(record: run_record, message: any) => void} message_watcher */

/**
 * Runs the program in its worker, one run at a time. `on_message` sees each message of the
 * worker after the run's record took it (the page shows the screen as it grows).
 * @param {string} source the worker's script
 * @param {worker_handle} [first] a worker started already
 */
export function make_runner(source, first = start_worker(source)) {
  let queue = Promise.resolve();
  /** @type {(() => void) | null} */
  let stop_current = null;
  /** @type {Map<number, {resolve: (answer: any) => void, message: object}>} */
  const asked = new Map();
  let next_question = 1;
  let current = first;

  // A worker for the runs from now on; the questions it has not answered go to it again.
  /** @param {worker_handle} handle */
  const take_worker = (handle) => {
    current = handle;
    handle.worker.addEventListener('message', (event) => {
      const question = asked.get(event.data.id);
      if (event.data.type !== 'judged' || !question) return;
      asked.delete(event.data.id);
      question.resolve(event.data);
    });
    for (const {message} of asked.values()) handle.worker.postMessage(message);
  };
  take_worker(first);

  /**
   * @param {{type: 'run' | 'start', files: folder_files, keyboard?: Uint8Array, limit: number, students?: boolean}} first_message
   * @param {message_watcher} on_message
   * @param {folder_files} held the files the record holds from the start
   * @returns {typed_run}
   */
  const begin = (first_message, on_message, held) => {
    const record = new_run_record(held);
    /** @type {Worker | null} */
    let worker = null;
    const ended = new Promise((resolve) => {
      const turn = queue.then(async () => {
        // Posted at once: the worker takes it as soon as its program is ready.
        const running = current.worker;
        worker = running;
        await new Promise((done) => {
          const finish = () => {
            running.removeEventListener('message', listen);
            stop_current = null;
            done(undefined);
            resolve(record);
          };
          /** @param {MessageEvent} event */
          const listen = (event) => {
            const over = take_message(record, event.data);
            on_message(record, event.data);
            if (over) {
              // A worker whose program ended unexpectedly is replaced for the next run.
              if (record.crashed !== null) {
                running.terminate();
                take_worker(start_worker(source));
              }
              finish();
            }
          };
          running.addEventListener('message', listen);
          stop_current = () => {
            // As Ctrl-C on a console: the program ends where it is, and what it handed
            // over stays. A fresh worker waits for the next run.
            running.terminate();
            take_worker(start_worker(source));
            record.stopped = true;
            on_message(record, {type: 'stopped'});
            finish();
          };
          running.postMessage(first_message);
        });
      });
      queue = turn.catch(() => {});
    });
    /** @param {object} message */
    const post = (message) => {
      if (worker && record.status === null && !record.stopped) worker.postMessage(message);
    };
    return {
      record,
      ended,
      give_line(bytes) { post({type: 'line', bytes}); },
      add_files(files, options = {}) {
        hold_files(record, files);
        post({type: 'add', files, students: options.students});
      },
      end_of_input() { post({type: 'end_of_input'}); },
    };
  };

  /**
   * A question beside the runs, answered between the steps of a run.
   * @param {object} question
   * @returns {Promise<any>}
   */
  const ask = (question) => {
    const id = next_question++;
    const message = {...question, id};
    return new Promise((resolve) => {
      asked.set(id, {resolve, message});
      current.worker.postMessage(message);
    });
  };

  return {
    /**
     * What the reader makes of each cell as a data file's first line. Answered between
     * the steps of a run.
     * @param {Uint8Array[]} cells
     * @returns {Promise<judged_cells>}
     */
    judge(cells) { return ask({type: 'judge', cells}); },
    /**
     * Each change between two runs' figures ([from, to, width, decimals]: to - from in
     * single precision), rendered by the core as a figure of the table file is.
     * @param {number[][]} changes
     * @returns {Promise<{texts: string[]}>}
     */
    change(changes) { return ask({type: 'change', changes}); },
    // Whether the worker has its program ready.
    ready() { return current.ready; },
    /**
     * The whole run on a keyboard known up front; resolves with the record once the run
     * has ended or was stopped. The folder as the run leaves it is told back.
     * @param {folder_files} files @param {Uint8Array} keyboard
     * @param {message_watcher} [on_message] @param {number} [limit]
     */
    run(files, keyboard, on_message = () => {}, limit = folder_limit) {
      return begin({type: 'run', files, keyboard, limit}, on_message, []).ended;
    },
    /**
     * A run driven by typed lines. The record holds `files` as they are; with `students`,
     * the worker tells each stored score's figures once they are read.
     * @param {folder_files} files @param {message_watcher} [on_message] @param {number} [limit]
     * @param {{students?: boolean}} [options]
     */
    start(files, on_message = () => {}, limit = folder_limit, options = {}) {
      return begin({type: 'start', files, limit, students: options.students === true}, on_message, files);
    },
    // Ends the run under way, if any; true when there was one.
    stop() {
      if (!stop_current) return false;
      stop_current();
      return true;
    },
  };
}

/** @typedef {ReturnType<typeof make_runner>} runner */

const encoder = new TextEncoder();

/**
 * A typed run answered as a teacher would type each line: the data file's name, the
 * range and the block count, then Return at the last wait (and at any other); resolves
 * with its record once it has ended.
 * @param {runner} runner
 * @param {folder_files} files
 * @param {{name: string, range: string, blocks: string}} answers
 * @param {{students?: boolean}} [options]
 */
export function answered_run(runner, files, answers, options = {}) {
  /** @type {Partial<Record<string, string>>} */
  const lines = {data_file_name: answers.name, score_range: answers.range, block_count: answers.blocks};
  const run = runner.start(files, (record, message) => {
    if (message.type === 'step' && message.next !== 'nothing') run.give_line(encoder.encode(lines[message.next] ?? ''));
  }, folder_limit, options);
  return run.ended;
}

/**
 * The entries of a {name: bytes} object or a Map, as the worker takes them; null stands
 * for a folder. The bytes are copied: the script may change its own after the call.
 * @param {Record<string, Uint8Array | null> | Map<string, Uint8Array | null>} files
 * @returns {folder_files}
 */
function folder_entries(files) {
  const entries = files instanceof Map ? [...files.entries()] : Object.entries(files || {});
  return entries.map(([name, bytes]) => {
    if (bytes === null || bytes === undefined) return [String(name), null];
    if (!(bytes instanceof Uint8Array)) throw new TypeError(`the bytes of ${name} must be a Uint8Array`);
    return [String(name), bytes.slice()];
  });
}

/**
 * For scripts and tests: the console program's run in a folder with `files` on standard
 * input `keyboard`; see the README's "Web edition". `make` makes the runner at the first
 * call.
 * @param {() => runner} make
 */
export function script_api(make) {
  /** @type {runner | null} */
  let made = null;
  const the_runner = () => (made ??= make());
  return {
    /**
     * @param {Record<string, Uint8Array | null> | Map<string, Uint8Array | null>} files
     * @param {Uint8Array} keyboard
     * @param {{limit?: number}} [options]
     */
    async run(files, keyboard, options = {}) {
      if (!(keyboard instanceof Uint8Array)) throw new TypeError('keyboard must be a Uint8Array');
      const record = await the_runner().run(folder_entries(files), keyboard.slice(), () => {},
                                            options.limit ?? folder_limit);
      /** @type {Record<string, Uint8Array>} */
      const out = {};
      for (const [name, file] of [...record.files.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
        out[name] = whole_bytes(file).slice();
      }
      return {
        screen: bytes_between(record.screen, 0, record.screen.size),
        errors: bytes_between(record.errors, 0, record.errors.size),
        status: record.stopped ? null : record.status,
        files: out,
        stopped: record.stopped,
        full: record.full,
        crashed: record.crashed,
        refused: record.refused,
      };
    },
    stop() { return made ? made.stop() : false; },
    /**
     * What the program makes of each cell (window.scoredist.prepare's judge).
     * @param {Uint8Array[]} cells
     */
    judge(cells) { return the_runner().judge(cells); },
    ready() { return the_runner().ready(); },
  };
}
