/*
 * Buffers records and hands them on in bulk: a caller reserves room, renders at the returned
 * pointer and commits the end, which may trigger a flush. Growing moves the buffer, so a reserved
 * pointer holds only until the next reservation.
 */
#include "textio/destination.h"

#include <algorithm>
#include <cstring>

namespace scoredist {

destination make_file_destination(platform::file_handle file, bool each_record, std::shared_ptr<output_gate> gate) {
  destination to;
  to.file = file;
  to.flush_each_record = each_record;
  to.gate = std::move(gate);
  return to;
}

destination make_memory_destination() { return {}; }

char* destination_grow(destination& to, std::size_t room) {
  if (to.capacity - to.used < room) {
    // The first growth for a 100-byte record gives 524288 bytes, so a file buffer just under its
    // flush limit still has room for another 256 KiB; doubling keeps repeated copying cheap for
    // memory.
    const std::size_t capacity = std::max({to.used + room, 2 * destination_buffer_limit, 2 * to.capacity});
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (to.used != 0) std::memcpy(grown.get(), to.buffer.get(), to.used);
    to.buffer = std::move(grown);
    to.capacity = capacity;
  }
  return to.buffer.get() + to.used;
}

platform::os_error destination_flush(destination& to) {
  if (to.used == 0 || to.file == platform::no_file) return 0;
  const platform::os_error error = platform::write_all(to.file, to.buffer.get(), to.used);
  // What could not be written is gone; keep nothing that would be retried.
  const std::size_t handed = to.used;
  to.used = 0;
  if (error != 0) {
    if (!to.gate->closed) to.error = error;
    to.gate->closed = true;
    return error;
  }
  // A failed write returns earlier, so this counts only buffers written whole.
  to.written += handed;
  return 0;
}

// The bytes must not lie in this destination's own buffer, which growing frees before the copy.
void destination_append(destination& to, std::string_view bytes) {
  char* at = destination_reserve(to, bytes.size());
  std::memcpy(at, bytes.data(), bytes.size());
  destination_commit(to, at + bytes.size());
}

}  // namespace scoredist
