// The data file as a stream of bytes with one byte of look-ahead, read in constant
// memory. A CR directly followed by LF reaches the reader as the LF alone, so that a
// file saved with CR LF line ends reads exactly like the same file with LF.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace scoredist {

struct byte_source {
  platform::file_handle file = platform::no_file;  // no_file: the bytes are all in memory
  std::unique_ptr<unsigned char[]> storage;
  unsigned char* buffer = nullptr;         // the start of storage on a 64-byte boundary
  std::size_t capacity = 0;
  const unsigned char* held = nullptr;     // the first byte held; the bytes before it are gone
  const unsigned char* pos = nullptr;
  const unsigned char* end = nullptr;
  const unsigned char* lines_end = nullptr;  // see held_lines_end; null until looked for
  bool held_begins_line = true;            // the byte at `held` begins a line
  bool exhausted = false;                  // no more bytes to read from the file
  platform::os_error read_error = 0;       // the error of a failed read, 0 if none
};

// A source over bytes held in memory; they must outlive the source.
byte_source make_memory_source(std::string_view bytes);

// A source that reads `file` through a buffer of `capacity` bytes.
byte_source make_file_source(platform::file_handle file, std::size_t capacity = 1 << 20);

// Reads more bytes, keeping the unread ones; returns false when none came.
bool refill(byte_source& src);

constexpr int no_byte = -1;

// Returns the next byte without taking it, or no_byte.
inline int peek(byte_source& src) {
  if (src.pos == src.end && !refill(src)) return no_byte;
  if (*src.pos == '\r') {
    if (src.pos + 1 == src.end) refill(src);
    if (src.pos + 1 != src.end && src.pos[1] == '\n') ++src.pos;  // the CR of a CR LF pair
  }
  return *src.pos;
}

// Takes the byte that peek returned; peek must have returned a byte.
inline void take(byte_source& src) { ++src.pos; }

// Takes bytes up to and including the next LF, or to the end of the data.
void skip_line(byte_source& src);

// Whether the next byte begins a line: it is the first byte of the data, or the byte
// before it is an LF.
inline bool at_line_start(const byte_source& src) {
  return src.pos == src.held ? src.held_begins_line : src.pos[-1] == '\n';
}

// The end of the last whole line held, just after its LF; `pos` itself when no LF is
// held at or after `pos`. Looked for once per filling of the buffer.
const unsigned char* held_lines_end(byte_source& src);

}  // namespace scoredist
