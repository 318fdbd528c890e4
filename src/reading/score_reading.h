// The score reading phase: every score of the data file into xp, and the count lines.
#pragma once

#include "run/run_state.h"

namespace scoredist {

// Fills xp from the open data file and counts the rejected entries. At the 10000th
// stored score it makes the capacity stop instead. The caller closes the file.
void read_scores(run_state& st);

// Writes the examinee count and, when there were any, the error/absent count to the
// screen and the table file.
void write_counts(run_state& st);

}  // namespace scoredist
