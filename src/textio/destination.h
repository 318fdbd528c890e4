// Where records go: the screen (standard output) or the table file.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace scoredist {

struct destination {
  platform::file_handle file = platform::no_file;
  std::string buffer;              // bytes 0 to `used` are not yet handed to the operating system;
  std::size_t used = 0;            // the rest is room, kept so no record pays for clearing it
  bool flush_each_record = false;  // a terminal or a pipe: every line shows at once
  bool read_only = false;          // an existing table file that may only be read
  std::string label;               // names the stream in a fatal-stop report
  std::size_t written = 0;         // bytes handed to the operating system so far
};

// The screen: flushed after every record unless standard output is a regular file.
destination make_screen(platform::file_handle file);

// A table file opened as `file`; buffered.
destination make_table(platform::file_handle file, std::string_view name, bool read_only);

// A destination that keeps everything in its buffer and is never flushed, for tests.
destination make_memory_destination();

// Returns where a record of at most `room` bytes is to be rendered; a read-only table
// file stops the run here.
char* destination_reserve(destination& to, std::size_t room);

// Takes the record rendered up to `end` and hands the bytes on when they are due.
void destination_commit(destination& to, const char* end);

// The bytes not yet handed to the operating system.
inline std::string_view destination_pending(const destination& to) { return {to.buffer.data(), to.used}; }

// Hands every pending byte to the operating system; a failure is a fatal stop.
void destination_flush(destination& to);

}  // namespace scoredist
