#include "analysis/score_histogram.h"

#include <algorithm>
#include <limits>

#include "analysis/summary_statistics.h"
#include "textio/numeric.h"
#include "textio/record_writer.h"
#include "textio/row_layout.h"

namespace scoredist {
namespace {
constexpr std::int32_t bar_width = 60;
}

std::optional<std::int32_t> whole_number_score(float x) {
  const float shifted = x + 0.505f;
  return truncate_to_int32(shifted);
}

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

score_chart compute_score_chart(const score_order& order, float score_max) {
  score_chart chart;
  chart.top_score = top_score_of(score_max);

  // From the top down, a row at a time: the scores of a row stand together, and where
  // they begin is found by a galloping search, so a row of many costs a few looks.
  const std::vector<float>& values = order.values;
  const auto has = [&](std::size_t at, std::int32_t k) { return whole_number_score(values[at]) == k; };
  std::size_t end = values.size();  // the scores from here up are counted or in no row
  while (end > 0) {
    const std::optional<std::int32_t> r = whole_number_score(values[end - 1]);
    if (r && *r < 0) break;  // every score below is in no row either
    if (!r || *r > chart.top_score) {
      --end;
      continue;
    }
    const std::int32_t k = *r;
    std::size_t first = end - 1;  // has(first, k); the row begins at or below it
    for (std::size_t step = 1; first > 0; step *= 2) {
      const std::size_t probe = first >= step ? first - step : 0;
      if (has(probe, k)) {
        first = probe;
        continue;
      }
      // The row begins above the probe and at or below first.
      std::size_t low = probe + 1;
      while (low < first) {
        const std::size_t middle = low + (first - low) / 2;
        if (has(middle, k)) {
          first = middle;
        } else {
          low = middle + 1;
        }
      }
      break;
    }
    chart.rows.push_back({k, static_cast<std::int32_t>(end - first)});
    end = first;
  }
  finish_chart(chart);
  return chart;
}

std::optional<score_chart> compute_score_chart_by_counts(std::span<const float> scores, float score_max) {
  score_chart chart;
  chart.top_score = top_score_of(score_max);
  if (chart.top_score > counted_top_limit) return std::nullopt;
  std::vector<std::int32_t> counts(static_cast<std::size_t>(chart.top_score) + 1, 0);
  for (const float x : scores) {
    const std::optional<std::int32_t> r = whole_number_score(x);
    if (r && *r >= 0 && *r <= chart.top_score) ++counts[static_cast<std::size_t>(*r)];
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

void write_score_histogram(run_state& st, lazy_score_order& order) {
  static const field_list separator = record({line_break(), line_break(), repeat(72, {text("-")})});
  static const field_list header =
      record({line_break(), line_break(), spaces(6), text("Max number ="), integer_field(4), spaces(4), text("Scale ="),
              fixed_field(6, 3), spaces(4), text(" Total ="), integer_field(4), spaces(16), text("N"), spaces(3),
              text("D"), spaces(4), text("Acc")});
  static const field_list rule = record({spaces(6), repeat(bar_width + 2, {text("-")})});
  static const field_list row_line = record({integer_field(5), spaces(1), text("|"), repeat(bar_width, {one_char()}),
                                             text("|"), integer_field(4), fixed_field(6, 1), integer_field(5)});

  // Low scores are counted in a table of one count per whole number; high ones read
  // their rows from the score order.
  const std::span<const float> scores(st.xp.data() + 1, static_cast<std::size_t>(st.score_count));
  std::optional<score_chart> counted = compute_score_chart_by_counts(scores, st.score_max);
  const score_chart chart = counted ? std::move(*counted) : compute_score_chart(the_score_order(order), st.score_max);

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
  for (const chart_row& row : chart.rows) {
    const auto stars = static_cast<std::size_t>(chart_stars(row.count, chart.chart_scale));
    running_total += row.count;
    values[0] = row.score;
    for (std::size_t i = 0; i < bar_length; ++i) values[bar_start + i] = record_value(i < stars ? "*" : " ");
    values[after_bar] = row.count;
    values[after_bar + 1] = deviation_value(static_cast<float>(row.score), st.score_mean, st.score_sd);
    values[after_bar + 2] = running_total;
    write_row(st.table, layout, values);
  }
  write_record(st.table, rule);
}

}  // namespace scoredist
