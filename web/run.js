// The program in a worker, and the run's folder as the page keeps it. The worker tells
// every write as it happens, so that the page holds what the run handed over even when
// the worker is ended in the middle of a run (the stop button), as a console keeps what
// a program wrote before Ctrl-C.
'use strict';

// The files of the run's folder together may hold this many bytes; past it a write fails
// as on a full disk.
const folder_limit = 256 * 1024 * 1024;

// The bytes of one file: writes at the end are kept as pieces, so that a large file is
// never copied while it grows; any other write joins the pieces first.
class byte_file {
  constructor(bytes) {
    this.pieces = bytes && bytes.length ? [bytes] : [];
    this.size = bytes ? bytes.length : 0;
  }

  joined() {
    if (this.pieces.length > 1) {
      const all = new Uint8Array(this.size);
      let at = 0;
      for (const piece of this.pieces) {
        all.set(piece, at);
        at += piece.length;
      }
      this.pieces = [all];
    }
    return this.pieces.length ? this.pieces[0] : new Uint8Array(0);
  }

  write(offset, bytes) {
    if (bytes.length === 0) return;
    if (offset === this.size) {
      this.pieces.push(bytes);
      this.size += bytes.length;
      return;
    }
    const end = offset + bytes.length;
    const old = this.joined();
    const all = new Uint8Array(Math.max(end, this.size));
    all.set(old.subarray(0, this.size));
    all.set(bytes, offset);
    this.pieces = [all];
    this.size = all.length;
  }

  cut(length) {
    const old = this.joined();
    const all = new Uint8Array(length);
    all.set(old.subarray(0, Math.min(length, this.size)));
    this.pieces = length ? [all] : [];
    this.size = length;
  }

  bytes() { return this.joined().subarray(0, this.size); }

