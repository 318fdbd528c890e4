#include "reading/score_reading.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "textio/byte_source.h"
#include "textio/entry_reader.h"

namespace scoredist {
namespace {

// A file of billions of junk lines must not wrap the count of rejected entries around.
constexpr std::uint64_t largest_count = std::numeric_limits<std::int32_t>::max();

}  // namespace

score_tally read_score_entries(byte_source& src, std::span<float> slots, line_scan_form form) {
  const auto capacity = static_cast<std::int32_t>(slots.size() - 1);
  std::uint64_t errors = 0;
  const auto count_rejected = [&errors](std::uint64_t n) { errors = std::min(errors + std::min(n, largest_count), largest_count); };
  std::int32_t slot = 0;
  bool full = false;
  for (;;) {
    // Plain scores, the most of a data file, go straight in.
    while (slot < capacity && read_plain_entry(src, slots[static_cast<std::size_t>(slot) + 1])) ++slot;
    ++slot;
    if (slot > capacity) {
      full = true;
      break;
    }
    // Runs of blank and rejected lines go by many at a time; rejected lines use no slot.
    bool after_line_end = false;
    if (at_line_start(src)) {
      const rejected_lines run = skip_rejected_lines(src, form);
      count_rejected(run.count);
      after_line_end = run.after_line_end;
    }
    const entry_outcome outcome = read_entry(src, slots[static_cast<std::size_t>(slot)], after_line_end);
    if (outcome == entry_outcome::end_of_data) break;
    if (outcome == entry_outcome::rejected) {
      --slot;
      count_rejected(1);
    }
  }
  return {slot - 1, static_cast<std::int32_t>(errors), full, 0};
}

score_tally read_scores(platform::file_handle data_file, std::span<float> xp) {
  byte_source src = make_file_source(data_file);
  score_tally tally = read_score_entries(src, xp, active_line_scan_form());
  tally.read_error = src.read_error;
  return tally;
}

}  // namespace scoredist
