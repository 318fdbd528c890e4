// The score reading phase: every score of the data file into xp, counted.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "textio/byte_source.h"
#include "textio/line_scan.h"

namespace scoredist {

// The slots for scores; a data file that fills them all is refused, so that 9999 is the
// most scores a run takes.
constexpr std::int32_t score_capacity = 10000;

// The counts record of a run, and how the reading ended.
struct score_tally {
  std::int32_t score_count = 0;
  std::int32_t error_count = 0;  // stops growing at the largest 32-bit count
  bool full = false;             // every slot holds a score: the capacity stop is due
  platform::os_error read_error = 0;  // a read of the data file failed; what came before was read
};

// The reading loop: entries from `src` into slots[1], slots[2], ... (slot 0 is not
// used); a rejected entry leaves its slot to the next one. Ends at the end of the data
// or, before reading on, once the last slot is taken.
score_tally read_score_entries(byte_source& src, std::span<float> slots, line_scan_form form);

// Reads every score of the open data file into xp[1], xp[2], ... with the line scan
// this processor runs best. The caller closes the file.
score_tally read_scores(platform::file_handle data_file, std::span<float> xp);

}  // namespace scoredist
