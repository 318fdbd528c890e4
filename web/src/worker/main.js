// The worker that runs the program, so that a long run never holds up the page. Its
// script is the program's (scoredist_web.js, which defines create_scoredist) followed by
// this module's bundle, joined when the page is built. It only passes messages: the page's
// to the program through core.js, and everything the program tells, as it happens, to the
// page, so that when the page ends the worker in the middle of a run the page keeps what
// was written. Every message carries names, never the core's numbers.
import {awaited, cell_reading, journal_target, question_failure, run_end} from 'scoredist:run_values';
import {print_figures, rejected_shown, student_figures, summary_figures} from '../figures.js';
import {start_program} from './core.js';

/** @typedef {import('./core.js').program} program */
/** @typedef {import('./core.js').step} step */

const worker = /** @type {DedicatedWorkerGlobalScope} */ (/** @type {unknown} */ (self));

/** @param {object} message @param {Transferable[]} [transfer] */
const post = (message, transfer = []) => worker.postMessage(message, transfer);

const program = start_program({awaited, run_end, cell_reading, question_failure, journal_target}, post);

/**
 * Lays out the run's folder and its keyboard; the names that could not be laid out.
 * @param {program} core
 * @param {{files: [string, Uint8Array | null][], limit: number}} message
 * @param {Uint8Array} keyboard
 */
function lay_out(core, message, keyboard) {
  core.reset(message.limit);
  const refused = core.add_files(message.files);
  core.set_keyboard(keyboard);
  return refused;
}

/** @type {step['next'] | null} what the typed run waits for */
let waiting = null;
// Whether the typed run's students are told once its scores are read (the page lists
// them beside their names).
let tell_students = false;

/**
 * A step of a typed run; the last one of a fatal stop with the report of it.
 * @param {program} core
 * @param {step} step
 */
function tell_step(core, step) {
  waiting = step.next;
  const report = step.end === 'fatal_stop' ? core.records()?.report ?? '' : '';
  post({type: 'step', ...step, report});
}

/**
 * What the page shows beside the screen, once the run has got far enough for it: before
 * the range is asked, the rejected lines (their count, and those shown); before the last
 * Return, the print view's figures, rendered by the core, and the pictures.
 * @param {program} core
 * @param {step} step
 */
function tell_results(core, step) {
  if (step.next === 'score_range') {
    const rejected = core.rejected(rejected_shown);
    const records = core.records();
    if (rejected && records) post({type: 'rejected', name: records.data_file_name, ...rejected});
    if (records?.scores_read) post({type: 'summary', summary: summary_figures(records, core)});
    const students = tell_students && records?.scores_read ? student_figures(records, core) : null;
    if (students) post({type: 'students', students});
  }
  if (step.next === 'final_return') {
    const records = core.records();
    if (!records?.blocks_made) return;
    post({type: 'figures', figures: print_figures(records, core)});
    const pictures = core.pictures();
    if (pictures) post({type: 'pictures', ...pictures});
  }
}

/**
 * @param {program} core
 * @param {any} message
 */
function take(core, message) {
  switch (message.type) {
    case 'run': {
      // The whole run on a keyboard known up front, read as the console reads it; the
      // folder is told first, so that a script's result lists every file of it as the
      // run leaves it.
      const refused = lay_out(core, message, message.keyboard);
      core.tell_files();
      post({type: 'started', refused});
      post({type: 'done', status: core.run()});
      break;
    }
    case 'start': {
      // A typed run: the page holds the files it handed, and is not sent them back.
      const refused = lay_out(core, message, new Uint8Array(0));
      tell_students = message.students === true;
      post({type: 'started', refused});
      tell_step(core, core.start());
      break;
    }
    case 'line': {
      // How the run takes an answer to a question, before it takes it: the page says so
      // when the default stays for what was typed.
      if (waiting === 'score_range' || waiting === 'block_count') {
        post({type: 'answer_read', question: waiting, ...core.read_answer(waiting, message.bytes)});
      }
      const step = core.give_line(message.bytes);
      // What the page shows beside the screen arrives before the question it goes with.
      tell_results(core, step);
      tell_step(core, step);
      break;
    }
    case 'judge':
      post({type: 'judged', id: message.id, ...core.judge(message.cells)});
      break;
    case 'change':
      // Each change between two runs' figures, [from, to, width, decimals], rendered.
      post({type: 'judged', id: message.id,
            texts: message.changes.map((/** @type {number[]} */ c) => core.render_change(c[0], c[1], c[2], c[3]))});
      break;
    case 'add':
      if (message.students !== undefined) tell_students = message.students === true;
      post({type: 'added', refused: core.add_files(message.files)});
      break;
    case 'end_of_input':
      tell_step(core, core.give_end_of_input());
      break;
  }
}

/** @param {MessageEvent} event */
worker.onmessage = async (event) => {
  const core = await program;
  try {
    take(core, event.data);
  } catch (error) {
    // The program itself ended unexpectedly (out of memory, say), or gave a value the
    // page does not know: the page is told, and this worker takes no further run.
    post({type: 'crashed', message: String(/** @type {any} */ (error)?.message ?? error)});
    worker.onmessage = null;
  }
};

program.then(() => post({type: 'ready'}));
