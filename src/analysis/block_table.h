// The figures of the block distribution table: each block's members, means, spread,
// deviation figures and stars, from the scores and their deviation values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/block_rule.h"
#include "analysis/score_order.h"

namespace scoredist {

// The figures of one block. A block without members has N 0, every figure 0 and no stars.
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
  std::int32_t file_stars = 0;    // 0 to 20
  std::int32_t screen_stars = 0;  // 0 to 30
};

// The table's scales, fixed by the largest head count.
struct star_scales {
  std::int32_t largest_head_count = 0;
  float file = 1.0f;             // stars per examinee in the table file
  float screen = 1.0f;           // stars per examinee on the screen
  float per_screen_star = 1.0f;  // examinees per star on the screen, 1 / screen
};

// The block record of a run: every block, through for_each_block_row. It keeps a row
// only for the blocks with members, so that it stays as small as the scores whatever
// the block count (any count up to 2147483647 can be asked for); the others, with N 0,
// are made from the rule as they are visited.
struct block_figures {
  block_rule rule;
  star_scales scales;
  std::vector<block_row> rows;  // the blocks with members, in block order
};

// Calls visit(row) for every block of the table in block order, those without members
// included. Always inlined, so that a writer's state stays in registers through a walk
// over a million blocks.
template <typename Visit>
[[gnu::always_inline]] inline void for_each_block_row(const block_figures& blocks, Visit&& visit) {
  // Plain locals: the record is reached through a reference, which any call the visit
  // makes could change for all the compiler knows, and reloading it costs a row a third.
  const block_rule rule = blocks.rule;
  const block_row* next = blocks.rows.data();
  const block_row* const end = next + blocks.rows.size();
  std::int32_t next_number = next != end ? next->number : 0;  // none is 0
  for_each_block(rule, [&](std::int32_t number, float p1, float p2) __attribute__((always_inline)) {
    if (number == next_number) {
      visit(*next);
      ++next;
      next_number = next != end ? next->number : 0;
      return;
    }
    block_row empty;
    empty.number = number;
    empty.p1 = p1;
    empty.p2 = p2;
    visit(static_cast<const block_row&>(empty));
  });
}

// The figures, each block's members found by whichever search suits the blocks. The
// sums run over the scores in data order, so that every block adds its members' scores
// and deviation values in the order of the data file.
block_figures compute_block_figures(std::span<const float> scores, std::span<const float> deviations,
                                    const block_rule& rule);

// The same figures, each block's members found in the score order by one walk over the
// blocks; for any number of blocks.
block_figures compute_block_figures_by_order(std::span<const float> scores, std::span<const float> deviations,
                                             const score_order& order, const block_rule& rule);

// The most blocks whose members are found by a binary search over their bounds.
constexpr std::int32_t bounds_search_limit = 4096;

// The same figures, each score's block found by a binary search over the bounds, which
// needs no score order. Empty when there are more blocks than bounds_search_limit or
// the lower bounds fall somewhere (a negative width, a NaN bound).
std::optional<block_figures> compute_block_figures_by_bounds(std::span<const float> scores,
                                                             std::span<const float> deviations, const block_rule& rule);

}  // namespace scoredist
