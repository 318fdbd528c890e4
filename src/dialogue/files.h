// Opening and closing the data file and the table file.
#pragma once

#include "run/run_state.h"

namespace scoredist {

// Opens the data file for reading; a failure is a fatal stop.
void open_data_file(run_state& st);

// Closes the data file once its scores are read.
void close_data_file(run_state& st);

// Opens or creates the table file without cutting it yet. An existing file that may
// only be read is opened for reading, and the first write to it stops the run. The
// data file itself, under any name, is refused before anything is written.
void open_table_file(run_state& st);

// Writes out the table file's first line and cuts off whatever an earlier file held
// after it, so the file ends up with this run's lines only.
void cut_table_file(run_state& st);

// Flushes and closes the table file; a failure is a fatal stop.
void close_table_file(run_state& st);

}  // namespace scoredist
