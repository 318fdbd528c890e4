#include "dialogue/session.h"

#include <optional>

#include "analysis/block_table.h"
#include "analysis/range_and_blocks.h"
#include "analysis/score_histogram.h"
#include "analysis/summary_statistics.h"
#include "dialogue/file_names.h"
#include "dialogue/files.h"
#include "dialogue/run_session.h"
#include "dialogue/stops.h"
#include "reading/score_reading.h"
#include "report/block_rows.h"
#include "report/screen_report.h"
#include "report/table_report.h"
#include "textio/answer_parser.h"

namespace scoredist {
namespace {

using stop_or_none = std::optional<run_stop>;

// What each wait is, for the step's result and for the report when the input ends there.
struct wait_kind {
  bool answer;
  std::size_t keep;
  std::string_view place;
};

wait_kind kind_of(awaited what) {
  switch (what) {
    case awaited::data_file_name:
      return {true, data_file_name_length, "データファイル名を読むところ"};
    case awaited::return_after_no_dot:
      return {false, 0, "ドットのない名前のあとでリターンを待つところ"};
    case awaited::return_after_capacity:
      return {false, 0, "データ数が多すぎたあとでリターンを待つところ"};
    case awaited::score_range:
      return {true, answer_line_length, "得点幅の答えを読むところ"};
    case awaited::block_count:
      return {true, answer_line_length, "分割数の答えを読むところ"};
    case awaited::final_return:
      return {false, 0, "最後のリターンを待つところ"};
    case awaited::nothing:
      break;
  }
  return {false, 0, {}};
}

step_result waiting_result(awaited what) {
  const wait_kind kind = kind_of(what);
  return {what, kind.answer, kind.keep, run_end::running, 0, {}};
}

// The stop for a failed write of the outputs, if one has failed.
stop_or_none halt_stop(const run_state& st) {
  if (!outputs_halted(st.out)) return std::nullopt;
  return output_stop(st.out, st.table_file_name);
}

// Ends the run. A stopped run reports on standard error, then every table-file line
// written so far goes to the file and the screen gets what it still had pending; a
// failure there is reported too, and so on until both are done.
step_result finish(run_session& s, run_stop stop) {
  run_state& st = s.st;
  std::string reports;
  for (;;) {
    // When standard error itself is gone, nothing more can be said.
    (void)platform::write_all(s.io.errors, stop.report.data(), stop.report.size());
    reports += stop.report;
    if (stop_or_none again = close_table_file(st)) {
      stop = std::move(*again);
      continue;
    }
    if (const platform::os_error error = destination_flush(st.out.screen); error != 0) {
      stop = fatal_stop_os("画面に書くところ", "標準出力", error);
      continue;
    }
    break;
  }
  close_data_file(st);
  platform::end_run();
  s.waiting = awaited::nothing;
  s.ended = {awaited::nothing, false, 0, stop.how, stop.exit_status, std::move(reports)};
  return s.ended;
}

// Every pending byte goes out before the run waits, so that a user who interrupts the
// program at a prompt keeps every line written so far.
step_result wait_for(run_session& s, awaited what) {
  run_state& st = s.st;
  if (stop_or_none stop = halt_stop(st)) return finish(s, std::move(*stop));
  if (flush_outputs(st.out) != 0) return finish(s, output_stop(st.out, st.table_file_name));
  s.waiting = what;
  return waiting_result(what);
}

// Before a question shows, the table file is written out, so that once the user sees
// it every table-file line so far is in the file.
stop_or_none table_out_before_prompt(run_state& st) {
  if (stop_or_none stop = halt_stop(st)) return stop;
  if (st.out.table_open && destination_flush(st.out.table) != 0) return halt_stop(st);
  return std::nullopt;
}

// Opens both files, says where the table goes and writes the table file's first line.
stop_or_none open_files(run_state& st) {
  if (stop_or_none stop = open_data_file(st)) return stop;
  // Named after the name the data file was opened by: of a name typed in quotes, the
  // name inside them.
  st.table_file_name = make_table_file_name(st.data_file_open_name);
  if (stop_or_none stop = open_table_file(st)) return stop;
  write_announcement(st.out.screen, st.table_file_name);
  if (stop_or_none stop = halt_stop(st)) return stop;
  if (st.out.table_read_only) return read_only_table_stop(st.table_file_name);
  write_table_first_line(st.out.table, st.table_file_name);
  if (stop_or_none stop = halt_stop(st)) return stop;
  return cut_table_file(st);
}

// The counts, the statistics and every score's deviation value, on the screen and in
// the table file, each line on the screen before its twin in the table.
void report_scores(run_state& st) {
  destination& screen = st.out.screen;
  destination& table = st.out.table;
  write_screen_examinees(screen, st.counts);
  write_table_examinees(table, st.counts);
  write_screen_errors(screen, st.counts);
  write_table_errors(table, st.counts);

  st.stats = summarize(stored_scores(st));
  write_screen_summary(screen, st.stats);
  write_table_summary(table, st.stats);
  fill_deviation_values(stored_scores(st), st.stats, {st.sig.data() + 1, stored_scores(st).size()});
  st.range = default_range(st.stats.max);
  st.scores_read = true;
}

// The proposed range, then the range question.
step_result ask_score_range(run_session& s) {
  run_state& st = s.st;
  write_range_question(st.out.screen, st.range);
  if (stop_or_none stop = table_out_before_prompt(st)) return finish(s, std::move(*stop));
  write_range_prompt(st.out.screen);
  return wait_for(s, awaited::score_range);
}

// Every score of the data file into xp; the data file is closed once they are read.
step_result read_data_file(run_session& s) {
  run_state& st = s.st;
  st.counts = read_scores(st.data_file, st.xp);
  if (st.counts.full) {
    write_capacity_message(st.out.screen, score_capacity);
    return wait_for(s, awaited::return_after_capacity);
  }
  if (st.counts.read_error != 0) {
    return finish(s, fatal_stop_os("データファイルを読むところ", data_file_label(st.data_file_open_name),
                                   st.counts.read_error));
  }
  close_data_file(st);
  report_scores(st);
  return ask_score_range(s);
}

step_result take_data_file_name(run_session& s, std::string_view line) {
  run_state& st = s.st;
  st.data_file_name = make_data_file_name(line);
  if (find_dot_position(st.data_file_name) == 0) {
    write_no_dot_message(st.out.screen);
    return wait_for(s, awaited::return_after_no_dot);
  }
  if (stop_or_none stop = open_files(st)) return finish(s, std::move(*stop));
  return read_data_file(s);
}

step_result take_score_range(run_session& s, std::string_view line) {
  run_state& st = s.st;
  if (const std::optional<score_range> taken = range_from_answer(alan(make_answer_line(line)))) {
    st.range = *taken;
    write_range_echo(st.out.screen, st.range);
  }
  write_block_count_question(st.out.screen);
  if (stop_or_none stop = table_out_before_prompt(st)) return finish(s, std::move(*stop));
  write_block_count_prompt(st.out.screen);
  return wait_for(s, awaited::block_count);
}

// The block count: the block table, the chart, and the message that the table is saved.
step_result take_block_count(run_session& s, std::string_view line) {
  run_state& st = s.st;
  destination& screen = st.out.screen;
  destination& table = st.out.table;
  const block_rule rule = make_block_rule(st.range, block_count_from_answer(alan(make_answer_line(line))));
  write_block_table_heading(table, rule);
  st.blocks = compute_block_figures(stored_scores(st), deviation_values(st), rule);
  write_mini_map_heading(screen, st.blocks.scales);
  write_block_rows(st.blocks, table, screen);
  write_mini_map_hints(screen);
  write_block_table_notes(table);

  st.chart = compute_score_chart(stored_scores(st), st.stats.max, st.stats.mean, st.stats.sd);
  write_score_chart(table, st.chart);
  st.blocks_made = true;

  // The table file is complete: write it out before the user is told it was saved.
  if (stop_or_none stop = halt_stop(st)) return finish(s, std::move(*stop));
  if (destination_flush(table) != 0) return finish(s, output_stop(st.out, st.table_file_name));
  write_saved_message(screen, st.table_file_name);
  return wait_for(s, awaited::final_return);
}

step_result end_normally(run_session& s) {
  run_state& st = s.st;
  if (stop_or_none stop = close_table_file(st)) return finish(s, std::move(*stop));
  if (const platform::os_error error = destination_flush(st.out.screen); error != 0) {
    return finish(s, fatal_stop_os("画面に書くところ", "標準出力", error));
  }
  return finish(s, planned_stop(run_end::completed));
}

}  // namespace

void run_session_deleter::operator()(run_session* s) const { delete s; }

session_ptr make_session(const run_io& io) {
  // Default-initialized: what must start at zero says so in run_state itself.
  session_ptr s(new run_session);
  s->io = io;
  s->st.out = make_run_outputs(io.screen);
  return s;
}

step_result start_run(run_session& s) {
  if (s.started) return s.waiting == awaited::nothing ? s.ended : waiting_result(s.waiting);
  s.started = true;
  platform::begin_run();
  write_banner(s.st.out.screen);
  write_data_file_prompt(s.st.out.screen);
  return wait_for(s, awaited::data_file_name);
}

step_result give_line(run_session& s, std::string_view line) {
  const awaited what = s.waiting;
  s.waiting = awaited::nothing;  // the step sets the next wait
  switch (what) {
    case awaited::data_file_name:
      return take_data_file_name(s, line);
    case awaited::return_after_no_dot:
      return finish(s, planned_stop(run_end::no_dot_stop));
    case awaited::return_after_capacity:
      return finish(s, planned_stop(run_end::capacity_stop));
    case awaited::score_range:
      return take_score_range(s, line);
    case awaited::block_count:
      return take_block_count(s, line);
    case awaited::final_return:
      return end_normally(s);
    case awaited::nothing:
      break;
  }
  return s.ended;
}

step_result give_end_of_input(run_session& s, platform::os_error read_error) {
  if (s.waiting == awaited::nothing) return s.ended;
  const std::string_view place = kind_of(s.waiting).place;
  constexpr std::string_view keyboard_label = "標準入力";
  if (read_error != 0) return finish(s, fatal_stop_os(place, keyboard_label, read_error));
  // At the last wait the table file is complete, and the report says so.
  const std::string note = s.waiting == awaited::final_return
                               ? table_file_label(s.st.table_file_name) + " は書き終えています"
                               : std::string();
  return finish(s, fatal_stop(place, keyboard_label, "End of file", note));
}

}  // namespace scoredist
