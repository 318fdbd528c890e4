/*
 * Sets up screen, table and memory destinations and does the slower work behind reserve and
 * commit: enlarging the buffer and passing its bytes to the system. A record is rendered into
 * reserved room and counts only once committed. A refusal or failed write is noted in the shared
 * fault, which later commits check.
 */
#include "textio/destination.h"

#include <algorithm>
#include <cstring>

namespace scoredist {

destination make_screen(platform::file_handle file, std::shared_ptr<output_fault> fault) {
  destination screen;
  screen.file = file;
  screen.flush_each_record = !platform::is_regular_file(file);
  screen.role = output_role::screen;
  screen.fault = std::move(fault);
  return screen;
}

destination make_table(platform::file_handle file, bool read_only, std::shared_ptr<output_fault> fault) {
  destination table;
  table.file = file;
  table.refuses_writes = read_only;
  table.role = output_role::table;
  table.fault = std::move(fault);
  return table;
}

destination make_memory_destination() {
  destination memory;
  memory.fault = std::make_shared<output_fault>();
  return memory;
}

namespace {

void halt(destination& to, platform::os_error error, bool refused) {
  output_fault& fault = *to.fault;
  // The first failure stands, so a later one from another output cannot replace its error or role.
  if (fault.halted) return;
  fault.halted = true;
  fault.refused = refused;
  fault.error = error;
  fault.failed = to.role;
}

}  // namespace

// Room is returned even after a refusal, because the caller renders before commit drops the
// record. Growth invalidates pointers returned earlier.
char* destination_grow(destination& to, std::size_t room) {
  // A table file that may only be read refuses its first record, which is its first line.
  if (to.refuses_writes) halt(to, 0, true);
  if (to.capacity - to.used < room) {
    // The first small request gives 524288 bytes; a file flushes at 262144, so later records up to
    // that size fit without growth, while memory doubles to 1048576.
    const std::size_t capacity = std::max({to.used + room, 2 * destination_buffer_limit, 2 * to.capacity});
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (to.used != 0) std::memcpy(grown.get(), to.buffer.get(), to.used);
    to.buffer = std::move(grown);
    to.capacity = capacity;
  }
  return to.buffer.get() + to.used;
}

platform::os_error destination_flush(destination& to) {
  // A halt is not tested here, so bytes committed before another output failed still go out.
  if (to.used == 0 || to.file == platform::no_file) return 0;
  const platform::os_error error = platform::write_all(to.file, to.buffer.get(), to.used);
  // What could not be written is gone; keep nothing that would be retried.
  const std::size_t handed = to.used;
  to.used = 0;
  if (error != 0) {
    halt(to, error, false);
    return error;
  }
  to.written += handed;
  return 0;
}

}  // namespace scoredist
