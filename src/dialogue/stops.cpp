#include "dialogue/stops.h"

namespace scoredist {

run_stop fatal_stop(std::string_view place, std::string_view target, std::string_view reason, std::string_view note) {
  std::string report = "scoredist: ";
  report.append(place);
  report.append("で止まりました（");
  report.append(target);
  report.append("）");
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

std::string data_file_label(std::string_view data_file_name) {
  std::string label = "データファイル '";
  label.append(data_file_name);
  label.push_back('\'');
  return label;
}

std::string table_file_label(std::string_view table_file_name) {
  std::string label = "得点分布ファイル '";
  label.append(table_file_name);
  label.push_back('\'');
  return label;
}

run_stop output_stop(const output_fault& fault, std::string_view table_file_name) {
  if (fault.failed == output_role::screen) return fatal_stop_os("画面に書くところ", "標準出力", fault.error);
  // The first write to a table file that may only be read is its first line.
  if (fault.refused) {
    return fatal_stop("得点分布ファイルの1行目を書くところ", table_file_label(table_file_name),
                      "Cannot write to file opened for READ");
  }
  return fatal_stop_os("得点分布ファイルに書くところ", table_file_label(table_file_name), fault.error);
}

}  // namespace scoredist
