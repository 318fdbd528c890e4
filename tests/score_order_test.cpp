#include "analysis/score_order.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace scoredist {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

TEST(ScoreOrder, AscendingWithTiesInDataOrderAndNoNaN) {
  struct row {
    const char* name;
    std::vector<float> scores;
    std::vector<std::int32_t> slots;  // the expected order, as positions in `scores`
  };
  const row rows[] = {
      {"no scores", {}, {}},
      {"already in order", {1.0f, 2.0f, 3.0f}, {0, 1, 2}},
      {"reversed", {3.0f, 2.0f, 1.0f}, {2, 1, 0}},
      {"ties keep the data order", {70.0f, 50.0f, 70.0f, 50.0f, 70.0f}, {1, 3, 0, 2, 4}},
      {"negatives below positives, the most negative first", {-1.5f, 2.0f, -20.0f, 0.5f, -1.0f}, {2, 0, 4, 3, 1}},
      // They compare equal, so either order ascends; the bits put -0 first.
      {"minus zero before plus zero", {0.0f, -0.0f, 0.0f, -0.0f}, {1, 3, 0, 2}},
      {"NaN left out, infinities at the ends", {nan_value, inf, 5.0f, -inf, -nan_value, 5.0f}, {3, 2, 5, 1}},
      // Keys that differ only in their top byte, or only in their lowest one.
      {"differences in every byte of the bits",
       {std::bit_cast<float>(0x42c80001u), std::bit_cast<float>(0x42c80000u), 2e9f, 1e-40f, 3.0e38f},
       {3, 1, 0, 2, 4}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const score_order order = sort_scores(r.scores);
    EXPECT_EQ(order.slots, r.slots);
    ASSERT_EQ(order.values.size(), r.slots.size());
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(order.values[i]),
                std::bit_cast<std::uint32_t>(r.scores[static_cast<std::size_t>(r.slots[i])]));
    }
  }
}

}  // namespace
}  // namespace scoredist
