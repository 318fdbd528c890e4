/*
 * Collects the blocks' bounds from one walk over the rule and records whether the lower ones can
 * be searched.
 */
#include "analysis/block_rule.h"

namespace scoredist {

block_bounds make_block_bounds(const block_rule& rule) {
  block_bounds bounds;
  // With no block, ascending stays false and lower[0] below is never read from an empty vector.
  if (rule.block_count < 1) return bounds;
  bounds.lower.reserve(static_cast<std::size_t>(rule.block_count));
  for_each_block(rule, [&](std::int32_t, float p1, float p2) {
    bounds.lower.push_back(p1);
    // Overwritten on every visit, so the last block's widened bound remains.
    bounds.last_upper = p2;
  });
  // NaN fails every one of these tests.
  bounds.ascending = bounds.lower[0] <= bounds.lower[0];
  for (std::size_t i = 1; i < bounds.lower.size() && bounds.ascending; ++i) {
    bounds.ascending = bounds.lower[i - 1] <= bounds.lower[i];
  }
  return bounds;
}

}  // namespace scoredist
