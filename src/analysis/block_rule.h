// The rule that cuts the score range into blocks, in one place: the bounds, which
// block a score is in, and the notes that tell the reader of the table file.
#pragma once

#include <cstdint>
#include <string_view>

namespace scoredist {

// The blocks of a run: `block_count` blocks from `range_low`, each `block_width` wide.
struct block_rule {
  float range_low = 0.0f;
  float block_width = 0.0f;
  std::int32_t block_count = 0;  // no block when below 1
};

// The last block's upper bound is widened by this factor, so that a score at the top
// of the range still counts in the last block.
constexpr float last_bound_widening = 1.001f;

// Calls visit(number, p1, p2) for every block in order, numbered from 1. Each lower
// bound is the upper bound before it; the bounds accumulate by repeated single-precision
// addition, and the last upper bound is widened. Always inlined, so that the visit's
// state can stay in registers through a walk over a million blocks.
template <typename Visit>
[[gnu::always_inline]] inline void for_each_block(const block_rule& rule, Visit&& visit) {
  if (rule.block_count < 1) return;
  float p1 = rule.range_low;
  for (std::int32_t i = 1; i < rule.block_count; ++i) {
    const float p2 = p1 + rule.block_width;
    visit(i, p1, p2);
    p1 = p2;
  }
  const float last_p2 = p1 + rule.block_width;
  visit(rule.block_count, p1, last_p2 * last_bound_widening);
}

// A block holds the scores x with p1 <= x < p2: a score on a bound is in the upper
// block, NaN is in none, and a block whose bounds do not ascend holds nothing. The two
// halves are apart for the searches over sorted scores.
inline bool at_or_above_lower(float x, float p1) { return p1 <= x; }
inline bool below_upper(float x, float p2) { return x < p2; }
inline bool block_holds(float p1, float p2, float x) { return at_or_above_lower(x, p1) && below_upper(x, p2); }

// What the table file's notes say of the rule (their wording stays as the users know it,
// even where it is loose: the last P2 is the widened top of the range).
constexpr std::string_view block_range_note = " ○ 各ブロックの得点範囲は P1 ≦ 得点 ＜ P2 ";
constexpr std::string_view last_block_note = "    ただし，最後のブロックでは P2 の値は P2 = 1.01×最高点";

}  // namespace scoredist
