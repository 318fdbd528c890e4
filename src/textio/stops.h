// The ways a run ends early: the planned stops (exit status 0) and the fatal stops
// (exit status 2, with a two-line report for standard error). Every layer above this
// one stops the run through these, and only the dialogue driver catches them.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace scoredist {

// Thrown to end the run; run_dialogue catches it, writes `report` to standard error,
// flushes the table file and returns `exit_status`.
struct run_stop {
  int exit_status;
  std::string report;  // empty for a planned stop
};

// Builds the two-line report, worded for the teacher at the keyboard: where the run
// stopped and the file or stream concerned, then the reason. `place` is what the run
// was doing ("データファイルを開くところ"), `target` the file or stream ("データファイル
// 'scores.csv'"), `note` an optional sentence after them.
std::string format_fatal_report(std::string_view place, std::string_view target, std::string_view reason,
                                std::string_view note = {});

// Ends the run with exit status 2 and that report.
[[noreturn]] void fatal_stop(std::string_view place, std::string_view target, std::string_view reason,
                             std::string_view note = {});

// The same, with the operating system's text for `error` as the reason.
[[noreturn]] void fatal_stop_os(std::string_view place, std::string_view target, platform::os_error error);

// Ends the run with exit status 0.
[[noreturn]] void planned_stop();

}  // namespace scoredist
