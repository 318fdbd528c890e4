// Where records go: the screen (standard output) or the table file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace scoredist {

struct destination {
  platform::file_handle file = platform::no_file;
  std::unique_ptr<char[]> buffer;  // bytes 0 to `used` are not yet handed to the operating system;
  std::size_t capacity = 0;        // the rest is room, never cleared: every byte is written before
  std::size_t used = 0;            // it is handed on
  bool flush_each_record = false;  // a terminal or a pipe: every line shows at once
  bool read_only = false;          // an existing table file that may only be read
  std::string label;               // names the stream in a fatal-stop report
  std::string writing_place;       // what the run was doing when a write fails
  std::size_t written = 0;         // bytes handed to the operating system so far
};

// The screen: flushed after every record unless standard output is a regular file.
destination make_screen(platform::file_handle file);

// A table file opened as `file`; buffered.
destination make_table(platform::file_handle file, std::string_view name, bool read_only);

// A destination that keeps everything in its buffer and is never flushed, for tests.
destination make_memory_destination();

// The buffer is written out once it holds this much.
constexpr std::size_t destination_buffer_limit = 256 * 1024;

// Makes room for `room` more bytes, or stops the run for a read-only table file.
char* destination_grow(destination& to, std::size_t room);

// Hands every pending byte to the operating system; a failure is a fatal stop.
void destination_flush(destination& to);

// Returns where a record of at most `room` bytes is to be rendered; a read-only table
// file stops the run here.
inline char* destination_reserve(destination& to, std::size_t room) {
  if (to.capacity - to.used < room || to.read_only) return destination_grow(to, room);
  return to.buffer.get() + to.used;
}

// Takes the record rendered up to `end` and hands the bytes on when they are due.
inline void destination_commit(destination& to, const char* end) {
  to.used = static_cast<std::size_t>(end - to.buffer.get());
  if (to.flush_each_record || to.used >= destination_buffer_limit) destination_flush(to);
}

// The bytes not yet handed to the operating system.
inline std::string_view destination_pending(const destination& to) { return {to.buffer.get(), to.used}; }

}  // namespace scoredist
