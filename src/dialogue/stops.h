// The ways a run ends early: the planned stops (exit status 0) and the fatal stops
// (exit status 2, with a two-line report for standard error), worded here for the
// teacher at the keyboard. A step that meets one ends the run with it.
#pragma once

#include <string>
#include <string_view>

#include "dialogue/run_values.h"
#include "platform/platform.h"
#include "run/run_state.h"

namespace scoredist {

struct run_stop {
  run_end how = run_end::fatal_stop;
  int exit_status = 0;
  std::string report;  // empty for a planned stop
};

// A fatal stop with its two-line report: where the run stopped and the file or stream
// concerned, then the reason. `place` is what the run was doing ("データファイルを開く
// ところ"), `target` the file or stream ("データファイル 'scores.csv'"), `note` an
// optional sentence after them.
run_stop fatal_stop(std::string_view place, std::string_view target, std::string_view reason,
                    std::string_view note = {});

// The same, with the operating system's text for `error` as the reason.
run_stop fatal_stop_os(std::string_view place, std::string_view target, platform::os_error error);

// An end with exit status 0: the normal end, or a planned stop.
run_stop planned_stop(run_end how);

// How a file is named in a report: what it is, then its name in quotes.
std::string file_label(std::string_view what, std::string_view name);
inline std::string data_file_label(std::string_view name) { return file_label("データファイル", name); }
inline std::string table_file_label(std::string_view name) { return file_label("得点分布ファイル", name); }

// The stop for the failed write that stopped the outputs, on the screen or in the table
// file.
run_stop output_stop(const run_outputs& out, std::string_view table_file_name);

// The stop for a table file that may only be read, met where its first line is due.
run_stop read_only_table_stop(std::string_view table_file_name);

}  // namespace scoredist
