// Where records go: a file (the screen, the table file) or memory, through a buffer.
// Byte work only: a destination keeps bytes, hands them to the operating system and
// keeps the error of a write that failed. Which outputs may be written at all, and
// which of them stop together, is for the run to decide.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace scoredist {

// Outputs that stop together. The first failed write among them closes the gate, and
// from then on none of them takes another byte, so that each is left as it stood at
// that write: bytes already taken are still handed on, anything after is dropped.
struct output_gate {
  bool closed = false;
};

struct destination {
  platform::file_handle file = platform::no_file;  // no_file: memory, kept whole and never handed on
  std::unique_ptr<char[]> buffer;  // bytes 0 to `used` are not yet handed to the operating system;
  std::size_t capacity = 0;        // the rest is room, never cleared: every byte is written before
  std::size_t used = 0;            // it is handed on
  bool flush_each_record = false;  // a terminal or a pipe: every line shows at once
  std::shared_ptr<output_gate> gate = std::make_shared<output_gate>();
  platform::os_error error = 0;    // the system's error, when a write of this one closed the gate
  std::size_t written = 0;         // bytes handed to the operating system so far
};

// A destination that writes to `file` once it holds destination_buffer_limit bytes, or
// after every record when `each_record`; it stops with the outputs that share `gate`.
destination make_file_destination(platform::file_handle file, bool each_record, std::shared_ptr<output_gate> gate);

// A destination that keeps every byte in memory, behind a gate of its own.
destination make_memory_destination();

// The buffer of a file is written out once it holds this much.
constexpr std::size_t destination_buffer_limit = 256 * 1024;

// Makes room for `room` more bytes.
char* destination_grow(destination& to, std::size_t room);

// Hands every pending byte of a file to the operating system and returns the system's
// error, or 0. A failure closes the gate, and what it could not write is gone. For
// memory there is nothing to hand on.
platform::os_error destination_flush(destination& to);

// Returns where a record of at most `room` bytes is to be rendered.
inline char* destination_reserve(destination& to, std::size_t room) {
  if (to.capacity - to.used < room) return destination_grow(to, room);
  return to.buffer.get() + to.used;
}

// Takes the record rendered up to `end` and hands the bytes on when they are due; once
// the gate is closed, the record is dropped.
inline void destination_commit(destination& to, const char* end) {
  if (to.gate->closed) return;
  to.used = static_cast<std::size_t>(end - to.buffer.get());
  if (to.file != platform::no_file && (to.flush_each_record || to.used >= destination_buffer_limit)) {
    (void)destination_flush(to);  // a failure closes the gate; the run looks at it
  }
}

// Appends `bytes` as they stand, as one record.
void destination_append(destination& to, std::string_view bytes);

// The bytes not yet handed to the operating system; for memory, every byte.
inline std::string_view destination_pending(const destination& to) { return {to.buffer.get(), to.used}; }

}  // namespace scoredist
