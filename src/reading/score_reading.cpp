#include "reading/score_reading.h"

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

}  // namespace

void read_scores(run_state& st) {
  byte_source src = make_file_source(st.data_file);
  std::int32_t slot = 0;
  st.error_count = 0;
  for (;;) {
    ++slot;
    if (slot > score_capacity) capacity_stop(st);
    switch (read_entry(src, st.xp[static_cast<std::size_t>(slot)])) {
      case entry_outcome::value:
      case entry_outcome::empty:
        break;
      case entry_outcome::rejected:
        --slot;
        // A file of billions of junk lines must not wrap the count around.
        if (st.error_count < std::numeric_limits<std::int32_t>::max()) ++st.error_count;
        break;
      case entry_outcome::end_of_data:
        if (src.read_error != 0) fatal_stop_os("データファイルを読むところ", st.data_file_label, src.read_error);
        st.score_count = slot - 1;
        return;
    }
  }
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
