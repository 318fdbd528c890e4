// The chart of head counts per whole-number score that ends the table file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace scoredist {

// x + 0.505 in single precision, truncated toward zero; empty when that is NaN or
// outside the 32-bit range.
std::optional<std::int32_t> whole_number_score(float x);

// The stars of every bar.
constexpr std::int32_t bar_width = 60;

struct chart_row {
  std::int32_t score = 0;          // the whole-number score k
  std::int32_t count = 0;
  std::int32_t stars = 0;          // 0 to bar_width
  float deviation = 0.0f;          // the deviation value of k itself
  std::int32_t running_total = 0;  // the examinees counted on this row and the rows above
};

// The chart record of a run.
struct score_chart {
  std::int32_t top_score = 0;
  std::vector<chart_row> rows;  // from top_score down, scores that occur only
  std::int32_t largest_score_count = 0;
  float chart_scale = 0.0f;
  std::int32_t total = 0;       // the stored scores, counted on a row or not
};

// Counts the scores per whole-number score from 0 to the whole-number score of
// score_max, and gives each row its stars, its deviation value and its running total.
// The cost does not depend on how high the top score is.
score_chart compute_score_chart(std::span<const float> scores, float score_max, float score_mean, float score_sd);

// The highest whole-number score counted in a table of one count per whole number;
// the rows above it come from a sort of the few scores there.
constexpr std::int32_t counted_top_limit = 4095;

// The number of stars for a count: count * scale + 0.5, truncated.
std::int32_t chart_stars(std::int32_t count, float chart_scale);

}  // namespace scoredist
