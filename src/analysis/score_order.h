// The stored scores sorted once by value, from which the block table finds each
// block's members and the chart reads its rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "run/run_state.h"

namespace scoredist {

struct score_order {
  std::vector<float> values;         // ascending; NaN left out
  std::vector<std::int32_t> slots;   // where each value stands among the scores, 0-based
};

// Sorts the scores by value, keeping equal values in data order. A radix sort on the
// bits: -0 comes before +0, which compare equal, so the values still ascend.
score_order sort_scores(std::span<const float> scores);

// The order of xp(1) to xp(score_count).
score_order order_scores(const run_state& st);

// The run's score order, sorted the first time a phase needs it: the block table and
// the chart share one, and a run with few blocks and low scores needs none.
struct lazy_score_order {
  const run_state* st = nullptr;
  std::optional<score_order> order;
};

const score_order& the_score_order(lazy_score_order& lazy);

}  // namespace scoredist
