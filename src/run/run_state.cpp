/*
 * Flushes the screen first; an error there returns before the table is tried.
 */
#include "run/run_state.h"

namespace scoredist {

platform::os_error flush_outputs(run_outputs& out) {
  if (const platform::os_error error = destination_flush(out.screen); error != 0) return error;
  return out.table_open ? destination_flush(out.table) : 0;
}

}  // namespace scoredist
