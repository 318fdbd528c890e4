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
    case 'line':
      tell_step(m, with_bytes(m, [message.bytes], (l, ls) => m._scoredist_web_give_line(l, ls)));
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
