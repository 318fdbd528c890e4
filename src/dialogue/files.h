// Opening and closing the data file and the table file. Each returns the fatal stop it
// met, if any.
#pragma once

#include <optional>

#include "dialogue/stops.h"
#include "run/run_state.h"

namespace scoredist {

// Opens the data file for reading.
std::optional<run_stop> open_data_file(run_state& st);

// Closes the data file once its scores are read.
void close_data_file(run_state& st);

// Opens or creates the table file without cutting it yet. An existing file that may
// only be read is opened for reading and marked so, for the run to stop before its
// first line. The data file itself, under any name, is refused before anything is
// written.
std::optional<run_stop> open_table_file(run_state& st);

// Writes out the table file's first line and cuts off whatever an earlier file held
// after it, so the file ends up with this run's lines only.
std::optional<run_stop> cut_table_file(run_state& st);

// Flushes and closes the table file. A failed flush leaves it open, for the end of the
// stopped run to close.
std::optional<run_stop> close_table_file(run_state& st);

}  // namespace scoredist
