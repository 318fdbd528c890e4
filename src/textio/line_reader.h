// Reads the keyboard (standard input) a line at a time, in constant memory.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace scoredist {

struct line_reader {
  platform::file_handle file = platform::no_file;
  char buffer[4096];
  std::size_t pos = 0;
  std::size_t end = 0;
  bool at_end = false;      // the input has ended; it stays ended
  bool skip_lf = false;     // the last line ended in CR: an LF right after it belongs to that line end
  platform::os_error read_error = 0;  // the error of a failed read, 0 if none
};

line_reader make_line_reader(platform::file_handle file);

// Reads one answer line. The line ends at LF, CR or CR LF; the first `keep` bytes
// are put in `line` and the rest is read and dropped. Returns false when the input
// ends before the first byte of the line; a line cut short by the end of input
// is still a line.
bool read_answer(line_reader& in, std::size_t keep, std::string& line);

// Waits for one line: reads and drops bytes up to and including an LF. Returns
// false when the input ends before an LF, even after other bytes.
bool wait_for_lf(line_reader& in);

}  // namespace scoredist
