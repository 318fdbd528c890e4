// Reads one entry of the data file: a number, an empty entry, a rejected one, or the end.
#pragma once

#include <cstdint>

#include "textio/byte_source.h"
#include "textio/line_scan.h"

namespace scoredist {

enum class entry_outcome : std::uint8_t {
  value,        // a number or special word was stored in the slot
  empty,        // an empty entry: the slot is left as it is
  rejected,     // not a number: counted as an error, the slot is left as it is
  end_of_data,  // no entry was left
};

// Reads one entry from `src`; on outcome value, `slot` holds the number.
// `after_line_end`: blank lines were passed over just before, which lets a comma that
// opens the next line pass too (skip_rejected_lines can leave the reader so).
entry_outcome read_entry(byte_source& src, float& slot, bool after_line_end = false);

struct rejected_lines {
  std::uint64_t count = 0;       // the entries rejected, one per line
  bool after_line_end = false;   // for the read_entry that follows
};

// At a line start, reads on as read_entry would over blank lines and over lines whose
// entry is rejected whatever the rest of the line holds, many lines at a time, and
// stops at the first line that may give anything else, or at the end of the data.
rejected_lines skip_rejected_lines(byte_source& src, line_scan_form form);

// read_entry without its quick paths for plain numbers, which must give exactly what
// these rules give.
entry_outcome read_entry_by_full_rules(byte_source& src, float& slot, bool after_line_end = false);

// At the start of an entry (not after blank lines passed over): a plain score, up to
// seven digits after any leading zeros with at most ten after the point, is read at
// once with the rest of its entry, as read_entry reads it, and true comes back;
// otherwise nothing is taken and false comes back.
bool read_plain_entry(byte_source& src, float& slot);

}  // namespace scoredist
