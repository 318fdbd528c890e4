// Where records go: the screen (standard output) or the table file.
#pragma once

#include <string>

namespace scoredist {

struct destination {
  int fd = -1;
  std::string pending;             // bytes not yet handed to the operating system
  bool flush_each_record = false;  // a terminal or a pipe: every line shows at once
  bool read_only = false;          // an existing table file that may only be read
  std::string label;               // names the stream in a fatal-stop report
  std::size_t written = 0;         // bytes handed to the operating system so far
};

// The screen: flushed after every record unless standard output is a regular file.
destination make_screen(int fd);

// A table file opened on `fd`; buffered.
destination make_table(int fd, std::string_view name, bool read_only);

// Returns the buffer a record is rendered into; a read-only table file stops the run here.
std::string& destination_buffer(destination& to);

// Called after a record has been rendered into the buffer: hands the bytes on when due.
void destination_record_done(destination& to);

// Hands every pending byte to the operating system; a failure is a fatal stop.
void destination_flush(destination& to);

}  // namespace scoredist
