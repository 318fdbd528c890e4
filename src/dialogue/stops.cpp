#include "dialogue/stops.h"

#include <cstring>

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

void fatal_stop_errno(std::string_view step, std::string_view stream, int error_number) {
  fatal_stop(step, stream, std::strerror(error_number));
}

void planned_stop() { throw run_stop{0, {}}; }

}  // namespace scoredist
