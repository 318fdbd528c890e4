// The stored scores sorted by value, from which a table of many blocks finds each
// block's members.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace scoredist {

struct score_order {
  std::vector<float> values;         // ascending; NaN left out
  std::vector<std::int32_t> slots;   // where each value stands among the scores, 0-based
};

// Sorts the scores by value, keeping equal values in data order. A radix sort on the
// bits: -0 comes before +0, which compare equal, so the values still ascend.
score_order sort_scores(std::span<const float> scores);

}  // namespace scoredist
