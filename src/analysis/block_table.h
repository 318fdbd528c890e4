// The block distribution table (table file), the mini map (screen), hints and notes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/score_order.h"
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

// The table's scales, fixed by the largest head count.
struct star_scales {
  std::int32_t largest_head_count = 0;
  float file = 1.0f;    // stars per examinee in the table file
  float screen = 1.0f;  // stars per examinee on the screen
};

// Calls visit(number, p1, p2) for every block in order. Bounds accumulate by repeated
// single-precision addition, and the last upper bound is widened by a factor 1.001.
// Always inlined, so that the visit's state can stay in registers through the walk.
template <typename Visit>
[[gnu::always_inline]] inline void for_each_block(float range_low, float block_width, std::int32_t block_count,
                                                  Visit&& visit) {
  if (block_count < 1) return;
  float p1 = range_low;
  for (std::int32_t i = 1; i < block_count; ++i) {
    const float p2 = p1 + block_width;
    visit(i, p1, p2);
    p1 = p2;
  }
  const float last_p2 = p1 + block_width;
  visit(block_count, p1, last_p2 * 1.001f);
}

// The scales and the figures of every block that has members. An empty block has every
// figure 0 and no stars.
struct block_figures {
  star_scales scales;
  std::vector<block_row> rows;  // the blocks with members only, in block order
};

// The figures, with each block's members found in the score order by one walk over
// the blocks. The sums run over the scores in data order, so that every block adds its
// members' scores and deviation values in the order of the data file.
block_figures compute_block_figures(std::span<const float> scores, std::span<const float> deviations,
                                    const score_order& order, float range_low, float block_width,
                                    std::int32_t block_count);

// The most blocks whose members are found by a binary search over their bounds.
constexpr std::int32_t bounds_search_limit = 4096;

// The same figures, each score's block found by a binary search over the bounds, which
// needs no score order. Empty when there are more blocks than bounds_search_limit or
// the lower bounds fall somewhere (a negative width, a NaN bound).
std::optional<block_figures> compute_block_figures_by_bounds(std::span<const float> scores,
                                                             std::span<const float> deviations, float range_low,
                                                             float block_width, std::int32_t block_count);

// The table-file row and the screen row of a block, appended at `out`, which has room
// for them; each returns the end.
char* put_table_row(char* out, const block_row& row);
char* put_screen_row(char* out, const block_row& row);

// The most bytes put_table_row and put_screen_row write.
constexpr std::size_t table_row_room = 80;
constexpr std::size_t screen_row_room = 64;

// Writes the block table and its notes to the table file, and the mini map and its
// hints to the screen.
void write_block_table(run_state& st);

}  // namespace scoredist
