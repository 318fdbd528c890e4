// The rule that cuts the score range into blocks, in one place: the bounds, which
// block a score is in, and the notes that tell the reader of the table file.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace scoredist {

// The blocks of a run: `block_count` blocks from `range_low`, each `block_width` wide.
struct block_rule {
  float range_low = 0.0f;
  float block_width = 0.0f;
  std::int32_t block_count = 0;  // no block when below 1
};

// The last block's upper bound is multiplied by this factor. A positive top gains a
// thousandth of itself, so that a score at the top of a range that ends above 0 counts
// in the last block (100 becomes 100.1). A top of 0 stays 0 and a negative top moves a
// thousandth of itself further down: a score there, or at the top, is in no block.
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
// block, NaN is in none. The two halves are apart for the searches over sorted scores.
inline bool at_or_above_lower(float x, float p1) { return p1 <= x; }
inline bool below_upper(float x, float p2) { return x < p2; }
inline bool block_holds(float p1, float p2, float x) { return at_or_above_lower(x, p1) && below_upper(x, p2); }

// Whether a block with these bounds can hold any score: one whose bounds do not ascend
// (a NaN bound included) holds nothing.
inline bool block_can_hold(float p1, float p2) { return p1 < p2; }

// A bound shared by two blocks splits the scores exactly: each is either below it, in
// the block before, or at or above it, in the block after. So over ascending scores the
// members of a block begin where those of the block before it ended.

// Over ascending scores without NaN: the first at or above the lower bound `p1`, where a
// block's members begin, and the first not below the upper bound `p2`, where they end.
template <typename It>
It first_at_or_above_lower(It first, It last, float p1) {
  return std::partition_point(first, last, [p1](float x) { return !at_or_above_lower(x, p1); });
}
template <typename It>
It first_not_below_upper(It first, It last, float p2) {
  return std::partition_point(first, last, [p2](float x) { return below_upper(x, p2); });
}

// Every block's bounds at once, for finding the block a score is in.
struct block_bounds {
  std::vector<float> lower;   // each block's P1, in block order
  float last_upper = 0.0f;    // the last block's P2, widened
  bool ascending = false;     // no lower bound falls and none is NaN: they can be searched
};

block_bounds make_block_bounds(const block_rule& rule);

// Block b's upper bound (0-based): the next block's lower bound, the last one's widened own.
inline float upper_bound_of(const block_bounds& bounds, std::size_t b) {
  return b + 1 < bounds.lower.size() ? bounds.lower[b + 1] : bounds.last_upper;
}

// The last block whose lower bound is not above x, or lower.size() when there is none
// (for NaN as well).
// The bounds rise by about one width a block, so x's distance from the first one in
// widths (times `blocks_per_unit`, 1 / block_width, a multiplication being quicker than a
// division) tells where to look; a few steps from there settle it, and a binary search
// takes the rest.
inline std::size_t last_lower_bound_not_above(std::span<const float> lower, float x, float blocks_per_unit) {
  const std::size_t count = lower.size();
  const float widths = (x - lower[0]) * blocks_per_unit;  // only a guess: any value will do
  std::size_t b = 0;
  if (widths >= static_cast<float>(count)) {
    b = count - 1;
  } else if (widths > 0.0f) {
    b = static_cast<std::size_t>(widths);
  }
  for (int step = 0; step < 4; ++step) {
    if (!at_or_above_lower(x, lower[b])) {
      if (b == 0) return count;
      --b;
    } else if (b + 1 < count && at_or_above_lower(x, lower[b + 1])) {
      ++b;
    } else {
      return b;
    }
  }
  // The first bound above x; the one before it, if any, is the last not above it.
  const auto above = static_cast<std::size_t>(
      std::partition_point(lower.begin(), lower.end(), [x](float p1) { return at_or_above_lower(x, p1); }) -
      lower.begin());
  return above == 0 ? count : above - 1;
}

// The block that holds x (0-based), or none: `lower` are the blocks' lower bounds, at
// least one and ascending, `last_upper` the last block's upper bound. `blocks_per_unit`
// (1 / block_width) tells where to start looking, and any value gives the same answer.
// Inline, with the bounds as plain values: a table of few blocks asks it for every score.
inline std::optional<std::size_t> block_holding(std::span<const float> lower, float last_upper, float x,
                                                float blocks_per_unit) {
  assert(!lower.empty());
  // A score's block can only be the last one whose lower bound is not above it.
  const std::size_t b = last_lower_bound_not_above(lower, x, blocks_per_unit);
  if (b == lower.size()) return std::nullopt;
  const float upper = b + 1 < lower.size() ? lower[b + 1] : last_upper;
  if (!block_holds(lower[b], upper, x)) return std::nullopt;
  return b;
}

// What the table file's notes say of the rule (their wording stays as the users know it,
// even where it is loose: the last P2 is the top of the range times 1.001, not 1.01 times
// the highest score).
constexpr std::string_view block_range_note = " ○ 各ブロックの得点範囲は P1 ≦ 得点 ＜ P2 ";
constexpr std::string_view last_block_note = "    ただし，最後のブロックでは P2 の値は P2 = 1.01×最高点";

}  // namespace scoredist
