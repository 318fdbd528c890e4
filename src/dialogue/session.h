// The run as a machine driven by typed lines. One call starts it and returns what it
// waits for; one call hands it a typed line and returns the next wait, or the end with
// its exit status; the end of keyboard input is a call of its own. A console reads
// standard input line by line into it (keyboard_loop.h), a page hands it the lines
// typed into its input box, a test hands them from a table: all get the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dialogue/run_values.h"
#include "platform/platform.h"
#include "run/run_state.h"

namespace scoredist {

// The streams a run talks to.
struct run_io {
  platform::file_handle keyboard = platform::standard_input();
  platform::file_handle screen = platform::standard_output();
  platform::file_handle errors = platform::standard_error();
};

struct step_result {
  awaited next = awaited::nothing;
  // An answer's line ends at LF, at CR or at CR LF; a line that is waited for and dropped
  // ends only at LF.
  bool line_is_answer = false;
  // The bytes of an answer that count; a reader may drop the rest of a longer line.
  std::size_t keep = 0;
  run_end end = run_end::running;
  int exit_status = 0;  // once the run has ended: 0, or 2 after a fatal stop
  std::string report;   // after a fatal stop: what was written to standard error
};

// One run: its state, its streams and where the dialogue stands.
struct run_session {
  run_io io;
  std::unique_ptr<run_state> st;
  awaited waiting = awaited::nothing;
  bool started = false;
  step_result ended;  // the result once the run has ended
};

// A run on these streams, not yet started.
std::unique_ptr<run_session> make_session(const run_io& io);

// Starts the run: the banner and the data file prompt on the screen.
step_result start_run(run_session& s);

// Hands the run one typed line, without its line end; an answer is cut to its first
// `keep` bytes and filled up as the run needs, a waited-for line is dropped. Every byte
// the step writes is handed to the operating system before it returns.
step_result give_line(run_session& s, std::string_view line);

// Tells the run that the keyboard input has ended, or that reading it failed with
// `read_error`: a fatal stop, whatever the run was waiting for.
step_result give_end_of_input(run_session& s, platform::os_error read_error = 0);

}  // namespace scoredist
