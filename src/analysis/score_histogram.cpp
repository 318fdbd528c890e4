#include "analysis/score_histogram.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "analysis/summary_statistics.h"
#include "textio/numeric.h"

namespace scoredist {
namespace {

// A score moved so that truncating it gives its whole-number score.
float shifted_for_whole_number(float x) { return x + 0.505f; }
}  // namespace

std::optional<std::int32_t> whole_number_score(float x) { return truncate_to_int32(shifted_for_whole_number(x)); }

namespace {

// The largest count and the scale, then each row's stars, deviation value and running
// total, from the top row down.
void finish_chart(score_chart& chart, float score_mean, float score_sd) {
  for (const chart_row& row : chart.rows) chart.largest_score_count = std::max(chart.largest_score_count, row.count);

  const float bar = static_cast<float>(bar_width);
  const float longest = bar * 0.9f;  // exactly 54
  chart.chart_scale = longest / static_cast<float>(chart.largest_score_count);
  std::int32_t running_total = 0;
  for (chart_row& row : chart.rows) {
    row.stars = chart_stars(row.count, chart.chart_scale);
    row.deviation = deviation_value(static_cast<float>(row.score), score_mean, score_sd);
    running_total += row.count;
    row.running_total = running_total;
  }
}

// score_max is never below 0; a highest score beyond the 32-bit range (or infinite)
// puts the top row at the largest 32-bit value.
std::int32_t top_score_of(float score_max) {
  return whole_number_score(score_max).value_or(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

score_chart compute_score_chart(std::span<const float> scores, float score_max, float score_mean, float score_sd) {
  score_chart chart;
  chart.total = static_cast<std::int32_t>(scores.size());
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
  finish_chart(chart, score_mean, score_sd);
  return chart;
}

std::int32_t chart_stars(std::int32_t count, float chart_scale) {
  const float product = static_cast<float>(count) * chart_scale;
  const float rounded = product + 0.5f;
  return std::clamp(truncate_to_int32(rounded).value_or(0), 0, bar_width);
}

}  // namespace scoredist
