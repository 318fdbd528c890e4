// The score reading phase: every score of the data file into xp, and the count lines.
#pragma once

#include <cstdint>
#include <span>

#include "run/run_state.h"
#include "textio/byte_source.h"
#include "textio/line_scan.h"

namespace scoredist {

struct score_tally {
  std::int32_t score_count = 0;
  std::int32_t error_count = 0;  // stops growing at the largest 32-bit count
  bool full = false;             // every slot holds a score: the capacity stop is due
};

// The reading loop: entries from `src` into slots[1], slots[2], ... (slot 0 is not
// used); a rejected entry leaves its slot to the next one. Ends at the end of the data
// or, before reading on, once the last slot is taken.
score_tally read_score_entries(byte_source& src, std::span<float> slots, line_scan_form form);

// Fills xp from the open data file and counts the rejected entries. At the 10000th
// stored score it makes the capacity stop instead. The caller closes the file.
void read_scores(run_state& st);

// Writes the examinee count and, when there were any, the error/absent count to the
// screen and the table file.
void write_counts(run_state& st);

}  // namespace scoredist