  // The first `count` bytes at most, without joining a large file's pieces.
  head(count) {
    const out = new Uint8Array(Math.min(count, this.size));
    let at = 0;
    for (const piece of this.pieces) {
      if (at === out.length) break;
      const part = piece.subarray(0, out.length - at);
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  blob(type) { return new Blob(this.pieces, {type}); }
}

// A stream of bytes the run writes: the screen or standard error.
class byte_stream {
  constructor() {
    this.pieces = [];
    this.size = 0;
  }

  add(bytes) {
    this.pieces.push(bytes);
    this.size += bytes.length;
  }

  bytes() {
    const all = new Uint8Array(this.size);
    let at = 0;
    for (const piece of this.pieces) {
      all.set(piece, at);
      at += piece.length;
    }
    return all;
  }
}

// One run's record on the page: what the worker told so far.
function new_run_record() {
  return {
    screen: new byte_stream(),
    errors: new byte_stream(),
    files: new Map(),  // name from the folder's top -> byte_file
    written: new Set(),  // the names of the files the run wrote into
    waiting: null,     // the last step: what the run waits for
    full: false,       // a write failed for lack of room
    status: null,      // the exit status once the run has ended
    stopped: false,
    crashed: null,     // what ended the program unexpectedly, if anything did
    rejected: null,    // once the scores are read: the data file's rejected lines
    pictures: null,    // once the blocks are made: {blocks, scores} as SVG text
  };
}

// What the reader makes of an entry (scoredist::entry_outcome).
const entry_outcome = Object.freeze({value: 0, empty: 1, rejected: 2, blank: 3});

// What a typed run waits for (scoredist::awaited).
const awaited = Object.freeze({
  data_file_name: 0,
  return_after_no_dot: 1,
  return_after_capacity: 2,
  score_range: 3,
  block_count: 4,
  final_return: 5,
  nothing: 6,
});

// Applies one message of the worker to the record; true when the run has ended.
function take_message(record, message) {
  switch (message.type) {
    case 'file':
      record.files.set(message.name, new byte_file(message.bytes));
      break;
    case 'write':
      if (message.target === 1) {
        record.screen.add(message.bytes);
      } else if (message.target === 2) {
        record.errors.add(message.bytes);
      } else {
        if (!record.files.has(message.name)) record.files.set(message.name, new byte_file(null));
        record.files.get(message.name).write(message.offset, message.bytes);
        // A file opened for writing and never written (the data file itself, refused as
        // the table file) is not one the run wrote.
        if (message.bytes.length) record.written.add(message.name);
      }
      break;
    case 'cut':
      record.files.get(message.name).cut(message.length);
      break;
    case 'full':
      record.full = true;
      break;
    case 'rejected':
      record.rejected = {name: message.name, lines: message.lines};
      break;
    case 'pictures':
      record.pictures = {blocks: message.blocks, scores: message.scores};
      break;
    case 'step':
      record.waiting = message;
      if (message.next !== awaited.nothing) break;
      record.status = message.status;
      return true;
    case 'done':
      record.status = message.status;
      return true;
    case 'crashed':
      record.crashed = message.message;
      return true;
  }
  return false;
}

// The worker: started from the script's text as a Blob, since a page opened from a
// folder (file:) may not start a worker from a file.
function start_worker() {
  const source = new Blob([globalThis.scoredist_worker_source], {type: 'text/javascript'});
  const url = URL.createObjectURL(source);
  const worker = new Worker(url);
  const ready = new Promise((resolve) => {
    worker.addEventListener('message', function first(event) {
      if (event.data.type === 'ready') {
        worker.removeEventListener('message', first);
        URL.revokeObjectURL(url);
        resolve();
      }
    });
  });
  return {worker, ready};
}

// Runs the program in its worker, one run at a time: either on a keyboard known up front
// (run) or on lines handed in as they are typed (start). `on_message` sees each message
// of the worker after the run's record took it (the page shows the screen as it grows).
class program_runner {
  constructor(worker = null) {
    this.queue = Promise.resolve();
    this.stop_current = null;
    this.asked = new Map();  // questions beside the runs, by their number: {resolve, message}
    this.next_question = 1;
    this.take_worker(worker ?? start_worker());
  }

  // A worker for the runs from now on; the questions it has not answered go to it again.
  take_worker(handle) {
    this.current = handle;
    handle.worker.addEventListener('message', (event) => {
      const asked = this.asked.get(event.data.id);
      if (event.data.type !== 'judged' || !asked) return;
      this.asked.delete(event.data.id);
      asked.resolve(event.data);
    });
    for (const {message} of this.asked.values()) handle.worker.postMessage(message);
  }

  // What the reader makes of each cell (Uint8Arrays) as a data file's first line:
  // {outcomes, values}, outcomes the numbers of `entry_outcome`. Answered between the
  // steps of a run.
  judge(cells) {
    const id = this.next_question++;
    const message = {type: 'judge', id, cells};
    return new Promise((resolve) => {
      this.asked.set(id, {resolve, message});
      this.current.worker.postMessage(message);
    });
  }

  // Whether the worker has its program ready.
  ready() { return this.current.ready; }

  // Resolves with the record once the run has ended or was stopped.
  run(files, keyboard, on_message = () => {}, limit = folder_limit) {
    return this.begin({type: 'run', files, keyboard, limit}, on_message).ended;
  }

  // A run driven by typed lines: {record, ended, give_line(bytes), end_of_input()}.
  start(files, on_message = () => {}, limit = folder_limit) {
    return this.begin({type: 'start', files, limit}, on_message);
  }

  begin(first_message, on_message) {
    const record = new_run_record();
    let worker = null;
    const ended = new Promise((resolve) => {
      const turn = this.queue.then(async () => {
        // Posted at once: the worker takes it as soon as its program is ready.
        worker = this.current.worker;
        await new Promise((done) => {
          const finish = () => {
            worker.removeEventListener('message', listen);
            this.stop_current = null;
            done();
            resolve(record);
          };
          const listen = (event) => {
            const over = take_message(record, event.data);
            on_message(record, event.data);
            if (over) {
              // A worker whose program ended unexpectedly is replaced for the next run.
              if (record.crashed !== null) {
                worker.terminate();
                this.take_worker(start_worker());
              }
              finish();
            }
          };
          worker.addEventListener('message', listen);
          this.stop_current = () => {
            // As Ctrl-C on a console: the program ends where it is, and what it handed
            // over stays. A fresh worker waits for the next run.
            worker.terminate();
            this.take_worker(start_worker());
            record.stopped = true;
            on_message(record, {type: 'stopped'});
            finish();
          };
          worker.postMessage(first_message);
        });
      });
      this.queue = turn.catch(() => {});
    });
    const post = (message) => {
      if (worker && record.status === null && !record.stopped) worker.postMessage(message);
    };
    return {
      record,
      ended,
      give_line(bytes) { post({type: 'line', bytes}); },
      // Puts more files into the run's folder, between two steps.
      add_files(files) { post({type: 'add', files}); },
      end_of_input() { post({type: 'end_of_input'}); },
    };
  }

  // Ends the run under way, if any; true when there was one.
  stop() {
    if (!this.stop_current) return false;
    this.stop_current();
    return true;
  }
}

// The entries of a {name: bytes} object or a Map, as the worker takes them; null stands
// for a folder.
function folder_entries(files) {
  const entries = files instanceof Map ? [...files.entries()] : Object.entries(files || {});
  return entries.map(([name, bytes]) => {
    if (bytes === null || bytes === undefined) return [String(name), null];
    if (!(bytes instanceof Uint8Array)) throw new TypeError(`the bytes of ${name} must be a Uint8Array`);
    return [String(name), bytes.slice()];
  });
}

// For scripts and tests: the console program's run in a folder with `files` on standard
// input `keyboard`; see the README's "Web edition". `make_runner` makes the runner at the
// first call.
function script_api(make_runner) {
  let made = null;
  const the_runner = () => (made ??= make_runner());
  return {
    async run(files, keyboard, options = {}) {
      if (!(keyboard instanceof Uint8Array)) throw new TypeError('keyboard must be a Uint8Array');
      const runner = the_runner();
      const record = await runner.run(folder_entries(files), keyboard.slice(), () => {},
                                      options.limit ?? folder_limit);
      const out = {};
      for (const [name, file] of [...record.files.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
        out[name] = file.bytes().slice();
      }
      return {
        screen: record.screen.bytes(),
        errors: record.errors.bytes(),
        status: record.stopped ? null : record.status,
        files: out,
        stopped: record.stopped,
        full: record.full,
        crashed: record.crashed,
      };
    },
    stop() { return made ? made.stop() : false; },
    ready() { return the_runner().ready(); },
  };
}

// The page's worker starts as soon as this script has been read, while the rest of the
// page still loads.
const first_worker = start_worker();
