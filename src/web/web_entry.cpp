// The page's way into the program: the worker lays out the run's folder, then either
// runs the console's loop over a keyboard known up front (window.scoredist.run), or
// drives the run step by step with the lines the teacher types. The run itself is the
// console program's, on the browser's platform (platform/platform_web.cpp), reached only
// through the run's face. Beside the run, the page asks what the reader makes of a
// cell, the run's records (every figure the page shows or prints), a figure rendered as
// the table file renders it, which lines of the data file the run rejected, and the
// run's pictures. Only web/src/worker/core.js calls these.
//
// What crosses to the page: numbers for the calls that go fast and often (a step's wait
// and how the run ended, a cell's reading: the values of dialogue/run_values.h, which the
// page's build reads by name), and records, rendered figures and pictures as texts
// (records as JSON with every field and every value named) in one text buffer that
// stays until the next call that fills it.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/keyboard_loop.h"
#include "dialogue/session.h"
#include "platform/platform.h"
#include "platform/web_folder.h"

namespace {

using namespace scoredist;

std::string_view bytes_at(const char* at, std::size_t size) { return {at, size}; }

// The run the teacher is typing into, and what its last step returned.
struct typed_run {
  session_ptr session;
  step_result last;
};

typed_run& the_typed_run() {
  static typed_run run;
  return run;
}

int took(const step_result& step) {
  the_typed_run().last = step;
  return static_cast<int>(step.next);
}

// What the last question gave: a judged cell's value, a text (JSON, a picture, a
// rendered figure), or the rejected lines of the data file (a line number, its start
// and its length for each, into the file's bytes).
struct answers {
  float judged_value = 0.0f;
  std::string text;
  rejected_listing rejected;
  std::vector<std::uint32_t> rejected_table;  // three numbers per line
};

answers& the_answers() {
  static answers a;
  return a;
}

int failed(question_failure why) { return static_cast<int>(why); }

// Hands a text to the page: its length, the bytes from scoredist_web_text.
int give_text(std::string text) {
  answers& a = the_answers();
  a.text = std::move(text);
  return static_cast<int>(a.text.size());
}

// One member of a record: a figure or a count, by its name.
struct named_value {
  std::string_view name;
  bool is_figure;
  float figure = 0.0f;
  long long count = 0;
  named_value(std::string_view n, float v) : name(n), is_figure(true), figure(v) {}
  named_value(std::string_view n, std::int32_t v) : name(n), is_figure(false), count(v) {}
};

// JSON, written by hand: the records hold only numbers, names and a few texts.
struct json {
  std::string out;
  bool first = true;  // no comma before the next member or element

  void separate() {
    if (!first) out.push_back(',');
    first = false;
  }
  void key(std::string_view name) {
    separate();
    out.push_back('"');
    out.append(name);
    out.append("\":");
    first = true;
  }
  void open(char bracket) {
    separate();
    out.push_back(bracket);
    first = true;
  }
  void close(char bracket) {
    out.push_back(bracket);
    first = false;
  }
  void integer(long long v) {
    separate();
    out.append(std::to_string(v));
  }
  void boolean(bool v) {
    separate();
    out.append(v ? "true" : "false");
  }
  // A figure as a number that reads back as the same single-precision value (nine
  // significant digits always do); NaN and the infinities, which JSON has no number
  // for, as the texts "NaN", "Infinity" and "-Infinity".
  void figure(float v) {
    separate();
    if (std::isnan(v)) {
      out.append("\"NaN\"");
    } else if (std::isinf(v)) {
      out.append(v > 0.0f ? "\"Infinity\"" : "\"-Infinity\"");
    } else {
      char digits[32];
      const int n = std::snprintf(digits, sizeof digits, "%.9g", static_cast<double>(v));
      out.append(digits, static_cast<std::size_t>(n));
    }
  }
  // A text as a JSON string. The bytes are the run's own (a file name as typed); the
  // page decodes them as UTF-8, as it decodes the names of the folder's files.
  void text(std::string_view bytes) {
    separate();
    out.push_back('"');
    for (const char c : bytes) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out.push_back('\\');
        out.push_back(c);
      } else if (u < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(u));
        out.append(escaped);
      } else {
        out.push_back(c);
      }
    }
    out.push_back('"');
  }
  void member(std::string_view name, long long v) {
    key(name);
    integer(v);
  }
  void member_text(std::string_view name, std::string_view v) {
    key(name);
    text(v);
  }
  void member_boolean(std::string_view name, bool v) {
    key(name);
    boolean(v);
  }
  void members(std::initializer_list<named_value> values) {
    for (const named_value& v : values) {
      key(v.name);
      if (v.is_figure) {
        figure(v.figure);
      } else {
        integer(v.count);
      }
    }
  }
  // A record of figures and counts, as a member of the one open.
  void record(std::string_view name, std::initializer_list<named_value> values) {
    key(name);
    open('{');
    members(values);
    close('}');
  }
};

