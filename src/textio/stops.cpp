#include "textio/stops.h"

namespace scoredist {

std::string format_fatal_report(std::string_view step, std::string_view stream, std::string_view reason) {
  std::string report = "scoredist: stopped while ";
  report.append(step);
  report.append(" (");
  report.append(stream);
  report.append(")\nscoredist: run-time error: ");
  report.append(reason);
  report.push_back('\n');
  return report;
}

void fatal_stop(std::string_view step, std::string_view stream, std::string_view reason) {
  throw run_stop{2, format_fatal_report(step, stream, reason)};
}

void fatal_stop_os(std::string_view step, std::string_view stream, platform::os_error error) {
  fatal_stop(step, stream, platform::error_text(error));
}

void planned_stop() { throw run_stop{0, {}}; }

}  // namespace scoredist
