#include "dialogue/keyboard_loop.h"
#include "platform/platform.h"

// The console program: the run on standard input, output and error, its lines read from
// the keyboard. Command-line arguments are ignored: the program asks for everything it needs.
int main() {
  const scoredist::run_io io;
  scoredist::line_reader keyboard = scoredist::make_line_reader(io.keyboard);
  const int status = scoredist::run_from_keyboard(io, keyboard);
  // Started by a double-click, the window closes as the program ends: after a fatal stop
  // it first waits, so that the report can be read.
  if (status == 2 && scoredist::platform::console_window_of_its_own()) {
    scoredist::wait_before_the_window_closes(io, keyboard);
  }
  return status;
}
