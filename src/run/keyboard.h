// Keyboard reads of the run. Before each one, every pending screen and table-file
// byte is written out, so a user who interrupts the program at a prompt keeps all
// lines written so far.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "textio/field_list.h"

namespace scoredist {

// Reads one answer line, keeping its first `keep` bytes. The end of input before the
// first byte of the line is a fatal stop; `place` names the question in the report.
void read_keyboard_answer(run_state& st, std::size_t keep, std::string& line, std::string_view place);

// Reads one keyboard line and gives its first 80 bytes, filled up with spaces: the
// answer line that alan splits.
std::string read_answer_line(run_state& st, std::string_view place);

// Waits for the user to press Return. The end of input before an LF is a fatal stop,
// whose report says `note` after the place.
void wait_for_line(run_state& st, std::string_view place, std::string_view note = {});

// Writes out every pending byte of the screen and, when open, the table file.
void flush_outputs(run_state& st);

// Shows a prompt record. The table file is written out first, so that once the user
// sees the question every table-file line so far is in the file.
void show_prompt(run_state& st, const field_list& question);

}  // namespace scoredist
