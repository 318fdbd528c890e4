/*
 * Settles the score range and block count, from defaults or a parsed answer, and combines them
 * into a block_rule.
 */
#include "analysis/range_and_blocks.h"

#include "textio/numeric.h"

namespace scoredist {

float default_range_high(float score_max) {
  for (float high = 50.0f; high <= 400.0f; high += 50.0f) {
    // The bound is inclusive: a highest score of 100 gives 100, while 100.5 gives 150.
    if (score_max <= high) return high;
  }
  // NaN also ends here, since it fails every comparison above.
  return 500.0f;
}

score_range default_range(float score_max) { return {0.0f, default_range_high(score_max)}; }

std::optional<score_range> range_from_answer(const answer_split& answer) {
  if (answer.count < 2) return std::nullopt;
  return score_range{answer.values[0], answer.values[1]};
}

std::optional<std::int32_t> typed_block_count(const answer_split& answer) {
  // Truncation comes before the limit, so 2.9 becomes 2 and is refused, while 3.7 gives 3.
  const std::optional<std::int32_t> count = truncate_to_int32(answer.values[0]);
  if (!count || *count <= 2) return std::nullopt;
  return count;
}

std::int32_t block_count_from_answer(const answer_split& answer) { return typed_block_count(answer).value_or(10); }

float compute_block_width(float low, float high, std::int32_t count) {
  const float span = high - low;
  return span / static_cast<float>(count);
}

block_rule make_block_rule(const score_range& range, std::int32_t count) {
  return {range.low, compute_block_width(range.low, range.high, count), count};
}

}  // namespace scoredist
