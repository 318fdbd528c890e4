#include "textio/destination.h"

#include <algorithm>
#include <cstring>

#include "textio/stops.h"

namespace scoredist {
destination make_screen(platform::file_handle file) {
  destination screen;
  screen.file = file;
  screen.flush_each_record = !platform::is_regular_file(file);
  screen.label = "standard output";
  return screen;
}

destination make_table(platform::file_handle file, std::string_view name, bool read_only) {
  destination table;
  table.file = file;
  table.read_only = read_only;
  table.label = "table file '";
  table.label.append(name);
  table.label.push_back('\'');
  return table;
}

destination make_memory_destination() { return destination{}; }

char* destination_grow(destination& to, std::size_t room) {
  if (to.read_only) fatal_stop("writing the first line of the table file", to.label, "Cannot write to file opened for READ");
  if (to.capacity - to.used < room) {
    const std::size_t capacity = std::max(to.used + room, 2 * destination_buffer_limit);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (to.used != 0) std::memcpy(grown.get(), to.buffer.get(), to.used);
    to.buffer = std::move(grown);
    to.capacity = capacity;
  }
  return to.buffer.get() + to.used;
}

void destination_flush(destination& to) {
  if (to.used == 0) return;
  const platform::os_error error = platform::write_all(to.file, to.buffer.get(), to.used);
  // What could not be written is gone; keep nothing that would be retried.
  const std::size_t handed = to.used;
  to.used = 0;
  if (error != 0) fatal_stop_os("writing", to.label, error);
  to.written += handed;
}

}  // namespace scoredist
