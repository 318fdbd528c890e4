// Reads the scores of the data file into xp and reports how many there were.
#pragma once

#include <cstdint>

#include "dialogue/run_state.h"
#include "textio/byte_source.h"

namespace scoredist {

enum class entry_outcome : std::uint8_t {
  value,        // a number or special word was stored in the slot
  empty,        // an empty entry: the slot is left as it is
  rejected,     // not a number: counted as an error, the slot is left as it is
  end_of_data,  // no entry was left
};

// Reads one entry from `src`; on outcome value, `slot` holds the number.
entry_outcome read_entry(byte_source& src, float& slot);

// Fills xp from the open data file, counts the rejected entries and closes the
// file. At the 10000th stored score it makes the capacity stop instead.
void read_scores(run_state& st);

// Writes the examinee count and, when there were any, the error/absent count to the
// screen and the table file.
void write_counts(run_state& st);

}  // namespace scoredist
