/*
 * Each early end is a thrown run_stop that unwinds to its catcher, and both fatal forms go through
 * one throw whose report is built first.
 */
#include "textio/stops.h"

namespace scoredist {

std::string format_fatal_report(std::string_view place, std::string_view target, std::string_view reason,
                                std::string_view note) {
  std::string report = "scoredist: ";
  report.append(place);
  report.append("で止まりました（");
  report.append(target);
  report.append("）");
  if (!note.empty()) {
    report.append("。");
    report.append(note);
  }
  // The newline leads here because the first line may end with or without a note.
  report.append("\nscoredist: 実行時エラー: ");
  report.append(reason);
  report.push_back('\n');
  return report;
}

void fatal_stop(std::string_view place, std::string_view target, std::string_view reason, std::string_view note) {
  throw run_stop{2, format_fatal_report(place, target, reason, note)};
}

void fatal_stop_os(std::string_view place, std::string_view target, platform::os_error error) {
  // Leaves the note empty.
  fatal_stop(place, target, platform::error_text(error));
}

void planned_stop() { throw run_stop{0, {}}; }

}  // namespace scoredist
