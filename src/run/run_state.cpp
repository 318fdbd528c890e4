/*
 * Builds the screen's destination first, then hands the same gate to the table file's, so both
 * share one stop state.
 */
#include "run/run_state.h"

namespace scoredist {

run_outputs make_run_outputs(platform::file_handle screen) {
  run_outputs out;
  out.screen = make_file_destination(screen, !platform::is_regular_file(screen), out.gate);
  return out;
}

void take_table_file(run_outputs& out, platform::file_handle file, bool read_only) {
  out.table = make_file_destination(file, false, out.gate);
  out.table_open = true;
  out.table_read_only = read_only;
}

platform::os_error flush_outputs(run_outputs& out) {
  // A failed screen flush returns here, so the table's pending bytes are not flushed by this call.
  if (const platform::os_error error = destination_flush(out.screen); error != 0) return error;
  return out.table_open ? destination_flush(out.table) : 0;
}

}  // namespace scoredist
