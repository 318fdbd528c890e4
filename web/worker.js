// The worker that runs the program, so that a long run never holds up the page. It is
// joined to the program's script (scoredist_web.js, which defines create_scoredist) when
// the page is built. Everything the run changes is posted to the page as it happens:
// when the page ends the worker in the middle of a run, the page keeps what was written.
'use strict';

const journal = {
  // target 1: the screen, 2: standard error, 3: the file `name`
  write(target, name, offset, bytes) {
    self.postMessage({type: 'write', target, name, offset, bytes}, [bytes.buffer]);
  },
  cut(name, length) {
    self.postMessage({type: 'cut', name, length});
  },
  full() {
    self.postMessage({type: 'full'});
  },
  file(name, bytes) {
    self.postMessage({type: 'file', name, bytes}, [bytes.buffer]);
  },
};

const program = create_scoredist({journal});

// Copies bytes into the program's memory; the caller frees the address.
function copy_in(m, bytes) {
  const at = m._malloc(Math.max(bytes.length, 1));
  m.HEAPU8.set(bytes, at);
  return at;
}

function with_bytes(m, list, use) {
  const addresses = list.map((bytes) => copy_in(m, bytes));
  try {
    return use(...addresses.flatMap((at, i) => [at, list[i].length]));
  } finally {
    addresses.forEach((at) => m._free(at));
  }
}

const encoder = new TextEncoder();

function lay_out(m, files, keyboard, limit) {
  m._scoredist_web_reset(limit);
  const refused = add_files(m, files);
  with_bytes(m, [keyboard], (k, ks) => m._scoredist_web_set_keyboard(k, ks));
  m._scoredist_web_tell_files();
  return refused;
}

// Puts files (null: a folder) into the run's folder; the names that could not be laid out.
function add_files(m, files) {
  const refused = [];
  for (const [name, bytes] of files) {
    const name_bytes = encoder.encode(name);
    const error = bytes === null
      ? with_bytes(m, [name_bytes], (n, ns) => m._scoredist_web_add_folder(n, ns))
      : with_bytes(m, [name_bytes, bytes], (n, ns, b, bs) => m._scoredist_web_add_file(n, ns, b, bs));
    if (error !== 0) refused.push(name);
  }
  return refused;
}

// After each step: what the run waits for now (the numbers of scoredist::awaited).
const nothing = 6;

function tell_step(m, next) {
  self.postMessage({type: 'step', next, line_is_answer: m._scoredist_web_line_is_answer() === 1,
                    keep: m._scoredist_web_keep(), status: next === nothing ? m._scoredist_web_exit_status() : null});
}

self.onmessage = async (event) => {
  const message = event.data;
  const m = await program;
  try {
    take(m, message);
  } catch (error) {
    // The program itself ended unexpectedly (out of memory, say): the page is told, and
    // this worker takes no further run.
    self.postMessage({type: 'crashed', message: String(error && error.message || error)});
    self.onmessage = null;
  }
};

const decoder = new TextDecoder();
// A rejected line's text is shown up to this many bytes.
const longest_shown_line = 400;
const awaited_score_range = 3;
const awaited_final_return = 5;

// Once the scores are read: every line of the data file the reading rejected.
function tell_rejected(m) {
  const count = m._scoredist_web_list_rejected();
  if (count < 0) return;
  const first = m._scoredist_web_rejected_table() >> 2;
  const table = m.HEAPU32.subarray(first, first + 3 * count);
  const data = m._scoredist_web_rejected_data();
  const lines = [];
  for (let i = 0; i < count; ++i) {
    const [line, start, length] = table.subarray(3 * i, 3 * i + 3);
    lines.push({line, length, bytes: m.HEAPU8.slice(data + start, data + start + Math.min(length, longest_shown_line))});
  }
  const name_at = m._scoredist_web_data_file_name();
  const name = decoder.decode(m.HEAPU8.subarray(name_at, name_at + m._scoredist_web_data_file_name_size()));
  self.postMessage({type: 'rejected', name, lines});
}

// Once the blocks are made: the block table and the whole-number chart as SVG.
function tell_pictures(m) {
  const picture = (which) => {
    const size = m._scoredist_web_picture(which);
    if (size < 0) return null;
    const at = m._scoredist_web_picture_text();
    return decoder.decode(m.HEAPU8.subarray(at, at + size));
  };
  const blocks = picture(0);
  if (blocks !== null) self.postMessage({type: 'pictures', blocks, scores: picture(1)});
}

// What the reader makes of each cell as a data file's first line: the numbers of
// scoredist::entry_outcome, and the value where it is one.
function judge(m, cells) {
  const outcomes = new Int8Array(cells.length);
  const values = new Float32Array(cells.length);
  cells.forEach((cell, i) => {
    outcomes[i] = with_bytes(m, [cell], (c, cs) => m._scoredist_web_judge(c, cs));
    values[i] = m._scoredist_web_judged_value();
  });
  return {outcomes, values};
}

function take(m, message) {
  switch (message.type) {
    case 'run': {
      // The whole run on a keyboard known up front, read as the console reads it.
      const refused = lay_out(m, message.files, message.keyboard, message.limit);
      self.postMessage({type: 'started', refused});
      const status = m._scoredist_web_run();
      self.postMessage({type: 'done', status});
      break;
    }
    case 'start': {
      const refused = lay_out(m, message.files, new Uint8Array(0), message.limit);
      self.postMessage({type: 'started', refused});
      tell_step(m, m._scoredist_web_start());
      break;
    }
    case 'line': {
      const next = with_bytes(m, [message.bytes], (l, ls) => m._scoredist_web_give_line(l, ls));
      // What the page shows beside the screen arrives before the question it goes with.
      if (next === awaited_score_range) tell_rejected(m);
      if (next === awaited_final_return) tell_pictures(m);
      tell_step(m, next);
      break;
    }
    case 'judge':
      self.postMessage({type: 'judged', id: message.id, ...judge(m, message.cells)});
      break;
    case 'add':
      add_files(m, message.files);
      m._scoredist_web_tell_files();
      break;
    case 'end_of_input':
      tell_step(m, m._scoredist_web_give_end_of_input());
      break;
  }
}

program.then(() => self.postMessage({type: 'ready'}));
