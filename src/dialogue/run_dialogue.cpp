/*
 * Carries one run from the banner to the last Return as a straight sequence of phases that pass
 * their results along in a single run_state. A phase that cannot go on throws a run_stop, which
 * leaves run_phases and is caught in run_dialogue. finish_stopped_run then reports it, writes out
 * pending output and settles the exit status. After a normal end or a stop alike, the data file is
 * closed and platform::end_run is called before the status is returned.
 */
#include "dialogue/run_dialogue.h"

#include <memory>
#include <string>

#include "analysis/block_table.h"
#include "analysis/range_and_blocks.h"
#include "analysis/score_histogram.h"
#include "analysis/summary_statistics.h"
#include "dialogue/file_names.h"
#include "dialogue/files.h"
#include "platform/platform.h"
#include "reading/score_reading.h"
#include "run/keyboard.h"
#include "run/run_state.h"
#include "textio/portable.h"
#include "textio/record_writer.h"
#include "textio/stops.h"

namespace scoredist {
namespace {

constexpr std::string_view rule = " ------------------------------------";

void show_banner(run_state& st) {
  static const field_list lines[] = {
      record({line_break(), line_break(), text(rule)}),
      record({text(" ■■  得点分布の作成を行います  ■■")}),
      record({text(rule)}),
      record({text(" v8.1 [170309] UTF-8")}),
      record({line_break(), text(" データは CSV 形式で各行１データです．")}),
      record({spaces(4), text("▽ 並べ替えの必要はありません")}),
      record({spaces(4), text("▽ 100点以上、小数点の取り扱いもOKです")}),
      record({line_break(), spaces(6), text("例："), spaces(3), text("23")}),
      record({spaces(13), text("63.3")}),
      record({spaces(13), text("120")}),
      record({spaces(13), text("73")}),
      record({spaces(13), text("...")}),
  };
  for (const field_list& line : lines) write_record(st.screen, line);
}

void ask_data_file_name(run_state& st) {
  static const field_list question = prompt({line_break(), spaces(10), text("> データファイル名: ")});
  show_prompt(st, question);
  std::string typed;
  read_keyboard_answer(st, data_file_name_length, typed, "データファイル名を読むところ");
  st.data_file_name = make_data_file_name(typed);
  // The position is looked up in the name as make_data_file_name returned it, because open_files
  // later applies it to that same string.
  st.dot_position = find_dot_position(st.data_file_name);
}

// Must not return: run_phases calls it without an else and would go on to open_files with a dot
// position of 0. planned_stop therefore has to leave by throwing.
[[noreturn]] void no_dot_stop(run_state& st) {
  static const field_list line1 =
      record({line_break(), text(" Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！")});
  static const field_list line2 = record({text(" Oh No> MS-DOSのようにドット\".\"を含む名前に変更してください．")});
  write_record(st.screen, line1);
  write_record(st.screen, line2);
  wait_for_line(st, "ドットのない名前のあとでリターンを待つところ");
  planned_stop();
}

void open_files(run_state& st) {
  // The data file comes first, so a stop while opening it happens before the table file is named
  // or opened.
  open_data_file(st);
  st.table_file_name = make_table_file_name(st.data_file_name, st.dot_position);
  open_table_file(st);

  static const field_list announcement = record(
      {line_break(), text(" 得点分布は "), whole_text(), line_break(), spaces(10), text(" というファイルに書き出されます")});
  static const field_list first_line = record({text(" 得点分布ファイル> "), whole_text()});
  write_record(st.screen, announcement, {st.table_file_name});
  write_record(st.table, first_line, {st.table_file_name});
  cut_table_file(st);
}

void say_goodbye(run_state& st) {
  static const field_list saved = record({line_break(), line_break(), text(" 得点分布は  "), whole_text(), line_break(),
                                          spaces(5), text("というファイルに保存しました． ")});
  static const field_list press_return = record({line_break(), spaces(30), text("★★よければリターンしてください★★")});
  // The table file is complete: write it out before the user is told it was saved.
  destination_flush(st.table);
  write_record(st.screen, saved, {st.table_file_name});
  write_record(st.screen, press_return);
  // The table file is complete by now, and the report says so.
  wait_for_line(st, "最後のリターンを待つところ", "得点分布ファイル '" + st.table_file_name + "' は書き終えています");
}

void run_phases(run_state& st) {
  show_banner(st);
  ask_data_file_name(st);
  if (st.dot_position == 0) no_dot_stop(st);
  open_files(st);

  read_scores(st);
  close_data_file(st);
  write_counts(st);
  summarize_scores(st);
  write_summary(st);
  fill_deviation_values(st);
  choose_default_range(st);
  ask_score_range(st);
  ask_block_count(st);
  write_block_table(st);
  write_score_histogram(st);

  say_goodbye(st);
  // say_goodbye has flushed the table file, but it stays open until the user answers the last
  // prompt. A run_stop thrown from here on still reaches the handler in run_dialogue.
  close_table_file(st);
  destination_flush(st.screen);
}

// Ends a stopped run: every table-file line written so far goes to the file, and
// the screen gets what it still had pending. A failure there is reported too.
int finish_stopped_run(run_state& st, const run_io& io, run_stop stop) {
  // Each pass reports one stop and tries both outputs again; the loop ends only when neither call
  // throws.
  for (;;) {
    // When standard error itself is gone, nothing more can be said.
    (void)platform::write_all(io.errors, stop.report.data(), stop.report.size());
    try {
      close_table_file(st);
      destination_flush(st.screen);
      return stop.exit_status;
    } catch (run_stop& again) {
      // A new failure replaces the earlier status, so a stop with status 0 whose table file then
      // fails to close ends with 2. The next pass writes the new report.
      stop = {2, std::move(again.report)};
    }
  }
}

}  // namespace

int run_dialogue(const run_io& io) {
  platform::begin_run();
  // Default-initialized: what must start at zero says so in run_state itself.
  auto st = make_unique_for_overwrite<run_state>();
  st->keyboard = make_line_reader(io.keyboard);
  st->screen = make_screen(io.screen);
  int status = 0;
  try {
    run_phases(*st);
  } catch (run_stop& stop) {
    status = finish_stopped_run(*st, io, std::move(stop));
  }
  // On a normal run run_phases has already closed the data file; this call covers runs that
  // stopped before that.
  close_data_file(*st);
  platform::end_run();
  return status;
}

int run_dialogue() { return run_dialogue(run_io{}); }

}  // namespace scoredist
