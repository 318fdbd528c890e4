// A run driven by a stream of keyboard bytes, split into lines as a console types them:
// the console program's loop, and the page's call that is given the keyboard whole.
// Part of the run's face, beside session.h.
#pragma once

#include "dialogue/session.h"

namespace scoredist {

// A whole run on the given streams, its lines read from io.keyboard; returns the exit
// status.
int run_from_keyboard(const run_io& io);

// The console program: a whole run as run_from_keyboard makes it. After a fatal stop
// in a console window of the program's own, which closes as the program ends, it says
// that Return closes the window and waits for one line, so that the report can be read
// first.
int run_console(const run_io& io);

}  // namespace scoredist
