// The score range the block table covers and how many blocks it is cut into: the
// default, and what a typed answer makes of it.
#pragma once

#include <cstdint>
#include <optional>

#include "analysis/block_rule.h"
#include "textio/answer_parser.h"

namespace scoredist {

struct score_range {
  float low = 0.0f;
  float high = 0.0f;
};

// The default upper end for a highest score: 50, 100, ... 400 by steps of 50, then 500.
float default_range_high(float score_max);

// 0 up to the default upper end.
score_range default_range(float score_max);

// The range an answer gives: its first two values, when it has at least two fields.
std::optional<score_range> range_from_answer(const answer_split& answer);

// The block count an answer gives: its first value truncated toward zero, when that is
// 3 or more; none when it is 2 or less, not a number or outside the 32-bit range.
std::optional<std::int32_t> typed_block_count(const answer_split& answer);

// The block count for a parsed answer: the typed one, or 10.
std::int32_t block_count_from_answer(const answer_split& answer);

// (high - low) / count, each step rounded to single precision.
float compute_block_width(float low, float high, std::int32_t count);

// The blocks of a range cut into `count` blocks.
block_rule make_block_rule(const score_range& range, std::int32_t count);

}  // namespace scoredist