// The names of the run's values, as the page's module of them names them.
std::string_view name_of(awaited what) {
  switch (what) {
    case awaited::data_file_name: return "data_file_name";
    case awaited::return_after_no_dot: return "return_after_no_dot";
    case awaited::return_after_capacity: return "return_after_capacity";
    case awaited::score_range: return "score_range";
    case awaited::block_count: return "block_count";
    case awaited::final_return: return "final_return";
    case awaited::nothing: break;
  }
  return "nothing";
}

std::string_view name_of(run_end how) {
  switch (how) {
    case run_end::running: return "running";
    case run_end::completed: return "completed";
    case run_end::no_dot_stop: return "no_dot_stop";
    case run_end::capacity_stop: return "capacity_stop";
    case run_end::fatal_stop: break;
  }
  return "fatal_stop";
}

void write_block_row(json& j, const block_row& row) {
  j.open('{');
  j.members({{"number", row.number}, {"p1", row.p1}, {"p2", row.p2}, {"n", row.n}, {"p_ave", row.p_ave},
             {"std_dev", row.std_dev}, {"d1", row.d1}, {"d2", row.d2}, {"d_ave", row.d_ave},
             {"file_stars", row.file_stars}, {"screen_stars", row.screen_stars}});
  j.close('}');
}

// The records of a run: how far it got and every figure it has made, with the blocks'
// rule and scales (their rows come from scoredist_web_block_rows).
std::string records_of(const run_session& s, const step_result& last) {
  json j;
  j.open('{');
  j.member_text("waits_for", name_of(run_waits_for(s)));
  j.member_text("end", name_of(last.end));
  j.member("exit_status", last.exit_status);
  j.member_text("report", last.report);
  j.member_boolean("scores_read", run_scores_read(s));
  j.member_boolean("blocks_made", run_blocks_made(s));
  j.member_text("data_file_name", run_data_file_name(s));
  j.member_text("table_file_name", run_table_file_name(s));

  const score_tally& counts = run_counts(s);
  j.record("counts", {{"score_count", counts.score_count}, {"error_count", counts.error_count}});
  const summary& stats = run_summary(s);
  j.record("summary", {{"max", stats.max},
                       {"min", stats.min},
                       {"mean", stats.mean},
                       {"sd", stats.sd},
                       {"median", run_median(s)}});
  const score_range& range = run_range(s);
  j.record("range", {{"low", range.low}, {"high", range.high}});
  const block_figures& blocks = run_blocks(s);
  j.record("blocks", {{"range_low", blocks.rule.range_low},
                      {"block_width", blocks.rule.block_width},
                      {"block_count", blocks.rule.block_count},
                      {"largest_head_count", blocks.scales.largest_head_count},
                      {"file_scale", blocks.scales.file},
                      {"screen_scale", blocks.scales.screen},
                      {"per_screen_star", blocks.scales.per_screen_star}});

  const score_chart& chart = run_chart(s);
  j.key("chart");
  j.open('{');
  j.members({{"top_score", chart.top_score},
             {"largest_score_count", chart.largest_score_count},
             {"chart_scale", chart.chart_scale},
             {"total", chart.total}});
  j.key("rows");
  j.open('[');
  for (const chart_row& row : chart.rows) {
    j.open('{');
    j.members({{"score", row.score}, {"count", row.count}, {"stars", row.stars}, {"deviation", row.deviation},
               {"running_total", row.running_total}});
    j.close('}');
  }
  j.close(']');
  j.close('}');
  j.close('}');
  return std::move(j.out);
}

}  // namespace

