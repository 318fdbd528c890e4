#include "analysis/block_table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "textio/portable.h"

namespace scoredist {
namespace {

// A block's members: positions `low` to `high` (exclusive) in the score order.
struct member_range {
  std::size_t low = 0;
  std::size_t high = 0;
};

// Finds the members of the blocks in their order. A block whose lower bound is the
// upper bound searched just before (every block after the first, when the bounds
// ascend) starts where the previous one ended, as a shared bound splits the scores
// exactly, and its end is found by a galloping search from there, so an empty block
// costs one comparison, not two binary searches.
struct member_cursor {
  const std::vector<float>& values;
  bool known = false;  // the last search ended at known_low, the first value >= known_bound
  float known_bound = 0.0f;
  std::size_t known_low = 0;
};

[[gnu::noinline]] member_range search_members(member_cursor& cursor, float p1, float p2) {
  const std::vector<float>& values = cursor.values;
  if (!block_can_hold(p1, p2)) {
    cursor.known = false;
    return {};
  }
  const auto first = values.begin();
  const bool continues =
      cursor.known && bit_cast<std::uint32_t>(p1) == bit_cast<std::uint32_t>(cursor.known_bound);
  const std::size_t low =
      continues ? cursor.known_low : static_cast<std::size_t>(first_at_or_above_lower(first, values.end(), p1) - first);
  // Gallop: widen [low, low + step) until it holds the first value not below p2.
  std::size_t begin = low;
  std::size_t step = 1;
  while (begin < values.size() && below_upper(values[begin], p2)) {
    const std::size_t probe = std::min(begin + step, values.size());
    if (probe == values.size() || !below_upper(values[probe - 1], p2)) {
      begin = static_cast<std::size_t>(
          first_not_below_upper(first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(probe), p2) -
          first);
      break;
    }
    begin = probe;
    step *= 2;
  }
  cursor.known = true;
  cursor.known_bound = p2;
  cursor.known_low = begin;
  return {low, begin};
}

[[gnu::always_inline]] inline member_range next_members(member_cursor& cursor, float p1, float p2) {
  // Most blocks of a table of many go on from the block before and hold nothing: the
  // first value not below the last bound is not below this block's upper bound either.
  const std::size_t low = cursor.known_low;
  if (cursor.known && block_can_hold(p1, p2) && bit_cast<std::uint32_t>(p1) == bit_cast<std::uint32_t>(cursor.known_bound) &&
      (low == cursor.values.size() || !below_upper(cursor.values[low], p2))) {
    cursor.known_bound = p2;
    return {low, low};
  }
  return search_members(cursor, p1, p2);
}

float capped_scale(float stars, std::int32_t largest) {
  if (largest == 0) return 1.0f;
  const float scale = stars / static_cast<float>(largest);
  return scale > 1.0f ? 1.0f : scale;
}

// The running sums of one block with members.
struct block_sums {
  float score_sum = 0.0f;
  float deviation_sum = 0.0f;
  float squares = 0.0f;
  // D1 and D2 so far: only a value below 999 gets under the first, only one above 0
  // over the second, so that a block whose members enter neither keeps 0 for it.
  float lowest_deviation = 999.0f;
  float highest_deviation = 0.0f;
};

}  // namespace

namespace {

constexpr std::int32_t in_no_block = -1;

// The blocks with members, in block order (number, bounds and N filled in), and for
// every score the position of its block among them, or in_no_block.
struct block_members {
  std::vector<block_row> rows;
  std::vector<std::int32_t> block_of;
  // The score and deviation value sums of every row, when the members' search already
  // made them in data order; empty otherwise.
  std::vector<block_sums> sums;
};

// Every figure from the members: the sums run over the scores in data order, so that
// every block adds its members' scores and deviation values in the order of the data file.
block_figures figures_of(std::span<const float> scores, std::span<const float> deviations, block_members members,
                         const block_rule& rule) {
  block_figures figures;
  figures.rule = rule;
  figures.rows = std::move(members.rows);
  const std::vector<std::int32_t>& block_of = members.block_of;
  for (const block_row& row : figures.rows) {
    figures.scales.largest_head_count = std::max(figures.scales.largest_head_count, row.n);
  }
  figures.scales.file = capped_scale(20.0f, figures.scales.largest_head_count);
  figures.scales.screen = capped_scale(30.0f, figures.scales.largest_head_count);
  figures.scales.per_screen_star = 1.0f / figures.scales.screen;

  // First visit of every block's members: the sums, then the means.
  std::vector<block_sums> sums = std::move(members.sums);
  if (sums.empty()) {
    sums.resize(figures.rows.size());
    for (std::size_t i = 0; i < scores.size(); ++i) {
      if (block_of[i] == in_no_block) continue;
      block_sums& s = sums[static_cast<std::size_t>(block_of[i])];
      s.score_sum = s.score_sum + scores[i];
      s.deviation_sum = s.deviation_sum + deviations[i];
    }
  }
  for (std::size_t b = 0; b < figures.rows.size(); ++b) {
    block_row& row = figures.rows[b];
    if (row.n == 0) continue;  // a row its caller drops
    const float n = static_cast<float>(row.n);
    row.p_ave = sums[b].score_sum / n;
    row.d_ave = sums[b].deviation_sum / n;
  }

  // Second visit: the squares about P.AVE, and D1, the lowest member deviation value
  // below 999, and D2, the highest above 0; a figure that no member value enters stays 0.
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (block_of[i] == in_no_block) continue;
    const auto b = static_cast<std::size_t>(block_of[i]);
    block_sums& s = sums[b];
    block_row& row = figures.rows[b];
    const float d = scores[i] - row.p_ave;
    const float square = d * d;
    s.squares = s.squares + square;
    const float t = deviations[i];
    if (t < s.lowest_deviation) s.lowest_deviation = t;
    if (t > s.highest_deviation) s.highest_deviation = t;
  }
  for (std::size_t b = 0; b < figures.rows.size(); ++b) {
    block_row& row = figures.rows[b];
    if (row.n == 0) continue;
    const float n = static_cast<float>(row.n);
    row.std_dev = std::sqrt(sums[b].squares / n);
    if (sums[b].lowest_deviation < 999.0f) row.d1 = sums[b].lowest_deviation;
    row.d2 = sums[b].highest_deviation;
    // Truncated, not rounded: the largest block may get one star less than the maximum.
    const float file_stars = n * figures.scales.file;
    const float screen_stars = n * figures.scales.screen;
    row.file_stars = static_cast<std::int32_t>(file_stars);
    row.screen_stars = static_cast<std::int32_t>(screen_stars);
  }
  return figures;
}

}  // namespace

