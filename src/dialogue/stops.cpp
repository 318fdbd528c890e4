/*
 * Builds the run_stop values that end a run; every fatal one goes through fatal_stop, which alone
 * lays out the report and sets status 2.
 */
#include "dialogue/stops.h"

namespace scoredist {

run_stop fatal_stop(std::string_view place, std::string_view target, std::string_view reason, std::string_view note) {
  std::string report = "scoredist: ";
  report.append(place);
  report.append("で止まりました（");
  report.append(target);
  report.append("）");
  // The first line carries no full stop of its own, so one is added only when a note follows.
  if (!note.empty()) {
    report.append("。");
    report.append(note);
  }
  report.append("\nscoredist: 実行時エラー: ");
  report.append(reason);
  report.push_back('\n');
  return {run_end::fatal_stop, 2, std::move(report)};
}

run_stop fatal_stop_os(std::string_view place, std::string_view target, platform::os_error error) {
  return fatal_stop(place, target, platform::error_text(error));
}

run_stop planned_stop(run_end how) { return {how, 0, {}}; }

std::string file_label(std::string_view what, std::string_view name) {
  std::string label(what);
  label.append(" '");
  label.append(name);
  label.push_back('\'');
  return label;
}

run_stop output_stop(const run_outputs& out, std::string_view table_file_name) {
  // A screen error wins when both are set. Otherwise the table's error is taken unchecked, so one
  // of the two must be nonzero on entry.
  if (out.screen.error != 0) return fatal_stop_os("画面に書くところ", "標準出力", out.screen.error);
  return fatal_stop_os("得点分布ファイルに書くところ", table_file_label(table_file_name), out.table.error);
}

run_stop read_only_table_stop(std::string_view table_file_name) {
  // No os_error comes in here, so the reason is fixed text.
  return fatal_stop("得点分布ファイルの1行目を書くところ", table_file_label(table_file_name),
                    "Cannot write to file opened for READ");
}

}  // namespace scoredist
