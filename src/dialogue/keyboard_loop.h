// A run driven by a stream of keyboard bytes, split into lines as a console types them:
// the console program's loop, and the page's call that is given the keyboard whole.
#pragma once

#include "dialogue/session.h"
#include "textio/line_reader.h"

namespace scoredist {

// A whole run on the given streams, its lines read from `keyboard`; returns the exit
// status.
int run_from_keyboard(const run_io& io, line_reader& keyboard);

// The same, reading io.keyboard.
int run_from_keyboard(const run_io& io);

// Says on the screen that Return closes the window, and waits for one line: after a
// fatal stop in a console window that closes as the program ends, so that the report
// can be read first.
void wait_before_the_window_closes(const run_io& io, line_reader& keyboard);

}  // namespace scoredist
