#include "textio/destination.h"

#include <algorithm>

#include "textio/stops.h"

namespace scoredist {
namespace {
constexpr std::size_t buffer_limit = 256 * 1024;
}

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

char* destination_reserve(destination& to, std::size_t room) {
  if (to.read_only) fatal_stop("writing the first line of the table file", to.label, "Cannot write to file opened for READ");
  if (to.buffer.size() - to.used < room) to.buffer.resize(std::max(to.used + room, 2 * buffer_limit));
  return to.buffer.data() + to.used;
}

void destination_commit(destination& to, const char* end) {
  to.used = static_cast<std::size_t>(end - to.buffer.data());
  if (to.flush_each_record || to.used >= buffer_limit) destination_flush(to);
}

void destination_flush(destination& to) {
  if (to.used == 0) return;
  const platform::os_error error = platform::write_all(to.file, to.buffer.data(), to.used);
  // What could not be written is gone; keep nothing that would be retried.
  const std::size_t handed = to.used;
  to.used = 0;
  if (error != 0) fatal_stop_os("writing", to.label, error);
  to.written += handed;
}

}  // namespace scoredist