// clang-format off
EM_JS(void, scoredist_tell_file, (const char* name, std::size_t name_size, const char* bytes, std::size_t size), {
  Module.journal.file(UTF8ArrayToString(HEAPU8.subarray(name, name + name_size), 0),
                      HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

extern "C" {

// The run's folder and keyboard.

EMSCRIPTEN_KEEPALIVE void scoredist_web_reset(double limit) { platform::web_reset(static_cast<std::uint64_t>(limit)); }

// 0, or the system's error for a name that cannot be laid out so.
EMSCRIPTEN_KEEPALIVE int scoredist_web_add_file(const char* name, std::size_t name_size, const char* bytes,
                                                std::size_t size) {
  return platform::web_add_file(bytes_at(name, name_size), bytes_at(bytes, size));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_add_folder(const char* name, std::size_t name_size) {
  return platform::web_add_folder(bytes_at(name, name_size));
}

EMSCRIPTEN_KEEPALIVE void scoredist_web_set_keyboard(const char* bytes, std::size_t size) {
  platform::web_set_keyboard(bytes_at(bytes, size));
}

// Tells the page every file of the folder, as the run will find them.
EMSCRIPTEN_KEEPALIVE void scoredist_web_tell_files() {
  for (const auto& file : platform::web_files()) {
    scoredist_tell_file(file.name.data(), file.name.size(), file.bytes.data(), file.bytes.size());
  }
}

// The system's text for an error that scoredist_web_add_file or _add_folder returned (a
// script is told why a name was refused): its length, the bytes from scoredist_web_text.
EMSCRIPTEN_KEEPALIVE int scoredist_web_error_text(int error) { return give_text(platform::error_text(error)); }

// The whole run on the keyboard laid out before, read as the console reads standard
// input; the exit status.
EMSCRIPTEN_KEEPALIVE int scoredist_web_run() { return run_from_keyboard(run_io{}); }

// The run step by step. Each call returns what the run now waits for (an `awaited`;
// `nothing` once it has ended); the getters tell the rest of the step.
EMSCRIPTEN_KEEPALIVE int scoredist_web_start() {
  typed_run& run = the_typed_run();
  run = typed_run{};
  run.session = make_session(run_io{});
  return took(start_run(*run.session));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_give_line(const char* line, std::size_t size) {
  typed_run& run = the_typed_run();
  if (!run.session) return failed(question_failure::no_run);
  return took(give_line(*run.session, bytes_at(line, size)));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_give_end_of_input() {
  typed_run& run = the_typed_run();
  if (!run.session) return failed(question_failure::no_run);
  return took(give_end_of_input(*run.session));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_exit_status() { return the_typed_run().last.exit_status; }
EMSCRIPTEN_KEEPALIVE int scoredist_web_line_is_answer() { return the_typed_run().last.line_is_answer ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int scoredist_web_keep() { return static_cast<int>(the_typed_run().last.keep); }
// How the run ended (a `run_end`; `running` until it has).
EMSCRIPTEN_KEEPALIVE int scoredist_web_run_end() { return static_cast<int>(the_typed_run().last.end); }

// What the reader makes of `cell` as the first line of a data file: a `cell_reading`;
// the score of a number then comes from scoredist_web_judged_value.
EMSCRIPTEN_KEEPALIVE int scoredist_web_judge(const char* cell, std::size_t size) {
  const cell_judgement judged = judge_cell(bytes_at(cell, size));
  the_answers().judged_value = judged.value;
  return static_cast<int>(judged.reading);
}
EMSCRIPTEN_KEEPALIVE float scoredist_web_judged_value() { return the_answers().judged_value; }

// The texts: every call below that answers with a text returns its length (or a
// negative `question_failure`), and the bytes are here until the next such call.
EMSCRIPTEN_KEEPALIVE const char* scoredist_web_text() { return the_answers().text.data(); }

// The typed run's records as JSON (records_of above): how far it got, the names of its
// files, its counts, statistics, range, block rule and scales, and the chart's rows.
EMSCRIPTEN_KEEPALIVE int scoredist_web_records() {
  const typed_run& run = the_typed_run();
  if (!run.session) return failed(question_failure::no_run);
  return give_text(records_of(*run.session, run.last));
}

// The rows of blocks `first` to `first + count - 1` (numbered from 1; past the last
// block there are none), those without members included, as a JSON array.
EMSCRIPTEN_KEEPALIVE int scoredist_web_block_rows(int first, int count) {
  const typed_run& run = the_typed_run();
  if (!run.session) return failed(question_failure::no_run);
  if (!run_blocks_made(*run.session)) return failed(question_failure::blocks_not_made);
  json j;
  j.open('[');
  const long long last = static_cast<long long>(first) + count - 1;
  for_each_block_row(run_blocks(*run.session), [&](const block_row& row) {
    if (row.number >= first && row.number <= last) write_block_row(j, row);
  });
  j.close(']');
  return give_text(std::move(j.out));
}

// The typed run's stored scores in data-file order, each one's deviation value, and the
// scores in ascending order, as JSON: {"scores": [...], "deviation_values": [...],
// "sorted_scores": [...]}. The page lists each student's score and deviation value, and
// ranks them, from these.
EMSCRIPTEN_KEEPALIVE int scoredist_web_scores() {
  const typed_run& run = the_typed_run();
  if (!run.session) return failed(question_failure::no_run);
  if (!run_scores_read(*run.session)) return failed(question_failure::scores_not_read);
  json j;
  j.open('{');
  j.key("scores");
  j.open('[');
  for (const float v : run_scores(*run.session)) j.figure(v);
  j.close(']');
  j.key("deviation_values");
  j.open('[');
  for (const float v : run_deviation_values(*run.session)) j.figure(v);
  j.close(']');
  j.key("sorted_scores");
  j.open('[');
  for (const float v : run_sorted_scores(*run.session)) j.figure(v);
  j.close(']');
  j.close('}');
  return give_text(std::move(j.out));
}

// A figure rendered as the run's outputs render it: right-aligned in `width` bytes
// (1 to 9) with `decimals` digits (0 to 3) after the point, rounded from its exact
// value half away from zero; and an integer in a field `width` (1 to 11) wide.
EMSCRIPTEN_KEEPALIVE int scoredist_web_render_fixed(float value, int width, int decimals) {
  return give_text(fixed_field_text(value, width, decimals));
}
EMSCRIPTEN_KEEPALIVE int scoredist_web_render_integer(int value, int width) {
  return give_text(integer_field_text(value, width));
}

// The change from one run's figure to another's (`to - from`, one single-precision
// subtraction), rendered as scoredist_web_render_fixed renders a figure: the page shows
// how the mean and the SD moved from one test to the next.
EMSCRIPTEN_KEEPALIVE int scoredist_web_render_change(float from, float to, int width, int decimals) {
  return give_text(change_field_text(from, to, width, decimals));
}

// What an answer typed at a question (an `awaited`: score_range or block_count) gives,
// as the run takes it, as JSON: {"kept_default": bool, "low": n, "high": n} for the
// range, {"kept_default": bool, "block_count": n} for the block count. The page says so
// when an answer it was given is one the run keeps the default for.
EMSCRIPTEN_KEEPALIVE int scoredist_web_read_answer(int question, const char* line, std::size_t size) {
  const awaited what = static_cast<awaited>(question);
  const answer_reading reading = read_answer(what, bytes_at(line, size));
  json j;
  j.open('{');
  j.member_boolean("kept_default", reading.kept_default);
  if (what == awaited::block_count) {
    j.members({{"block_count", reading.block_count}});
  } else {
    j.members({{"low", reading.range.low}, {"high", reading.range.high}});
  }
  j.close('}');
  return give_text(std::move(j.out));
}

// The lines of the typed run's data file that its reading rejected, read again from the
// folder by the name the run opened it by: how many (as many as the run's error count,
// as far as the reading went), or a negative `question_failure` (data_file_unreadable
// when the file cannot be read again). The table of line numbers, starts and lengths
// (of the first `most` lines; how many, from scoredist_web_rejected_listed) and the
// file's bytes stay until the next call.
EMSCRIPTEN_KEEPALIVE int scoredist_web_list_rejected_up_to(int most) {
  typed_run& run = the_typed_run();
  answers& a = the_answers();
  a.rejected = {};
  a.rejected_table.clear();
  if (!run.session) return failed(question_failure::no_run);
  a.rejected = run_rejected_lines(*run.session);
  if (a.rejected.failure != question_failure::answered) return failed(a.rejected.failure);
  for (const rejected_entry& entry : a.rejected.entries) {
    if (a.rejected_table.size() / 3 >= static_cast<std::size_t>(std::max(most, 0))) break;
    a.rejected_table.push_back(static_cast<std::uint32_t>(entry.line_number));
    a.rejected_table.push_back(static_cast<std::uint32_t>(entry.line_start));
    a.rejected_table.push_back(static_cast<std::uint32_t>(entry.line_length));
  }
  return static_cast<int>(a.rejected.entries.size());
}
EMSCRIPTEN_KEEPALIVE int scoredist_web_rejected_listed() {
  return static_cast<int>(the_answers().rejected_table.size() / 3);
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* scoredist_web_rejected_table() { return the_answers().rejected_table.data(); }
EMSCRIPTEN_KEEPALIVE const char* scoredist_web_rejected_data() { return the_answers().rejected.data.data(); }

// A picture of the typed run as SVG (0: the block table, 1: the whole-number chart),
// drawn from its records once the blocks are made: its length as a text, or a negative
// `question_failure`. The title is the data file's name as the run opened it.
EMSCRIPTEN_KEEPALIVE int scoredist_web_picture(int which) {
  const typed_run& run = the_typed_run();
  if (!run.session) return failed(question_failure::no_run);
  std::optional<std::string> svg =
      which == 0 ? run_block_chart_svg(*run.session) : run_score_histogram_svg(*run.session);
  if (!svg) return failed(question_failure::blocks_not_made);
  return give_text(std::move(*svg));
}

}  // extern "C"
