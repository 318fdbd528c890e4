// The whole run, from the banner to the final wait.
#pragma once

#include "platform/platform.h"

namespace scoredist {

// The streams a run talks to.
struct run_io {
  platform::file_handle keyboard = platform::standard_input();
  platform::file_handle screen = platform::standard_output();
  platform::file_handle errors = platform::standard_error();
};

// Runs the dialogue on the given streams and returns the exit status: 0 at the normal
// end and after a planned stop, 2 after a fatal stop.
int run_dialogue(const run_io& io);

// The same on standard input, output and error.
int run_dialogue();

}  // namespace scoredist
