// What the reader makes of each line of a data file, for a front end that shows more
// than the counts: the lines it rejects, and the judgement of one cell as an entry.
// Both go through the reader's own entry rules, so that they agree with the counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "textio/entry_reader.h"

namespace scoredist {

// One rejected entry: the line it stands on (counted from 1; a line ends at LF, so that
// CR LF is one line end and a lone CR is none), and that line's bytes without its end.
struct rejected_entry {
  std::int64_t line_number = 0;
  std::size_t line_start = 0;   // offsets into the data
  std::size_t line_length = 0;
};

// Every entry of `data` that the reading rejects, in order: as many as the error count
// of a run on that data file, as far as the reading goes (it stops at the 10000th score).
std::vector<rejected_entry> list_rejected_entries(std::string_view data);

struct entry_judgement {
  entry_outcome outcome = entry_outcome::end_of_data;  // end_of_data: a blank line
  float value = 0.0f;  // with outcome value
};

// What the reader makes of `line` as the first line of a data file: a score, an empty
// entry (a score of 0), a rejected entry, or nothing (a blank line).
entry_judgement judge_entry(std::string_view line);

}  // namespace scoredist
