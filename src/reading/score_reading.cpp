#include "reading/score_reading.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "run/keyboard.h"
#include "textio/byte_source.h"
#include "textio/entry_reader.h"
#include "textio/record_writer.h"
#include "textio/stops.h"

namespace scoredist {
namespace {

[[noreturn]] void capacity_stop(run_state& st) {
  static const field_list line1 =
      record({line_break(), line_break(), text(" ゲッ! データ数がメモリを超えたよ:"), integer_field(5)});
  static const field_list line2 = record({text(" こんな多のか… ソラキまで連絡して下さい．")});
  write_record(st.screen, line1, {score_capacity});
  write_record(st.screen, line2);
  wait_for_line(st, "データ数が多すぎたあとでリターンを待つところ");
  planned_stop();
}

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
  return {slot - 1, static_cast<std::int32_t>(errors), full};
}

void read_scores(run_state& st) {
  byte_source src = make_file_source(st.data_file);
  const score_tally tally = read_score_entries(src, st.xp, active_line_scan_form());
  st.error_count = tally.error_count;
  if (tally.full) capacity_stop(st);
  if (src.read_error != 0) fatal_stop_os("データファイルを読むところ", st.data_file_label, src.read_error);
  st.score_count = tally.score_count;
}

void write_counts(run_state& st) {
  static const field_list screen_count = record({line_break(), spaces(10), text("受験者数>"), integer_field(6)});
  static const field_list table_count =
      record({line_break(), text("受験者数："), text(tab_separator), integer_field(6)});
  static const field_list screen_errors =
      record({spaces(10), text("エラー/欠席>"), integer_field(3), text(" (受験者数に含まない)")});
  static const field_list table_errors = record({text("エラー/欠席>"), text(tab_separator), integer_field(4)});
  write_record(st.screen, screen_count, {st.score_count});
  write_record(st.table, table_count, {st.score_count});
  if (st.error_count > 0) {
    write_record(st.screen, screen_errors, {st.error_count});
    write_record(st.table, table_errors, {st.error_count});
  }
}

}  // namespace scoredist