block_figures compute_block_figures_by_order(std::span<const float> scores, std::span<const float> deviations,
                                             const score_order& order, const block_rule& rule) {
  // The walk over the blocks finds each block's members among the sorted scores.
  block_members members;
  std::vector<member_range> ranges;
  member_cursor cursor{order.values};
  for_each_block(rule, [&](std::int32_t number, float p1, float p2) {
    const member_range found = next_members(cursor, p1, p2);
    if (found.low == found.high) return;
    block_row row;
    row.number = number;
    row.p1 = p1;
    row.p2 = p2;
    row.n = static_cast<std::int32_t>(found.high - found.low);
    members.rows.push_back(row);
    ranges.push_back(found);
  });
  members.block_of.assign(scores.size(), in_no_block);
  for (std::size_t b = 0; b < ranges.size(); ++b) {
    for (std::size_t at = ranges[b].low; at < ranges[b].high; ++at) {
      members.block_of[static_cast<std::size_t>(order.slots[at])] = static_cast<std::int32_t>(b);
    }
  }
  return figures_of(scores, deviations, std::move(members), rule);
}

std::optional<block_figures> compute_block_figures_by_bounds(std::span<const float> scores,
                                                             std::span<const float> deviations, const block_rule& rule) {
  if (rule.block_count > bounds_search_limit) return std::nullopt;
  if (rule.block_count < 1) return figures_of(scores, deviations, {{}, std::vector<std::int32_t>(scores.size(), in_no_block), {}}, rule);
  const block_bounds bounds = make_block_bounds(rule);
  // A search needs lower bounds that never fall.
  if (!bounds.ascending) return std::nullopt;
  const std::size_t count = bounds.lower.size();

  // Every block gets a row here, numbered from 1; those left without members go after
  // the figures are made, which a block without members does not enter.
  block_members members;
  members.rows.resize(count);
  for (std::size_t b = 0; b < count; ++b) {
    block_row& row = members.rows[b];
    row.number = static_cast<std::int32_t>(b + 1);
    row.p1 = bounds.lower[b];
    row.p2 = upper_bound_of(bounds, b);
  }
  // The sums come on the way, in data order as the search goes.
  members.block_of.assign(scores.size(), in_no_block);
  members.sums.resize(count);
  const std::span<const float> lower(bounds.lower);
  const float last_upper = bounds.last_upper;
  // Only where the search starts: its rounding, or an infinity for a width of 0, changes
  // no block.
  const float blocks_per_unit = 1.0f / rule.block_width;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const float x = scores[i];
    const std::optional<std::size_t> b = block_holding(lower, last_upper, x, blocks_per_unit);
    if (!b) continue;
    members.block_of[i] = static_cast<std::int32_t>(*b);
    ++members.rows[*b].n;
    block_sums& s = members.sums[*b];
    s.score_sum = s.score_sum + x;
    s.deviation_sum = s.deviation_sum + deviations[i];
  }
  block_figures figures = figures_of(scores, deviations, std::move(members), rule);
  std::erase_if(figures.rows, [](const block_row& row) { return row.n == 0; });
  return figures;
}

block_figures compute_block_figures(std::span<const float> scores, std::span<const float> deviations,
                                    const block_rule& rule) {
  // Few blocks find their members without the score order; many take it.
  std::optional<block_figures> by_bounds = compute_block_figures_by_bounds(scores, deviations, rule);
  if (by_bounds) return std::move(*by_bounds);
  return compute_block_figures_by_order(scores, deviations, sort_scores(scores), rule);
}

}  // namespace scoredist
