#include "textio/destination.h"

#include <algorithm>
#include <cstring>

#include "textio/portable.h"
#include "textio/stops.h"

namespace scoredist {
destination make_screen(platform::file_handle file) {
  destination screen;
  screen.file = file;
  screen.flush_each_record = !platform::is_regular_file(file);
  screen.label = "標準出力";
  screen.writing_place = "画面に書くところ";
  return screen;
}

destination make_table(platform::file_handle file, std::string_view name, bool read_only) {
  destination table;
  table.file = file;
  table.read_only = read_only;
  table.label = "得点分布ファイル '";
  table.label.append(name);
  table.label.push_back('\'');
  table.writing_place = "得点分布ファイルに書くところ";
  return table;
}

destination make_memory_destination() { return destination{}; }

char* destination_grow(destination& to, std::size_t room) {
  // The first write to a table file that may only be read is its first line.
  if (to.read_only) fatal_stop("得点分布ファイルの1行目を書くところ", to.label, "Cannot write to file opened for READ");
  if (to.capacity - to.used < room) {
    const std::size_t capacity = std::max(to.used + room, 2 * destination_buffer_limit);
    auto grown = make_unique_for_overwrite<char[]>(capacity);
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
  if (error != 0) fatal_stop_os(to.writing_place, to.label, error);
  to.written += handed;
}

}  // namespace scoredist
