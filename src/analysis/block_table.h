// The block distribution table (table file), the mini map (screen), hints and notes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "run/run_state.h"

namespace scoredist {

// The figures of one block.
struct block_row {
  std::int32_t number = 0;
  float p1 = 0.0f;
  float p2 = 0.0f;  // for the last block, after its widening
  std::int32_t n = 0;
  float p_ave = 0.0f;
  float std_dev = 0.0f;
  float d1 = 0.0f;
  float d2 = 0.0f;
  float d_ave = 0.0f;
  std::int32_t file_stars = 0;
  std::int32_t screen_stars = 0;
};

// The scores sorted once by value (NaN left out, ties in data order), so that the
// members of any block are found by two binary searches.
struct score_index {
  std::span<const float> scores;      // xp(1) .. xp(score_count)
  std::span<const float> deviations;  // sig(1) .. sig(score_count)
  std::vector<float> sorted_values;
  std::vector<std::int32_t> sorted_slots;  // 0-based positions in `scores`
  std::vector<std::int32_t> scratch;
};

score_index make_score_index(std::span<const float> scores, std::span<const float> deviations);

// The table's scales, fixed by the largest head count.
struct star_scales {
  std::int32_t largest_head_count = 0;
  float file = 1.0f;    // stars per examinee in the table file
  float screen = 1.0f;  // stars per examinee on the screen
};

// Calls visit(number, p1, p2) for every block in order. Bounds accumulate by repeated
// single-precision addition, and the last upper bound is widened by a factor 1.001.
template <typename Visit>
void for_each_block(float range_low, float block_width, std::int32_t block_count, Visit&& visit) {
  float p1 = range_low;
  // A 64-bit counter, so that a block count of 2147483647 cannot overflow it.
  for (std::int64_t i = 1; i <= block_count; ++i) {
    float p2 = p1 + block_width;
    if (i == block_count) p2 = p2 * 1.001f;
    visit(static_cast<std::int32_t>(i), p1, p2);
    p1 = p2;
  }
}

// The first pass: the largest head count and the star scales it gives.
star_scales compute_star_scales(const score_index& index, float range_low, float block_width, std::int32_t block_count);

// A block's members: positions `low` to `high` (exclusive) in the index's sorted order.
struct member_range {
  std::size_t low = 0;
  std::size_t high = 0;
};

// The members of [p1, p2); empty when p1 < p2 fails (including a NaN bound).
member_range find_members(const score_index& index, float p1, float p2);

// Every figure of one block, from its members visited in data order.
block_row compute_block_row(score_index& index, const star_scales& scales, std::int32_t number, float p1, float p2,
                            member_range members);

// Writes the block table and its notes to the table file, and the mini map and its
// hints to the screen.
void write_block_table(run_state& st);

}  // namespace scoredist
