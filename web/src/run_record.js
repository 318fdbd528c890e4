// One run's record on the page: what the worker told so far. The worker tells every write
// as it happens, so that the page holds what the run handed over even when the worker is
// ended in the middle of a run (the stop button), as a console keeps what a program wrote
// before Ctrl-C. The files the page handed the run are held here as the page holds them,
// not copied and not sent back.
import {append_bytes, cut_bytes, new_byte_buffer, write_bytes} from './bytes.js';

/** @typedef {import('./bytes.js').byte_buffer} byte_buffer */
/** @typedef {import('./worker/core.js').step} step */
/** @typedef {import('./worker/core.js').rejected_line} rejected_line */
/** @typedef {import('./worker/core.js').run_end_name} run_end_name */
/** @typedef {import('./figures.js').run_figures} run_figures */

/**
 * The lines of the data file the reading rejected: how many, and those shown.
 * @typedef {object} rejected_record
 * @property {string} name the data file's, as the run opened it
 * @property {number} count every line rejected
 * @property {rejected_line[]} lines the first of them, as many as are shown
 */

/**
 * @typedef {object} run_record
 * @property {byte_buffer} screen
 * @property {byte_buffer} errors standard error
 * @property {Map<string, byte_buffer>} files by name from the folder's top
 * @property {Set<string>} written the names of the files the run wrote into
 * @property {step | null} waiting the last step: what the run waits for
 * @property {boolean} full a write failed for lack of room
 * @property {number | null} status the exit status once the run has ended
 * @property {run_end_name} end how the typed run ended, as the core tells it ('running' until it has)
 * @property {string} report a fatal stop's report, as the core tells it
 * @property {boolean} stopped
 * @property {string | null} crashed what ended the program unexpectedly, if anything did
 * @property {rejected_record | null} rejected once the scores are read
 * @property {run_figures | null} figures the print view's, once the table file is complete
 * @property {import('./figures.js').summary_figures | null} summary the figures beside the console, once the scores are read
 * @property {{blocks: string, scores: string} | null} pictures once the blocks are made, as SVG
 * @property {{name: string, why: string}[]} refused the names handed that the folder could not hold, and why
 * @property {import('./students.js').student_figures | null} students each stored score's figures, when the run was asked for them
 */

/**
 * A record whose folder starts with `files` (the bytes are held, not copied).
 * @param {[string, Uint8Array | null][]} [files]
 * @returns {run_record}
 */
export function new_run_record(files = []) {
  const record = {
    screen: new_byte_buffer(),
    errors: new_byte_buffer(),
    files: new Map(),
    written: new Set(),
    waiting: null,
    full: false,
    status: null,
    end: /** @type {run_end_name} */ ('running'),
    report: '',
    stopped: false,
    crashed: null,
    rejected: null,
    figures: null,
    summary: null,
    pictures: null,
    refused: [],
    students: null,
  };
  hold_files(record, files);
  return record;
}

/**
 * Files the page puts into the run's folder, held as they are.
 * @param {run_record} record
 * @param {[string, Uint8Array | null][]} files
 */
export function hold_files(record, files) {
  for (const [name, bytes] of files) {
    if (bytes) record.files.set(name, new_byte_buffer(bytes));
  }
}

/** @param {run_record} record @param {string} name */
function file_of(record, name) {
  let file = record.files.get(name);
  if (!file) {
    file = new_byte_buffer();
    record.files.set(name, file);
  }
  return file;
}

/**
 * Applies one message of the worker to the record; true when the run has ended.
 * @param {run_record} record
 * @param {any} message
 */
export function take_message(record, message) {
  switch (message.type) {
    case 'file':
      record.files.set(message.name, new_byte_buffer(message.bytes));
      break;
    case 'write':
      if (message.target === 'screen') {
        append_bytes(record.screen, message.bytes);
      } else if (message.target === 'errors') {
        append_bytes(record.errors, message.bytes);
      } else {
        write_bytes(file_of(record, message.name), message.offset, message.bytes);
        // A file opened for writing and never written (the data file itself, refused as
        // the table file) is not one the run wrote.
        if (message.bytes.length) record.written.add(message.name);
      }
      break;
    case 'cut':
      cut_bytes(file_of(record, message.name), message.length);
      break;
    case 'full':
      record.full = true;
      break;
    case 'rejected':
      record.rejected = {name: message.name, count: message.count, lines: message.lines};
      break;
    case 'figures':
      record.figures = message.figures;
      break;
    case 'summary':
      record.summary = message.summary;
      break;
    case 'students':
      record.students = message.students;
      break;
    case 'started':
    case 'added':
      record.refused.push(...(message.refused ?? []));
      break;
    case 'pictures':
      record.pictures = {blocks: message.blocks, scores: message.scores};
      break;
    case 'step':
      record.waiting = message;
      if (message.next !== 'nothing') break;
      record.status = message.status;
      record.end = message.end;
      record.report = message.report;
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
