// What a front end reads of a run, and the questions it asks beside it.
#include <algorithm>
#include <cstddef>

#include "analysis/range_and_blocks.h"
#include "analysis/score_order.h"
#include "analysis/summary_statistics.h"
#include "dialogue/run_session.h"
#include "dialogue/session.h"
#include "reading/entry_list.h"
#include "report/picture.h"
#include "textio/answer_parser.h"
#include "textio/destination.h"
#include "textio/number_render.h"

namespace scoredist {

// Answers a front end's questions about a run from the records its steps left in the session,
// changing none of them. Two flags in the run state decide what may be asked: the scores and the
// rejected lines need scores_read, the pictures need blocks_made, while the plain getters hand out
// a record as it stands. References returned here refer into the session, so they end with it.
// Judging a cell, reading an answer and rendering a figure need no run at all.
awaited run_waits_for(const run_session& s) { return s.waiting; }
bool run_scores_read(const run_session& s) { return s.st.scores_read; }
bool run_blocks_made(const run_session& s) { return s.st.blocks_made; }
const score_tally& run_counts(const run_session& s) { return s.st.counts; }
const summary& run_summary(const run_session& s) { return s.st.stats; }
const score_range& run_range(const run_session& s) { return s.st.range; }
const block_figures& run_blocks(const run_session& s) { return s.st.blocks; }
const score_chart& run_chart(const run_session& s) { return s.st.chart; }

// Before the statistics, the slots hold scores not yet reported, and no deviation values.
std::span<const float> run_scores(const run_session& s) {
  // report_scores sets the flag last, after the deviation values are filled in. A run stopped for
  // too many scores never gets there, so it shows none here.
  return s.st.scores_read ? stored_scores(s.st) : std::span<const float>();
}
std::span<const float> run_deviation_values(const run_session& s) {
  return s.st.scores_read ? deviation_values(s.st) : std::span<const float>();
}

std::vector<float> run_sorted_scores(const run_session& s) { return sort_scores(run_scores(s)).values; }
// Sorts afresh on every call, so a caller that needs both the list and the median saves a sort by
// keeping the list.
float run_median(const run_session& s) { return median_of_sorted(run_sorted_scores(s)); }

std::string_view run_data_file_name(const run_session& s) { return s.st.data_file_open_name; }
std::string_view run_table_file_name(const run_session& s) { return s.st.table_file_name; }

namespace {

// The whole of a file, read by its name; false, with the system's error, when it cannot
// be opened or read to its end.
bool read_whole(std::string_view name, std::string& into, platform::os_error& error) {
  const platform::open_result opened = platform::open_for_reading(name);
  // The final return judges the whole read by this value, so a successful open has to leave 0 in
  // it.
  error = opened.error;
  if (opened.status != platform::open_status::opened) return false;
  into.clear();
  static constexpr std::size_t piece = 1 << 16;
  for (;;) {
    const std::size_t at = into.size();
    into.resize(at + piece);
    const platform::read_result got = platform::read_some(opened.handle, into.data() + at, piece);
    // Cuts the buffer back to the bytes that came: with 65536 held and 100 read, it grows to
    // 131072, then shrinks to 65636.
    into.resize(at + got.count);
    if (got.error != 0) error = got.error;
    // A short read does not end the loop; only an error or a read of no bytes does.
    if (got.error != 0 || got.count == 0) break;
  }
  (void)platform::close_file(opened.handle);
  return error == 0;
}

}  // namespace

rejected_listing run_rejected_lines(const run_session& s) {
  rejected_listing lines;
  if (!s.st.scores_read) {
    lines.failure = question_failure::scores_not_read;
    return lines;
  }
  if (!read_whole(s.st.data_file_open_name, lines.data, lines.error)) {
    lines.failure = question_failure::data_file_unreadable;
    // A read that failed midway may have left part of the file here.
    lines.data.clear();
    return lines;
  }
  // The entries point into lines.data, so it must be complete before this call and stay unchanged
  // after it.
  lines.entries = list_rejected_entries(lines.data);
  return lines;
}

std::optional<std::string> run_block_chart_svg(const run_session& s) {
  if (!s.st.blocks_made) return std::nullopt;
  destination to = make_memory_destination();
  write_block_chart_svg(to, s.st.data_file_open_name, s.st.blocks, s.st.stats);
  return std::string(destination_pending(to));
}

std::optional<std::string> run_score_histogram_svg(const run_session& s) {
  // take_block_count computes the chart before it sets this flag, so the one flag covers both
  // pictures.
  if (!s.st.blocks_made) return std::nullopt;
  destination to = make_memory_destination();
  write_score_histogram_svg(to, s.st.data_file_open_name, s.st.chart, s.st.stats);
  return std::string(destination_pending(to));
}

cell_judgement judge_cell(std::string_view cell) {
  const entry_judgement judged = judge_entry(cell);
  switch (judged.outcome) {
    case entry_outcome::value:
      return {cell_reading::score, judged.value};
    case entry_outcome::empty:
      return {cell_reading::empty, 0.0f};
    case entry_outcome::rejected:
      return {cell_reading::rejected, 0.0f};
    case entry_outcome::end_of_data:
      break;
  }
  return {cell_reading::blank, 0.0f};
}

answer_reading read_answer(awaited question, std::string_view line) {
  // The same two calls as in take_score_range and take_block_count, so the reading given here
  // matches what the run would take.
  const answer_split split = alan(make_answer_line(line));
  answer_reading reading;
  if (question == awaited::score_range) {
    if (const std::optional<score_range> taken = range_from_answer(split)) {
      reading.kept_default = false;
      reading.range = *taken;
    }
  } else if (question == awaited::block_count) {
    const std::optional<std::int32_t> typed = typed_block_count(split);
    // Only typed_block_count tells a typed count from the default; block_count_from_answer gives a
    // count either way.
    reading.kept_default = !typed;
    reading.block_count = block_count_from_answer(split);
  }
  return reading;
}

// Out-of-range widths and decimals are brought to the nearest the renderers take, so
// that a front end's mistake gives a wrong field, never a write past one.
std::string fixed_field_text(float value, int width, int decimals) {
  // The renderer is told the clamped size, not the caller's width: 12 becomes a field of 9 bytes,
  // and 0 a field of 1.
  std::string field(static_cast<std::size_t>(std::clamp(width, 1, 9)), ' ');
  put_fixed(field.data(), value, static_cast<int>(field.size()), std::clamp(decimals, 0, 3));
  return field;
}

std::string change_field_text(float from, float to, int width, int decimals) {
  // Subtracts the unrounded figures, so the result can differ from the change between the rendered
  // ones: 50.04 to 50.06 at one decimal shows 50.0 and 50.1, yet a change of 0.0.
  const float change = to - from;
  return fixed_field_text(change, width, decimals);
}

std::string integer_field_text(std::int32_t value, int width) {
  // Eleven bytes hold the longest 32-bit value, -2147483648, with its sign.
  std::string field(static_cast<std::size_t>(std::clamp(width, 1, 11)), ' ');
  put_integer(field.data(), value, static_cast<int>(field.size()));
  return field;
}

}  // namespace scoredist
