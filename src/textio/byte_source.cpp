#include "textio/byte_source.h"

#include <cstdint>
#include <cstring>

#include "textio/portable.h"

namespace scoredist {

byte_source make_memory_source(std::string_view bytes) {
  byte_source src;
  src.pos = src.held = reinterpret_cast<const unsigned char*>(bytes.data());
  src.end = src.pos + bytes.size();
  src.exhausted = true;
  return src;
}

byte_source make_file_source(platform::file_handle file, std::size_t capacity) {
  byte_source src;
  src.file = file;
  src.capacity = capacity < 2 ? 2 : capacity;
  // The kernel copies a file into a buffer that does not start on a 32-byte boundary
  // at a third of its speed, and malloc places large blocks 16 bytes past a page start.
  constexpr std::size_t alignment = 64;
  // Not cleared: every byte is written by a read before it is looked at.
  src.storage = make_unique_for_overwrite<unsigned char[]>(src.capacity + alignment - 1);
  const auto address = reinterpret_cast<std::uintptr_t>(src.storage.get());
  src.buffer = src.storage.get() + (alignment - address % alignment) % alignment;
  src.pos = src.end = src.held = src.buffer;
  return src;
}

bool refill(byte_source& src) {
  if (src.exhausted) return false;
  unsigned char* base = src.buffer;
  const std::size_t kept = static_cast<std::size_t>(src.end - src.pos);
  src.held_begins_line = at_line_start(src);
  if (kept != 0 && src.pos != base) std::memmove(base, src.pos, kept);
  src.pos = src.held = base;
  src.end = base + kept;
  src.lines_end = nullptr;
  const platform::read_result got = platform::read_some(src.file, base + kept, src.capacity - kept);
  if (got.count == 0) {
    src.read_error = got.error;
    src.exhausted = true;
    return false;
  }
  src.end += got.count;
  return true;
}

void skip_line(byte_source& src) {
  for (;;) {
    const auto available = static_cast<std::size_t>(src.end - src.pos);
    if (const void* lf = std::memchr(src.pos, '\n', available)) {
      src.pos = static_cast<const unsigned char*>(lf) + 1;
      return;
    }
    src.pos = src.end;
    if (!refill(src)) return;
  }
}

const unsigned char* held_lines_end(byte_source& src) {
  if (src.lines_end == nullptr) {
    const auto size = static_cast<std::size_t>(src.end - src.pos);
    // A line longer than the buffer is searched whole: the C library's memrchr, where
    // there is one, does that many times faster than a loop.
#if defined(__GLIBC__)
    const void* lf = memrchr(src.pos, '\n', size);
    src.lines_end = (lf != nullptr) ? static_cast<const unsigned char*>(lf) + 1 : src.pos;
#else
    const unsigned char* p = src.pos + size;
    while (p != src.pos && p[-1] != '\n') --p;
    src.lines_end = p;
#endif
  }
  return src.lines_end > src.pos ? src.lines_end : src.pos;
}

}  // namespace scoredist
