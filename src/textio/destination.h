// Where records go: the screen (standard output), the table file, or memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace scoredist {

enum class output_role : std::uint8_t { screen, table, memory };

// The first failed write among the outputs of one run. From then on no output of the
// run takes another byte, so that a stop leaves each output as it stood at that write:
// bytes already taken are still handed on, anything after is dropped.
struct output_fault {
  bool halted = false;
  bool refused = false;            // a table file open for reading only was written to
  platform::os_error error = 0;    // the system's error of the failed write, when not refused
  output_role failed = output_role::memory;
};

struct destination {
  platform::file_handle file = platform::no_file;  // no_file: memory, kept whole and never handed on
  std::unique_ptr<char[]> buffer;  // bytes 0 to `used` are not yet handed to the operating system;
  std::size_t capacity = 0;        // the rest is room, never cleared: every byte is written before
  std::size_t used = 0;            // it is handed on
  bool flush_each_record = false;  // a terminal or a pipe: every line shows at once
  bool refuses_writes = false;     // an existing table file that may only be read
  output_role role = output_role::memory;
  std::shared_ptr<output_fault> fault;  // shared by the outputs of one run
  std::size_t written = 0;         // bytes handed to the operating system so far
};

// The screen: flushed after every record unless standard output is a regular file.
destination make_screen(platform::file_handle file, std::shared_ptr<output_fault> fault);

// A table file opened as `file`; buffered. With `read_only`, the first record written
// to it halts the run's outputs.
destination make_table(platform::file_handle file, bool read_only, std::shared_ptr<output_fault> fault);

// A destination that keeps every byte in memory, with a fault of its own.
destination make_memory_destination();

// The buffer of a file is written out once it holds this much.
constexpr std::size_t destination_buffer_limit = 256 * 1024;

// Makes room for `room` more bytes.
char* destination_grow(destination& to, std::size_t room);

// Hands every pending byte of a file to the operating system and returns the system's
// error, or 0. A failure halts the outputs, and what it could not write is gone. For
// memory there is nothing to hand on.
platform::os_error destination_flush(destination& to);

// Whether the outputs that `to` shares its fault with have halted.
inline bool halted(const destination& to) { return to.fault->halted; }

// Returns where a record of at most `room` bytes is to be rendered.
inline char* destination_reserve(destination& to, std::size_t room) {
  if (to.capacity - to.used < room) return destination_grow(to, room);
  return to.buffer.get() + to.used;
}

// Takes the record rendered up to `end` and hands the bytes on when they are due; once
// the outputs have halted, the record is dropped.
inline void destination_commit(destination& to, const char* end) {
  if (to.fault->halted) return;
  to.used = static_cast<std::size_t>(end - to.buffer.get());
  if (to.file != platform::no_file && (to.flush_each_record || to.used >= destination_buffer_limit)) {
    (void)destination_flush(to);  // a failure halts the outputs; the run looks at the fault
  }
}

// The bytes not yet handed to the operating system; for memory, every byte.
inline std::string_view destination_pending(const destination& to) { return {to.buffer.get(), to.used}; }

}  // namespace scoredist
