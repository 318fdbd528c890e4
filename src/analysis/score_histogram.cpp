#include "analysis/score_histogram.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "analysis/summary_statistics.h"
#include "textio/numeric.h"
#include "textio/record_writer.h"
#include "textio/row_layout.h"

namespace scoredist {
namespace {
constexpr std::int32_t bar_width = 60;

// A score moved so that truncating it gives its whole-number score.
float shifted_for_whole_number(float x) { return x + 0.505f; }
}  // namespace

std::optional<std::int32_t> whole_number_score(float x) { return truncate_to_int32(shifted_for_whole_number(x)); }

namespace {

// The largest count and the scale, from the rows.
void finish_chart(score_chart& chart) {
  for (const chart_row& row : chart.rows) chart.largest_score_count = std::max(chart.largest_score_count, row.count);

  const float bar = static_cast<float>(bar_width);
  const float longest = bar * 0.9f;  // exactly 54
  chart.chart_scale = longest / static_cast<float>(chart.largest_score_count);
}

// score_max is never below 0; a highest score beyond the 32-bit range (or infinite)
// puts the top row at the largest 32-bit value.
std::int32_t top_score_of(float score_max) {
  return whole_number_score(score_max).value_or(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

score_chart compute_score_chart(std::span<const float> scores, float score_max) {
  score_chart chart;
  chart.top_score = top_score_of(score_max);
  // Whole-number scores up to counted_top_limit are counted in a table of one count per
  // whole number; the few above it, such as totals of millions, are sorted.
  // The top is never below 0 in a run (the highest score starts at 0); below 0 no
  // whole number is counted in the table.
  const std::int32_t counted_top = std::clamp(chart.top_score, -1, counted_top_limit);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(counted_top) + 1, 0);
  std::vector<std::int32_t> higher;
  // A score whose shifted value truncates into the table is counted at once, as
  // whole_number_score would count it; everything else takes the long way.
  const float beyond_table = counted_top >= 0 ? static_cast<float>(counted_top) + 1.0f : -1.0f;  // exact
  for (const float x : scores) {
    const float shifted = shifted_for_whole_number(x);
    if (shifted > -1.0f && shifted < beyond_table) {
      ++counts[static_cast<std::size_t>(static_cast<std::int32_t>(shifted))];
      continue;
    }
    const std::optional<std::int32_t> r = whole_number_score(x);
    if (!r || *r < 0 || *r > chart.top_score) continue;
    if (*r <= counted_top) {
      ++counts[static_cast<std::size_t>(*r)];
    } else {
      higher.push_back(*r);
    }
  }
  std::sort(higher.begin(), higher.end(), std::greater<>());
  for (const std::int32_t r : higher) {
    if (chart.rows.empty() || chart.rows.back().score != r) chart.rows.push_back({r, 0});
    ++chart.rows.back().count;
  }
  for (std::size_t k = counts.size(); k-- > 0;) {
    if (counts[k] != 0) chart.rows.push_back({static_cast<std::int32_t>(k), counts[k]});
  }
  finish_chart(chart);
  return chart;
}

std::int32_t chart_stars(std::int32_t count, float chart_scale) {
  const float product = static_cast<float>(count) * chart_scale;
  const float rounded = product + 0.5f;
  return std::clamp(truncate_to_int32(rounded).value_or(0), 0, bar_width);
}

void write_score_histogram(run_state& st) {
  static const field_list separator = record({line_break(), line_break(), repeat(72, {text("-")})});
  static const field_list header =
      record({line_break(), line_break(), spaces(6), text("Max number ="), integer_field(4), spaces(4), text("Scale ="),
              fixed_field(6, 3), spaces(4), text(" Total ="), integer_field(4), spaces(16), text("N"), spaces(3),
              text("D"), spaces(4), text("Acc")});
  static const field_list rule = record({spaces(6), repeat(bar_width + 2, {text("-")})});
  static const field_list row_line = record({integer_field(5), spaces(1), text("|"), repeat(bar_width, {one_char()}),
                                             text("|"), integer_field(4), fixed_field(6, 1), integer_field(5)});

  const score_chart chart =
      compute_score_chart(std::span<const float>(st.xp.data() + 1, static_cast<std::size_t>(st.score_count)), st.score_max);

  write_record(st.table, separator);
  write_record(st.table, header, {chart.largest_score_count, chart.chart_scale, st.score_count});
  write_record(st.table, rule);

  // Each row's values in column order: the score, the 60 bar characters, the count,
  // the deviation value and the running total.
  constexpr std::size_t bar_start = 1;
  constexpr auto bar_length = static_cast<std::size_t>(bar_width);
  constexpr std::size_t after_bar = bar_start + bar_length;
  std::vector<record_value> values(after_bar + 3, record_value(" "));
  row_layout layout = lay_out_row(row_line);
  std::int32_t running_total = 0;
  std::size_t stars_before = 0;  // the bar the values hold from the row before
  for (const chart_row& row : chart.rows) {
    const auto stars = static_cast<std::size_t>(chart_stars(row.count, chart.chart_scale));
    running_total += row.count;
    values[0] = row.score;
    // Only the characters between the two bars' ends change.
    for (std::size_t i = std::min(stars, stars_before); i < std::max(stars, stars_before); ++i) {
      values[bar_start + i] = record_value(i < stars ? "*" : " ");
    }
    stars_before = stars;
    values[after_bar] = row.count;
    values[after_bar + 1] = deviation_value(static_cast<float>(row.score), st.score_mean, st.score_sd);
    values[after_bar + 2] = running_total;
    write_row(st.table, layout, values);
  }
  write_record(st.table, rule);
}

}  // namespace scoredist
