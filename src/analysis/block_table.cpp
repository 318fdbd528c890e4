#include "analysis/block_table.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "textio/numeric.h"
#include "textio/record_writer.h"
#include "textio/row_layout.h"

namespace scoredist {

score_index make_score_index(std::span<const float> scores, std::span<const float> deviations) {
  score_index index;
  index.scores = scores;
  index.deviations = deviations;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (!std::isnan(scores[i])) index.sorted_slots.push_back(static_cast<std::int32_t>(i));
  }
  // Stable, so equal values (and -0 beside +0) keep their data order.
  std::stable_sort(index.sorted_slots.begin(), index.sorted_slots.end(), [&](std::int32_t a, std::int32_t b) {
    return scores[static_cast<std::size_t>(a)] < scores[static_cast<std::size_t>(b)];
  });
  index.sorted_values.reserve(index.sorted_slots.size());
  for (const std::int32_t slot : index.sorted_slots) index.sorted_values.push_back(scores[static_cast<std::size_t>(slot)]);
  return index;
}

member_range find_members(const score_index& index, float p1, float p2) {
  // No x has p1 <= x < p2 then.
  if (!(p1 < p2)) return {};
  const auto& v = index.sorted_values;
  const auto low = std::lower_bound(v.begin(), v.end(), p1);
  const auto high = std::lower_bound(low, v.end(), p2);
  return {static_cast<std::size_t>(low - v.begin()), static_cast<std::size_t>(high - v.begin())};
}

namespace {

// Finds the members of the blocks in their order. A block whose lower bound is the
// upper bound searched just before (every block after the first, when the bounds
// ascend) starts where the previous one ended, and its end is found by a galloping
// search from there, so an empty block costs one comparison, not two binary searches.
// Gives exactly what find_members gives.
struct member_cursor {
  const std::vector<float>& values;
  bool known = false;       // the last search ended at known_low, the first value >= known_bound
  float known_bound = 0.0f;
  std::size_t known_low = 0;
};

member_range next_members(member_cursor& cursor, float p1, float p2) {
  const std::vector<float>& values = cursor.values;
  if (!(p1 < p2)) {
    cursor.known = false;
    return {};
  }
  const auto first = values.begin();
  const bool continues =
      cursor.known && std::bit_cast<std::uint32_t>(p1) == std::bit_cast<std::uint32_t>(cursor.known_bound);
  const std::size_t low =
      continues ? cursor.known_low : static_cast<std::size_t>(std::lower_bound(first, values.end(), p1) - first);
  // Gallop: widen [low, low + step) until it holds the first value not below p2.
  std::size_t begin = low;
  std::size_t step = 1;
  while (begin < values.size() && values[begin] < p2) {
    const std::size_t probe = std::min(begin + step, values.size());
    if (probe == values.size() || !(values[probe - 1] < p2)) {
      begin = static_cast<std::size_t>(
          std::lower_bound(first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(probe), p2) -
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

float capped_scale(float stars, std::int32_t largest) {
  if (largest == 0) return 1.0f;
  const float scale = stars / static_cast<float>(largest);
  return scale > 1.0f ? 1.0f : scale;
}

}  // namespace

star_scales compute_star_scales(const score_index& index, float range_low, float block_width, std::int32_t block_count) {
  star_scales scales;
  member_cursor cursor{index.sorted_values};
  for_each_block(range_low, block_width, block_count, [&](std::int32_t, float p1, float p2) {
    const member_range members = next_members(cursor, p1, p2);
    scales.largest_head_count = std::max(scales.largest_head_count, static_cast<std::int32_t>(members.high - members.low));
  });
  scales.file = capped_scale(20.0f, scales.largest_head_count);
  scales.screen = capped_scale(30.0f, scales.largest_head_count);
  return scales;
}

block_row compute_block_row(score_index& index, const star_scales& scales, std::int32_t number, float p1, float p2,
                            member_range range) {
  block_row row;
  row.number = number;
  row.p1 = p1;
  row.p2 = p2;
  // The sums run in data order, as a loop over all scores would add them.
  auto& members = index.scratch;
  members.assign(index.sorted_slots.begin() + static_cast<std::ptrdiff_t>(range.low),
                 index.sorted_slots.begin() + static_cast<std::ptrdiff_t>(range.high));
  std::sort(members.begin(), members.end());
  row.n = static_cast<std::int32_t>(members.size());
  if (row.n == 0) return row;  // every figure and star count stays 0

  float score_sum = 0.0f;
  float deviation_sum = 0.0f;
  for (const std::int32_t m : members) {
    score_sum = score_sum + index.scores[static_cast<std::size_t>(m)];
    deviation_sum = deviation_sum + index.deviations[static_cast<std::size_t>(m)];
  }
  const float n = static_cast<float>(row.n);
  row.p_ave = score_sum / n;
  row.d_ave = deviation_sum / n;

  // D1 is the lowest member deviation value below 999 and D2 the highest above 0;
  // a figure that no member value enters stays 0.
  float squares = 0.0f;
  bool has_d1 = false;
  bool has_d2 = false;
  for (const std::int32_t m : members) {
    const float x = index.scores[static_cast<std::size_t>(m)];
    const float d = x - row.p_ave;
    const float square = d * d;
    squares = squares + square;
    const float t = index.deviations[static_cast<std::size_t>(m)];
    if (t < 999.0f && (!has_d1 || t < row.d1)) {
      row.d1 = t;
      has_d1 = true;
    }
    if (t > 0.0f && (!has_d2 || t > row.d2)) {
      row.d2 = t;
      has_d2 = true;
    }
  }
  row.std_dev = std::sqrt(squares / n);

  // Truncated, not rounded: the largest block may get one star less than the maximum.
  const float file_stars = n * scales.file;
  const float screen_stars = n * scales.screen;
  row.file_stars = static_cast<std::int32_t>(file_stars);
  row.screen_stars = static_cast<std::int32_t>(screen_stars);
  return row;
}

namespace {

// A bound written as an integer field: truncated, or the asterisk fill when it is NaN
// or beyond the 32-bit range (INT32_MIN is too wide for the field).
std::int32_t bound_for_field(float bound) {
  return truncate_to_int32(bound).value_or(INT32_MIN);
}

}  // namespace

void write_block_table(run_state& st) {
  static const field_list heading = record({line_break(), text(" 各ブロックごとの得点分布"), spaces(5),
                                            text("[ブロック数 ="), integer_field(4), text("]")});
  static const field_list header =
      record({text(" Block"), text(tab_separator), text(" P1"), text(tab_separator), text(" P2"), text(tab_separator),
              text("P.AVE"), text(tab_separator), text("  STD"), text(tab_separator), text(" D1"), text(tab_separator),
              text(" D2"), text(tab_separator), text("D.AVE"), text(tab_separator), text("  N"), text(tab_separator),
              text("mini map")});
  static const field_list map_heading =
      record({line_break(), spaces(3), text("おおよその分布   (* ="), fixed_field(5, 1), text(" 人)"), line_break(),
              spaces(10), text("Block  平均点  人数   mini map")});
  static const field_list table_row = record(
      {integer_field(3), text("]"), text(tab_separator), integer_field(3), text(tab_separator), integer_field(3),
       text(tab_separator), fixed_field(6, 2), text(tab_separator), fixed_field(6, 2), text(tab_separator),
       fixed_field(6, 2), text(tab_separator), fixed_field(6, 2), text(tab_separator), fixed_field(5, 2),
       text(tab_separator), integer_field(3), text(tab_separator), repeat(20, {one_char()})});
  static const field_list screen_row = record(
      {spaces(10), integer_field(4), text("]"), fixed_field(8, 1), integer_field(6), spaces(3), repeat(30, {one_char()})});
  static const field_list hints = record({line_break(), spaces(3),
                                          text("★きれいな分布なっていなければ分割数を変更してもう一度計算して下さい．"),
                                          line_break(), spaces(5), text("・グラフがギザギザしている → 分割数を減らす"),
                                          line_break(), spaces(5), text("・グラフがのっぺりしている → 分割数を増やす")});
  static const field_list notes = record({
      line_break(),
      text(" ○ 各ブロックの得点範囲は P1 ≦ 得点 ＜ P2 "), line_break(),
      text("    ただし，最後のブロックでは P2 の値は P2 = 1.01×最高点"), line_break(),
      text(" ○ P.AVE はそのブロックの平均点．ただし，誰もいないときは 0．"), line_break(),
      text(" ○ STD はP.AVEの標準偏差．"), line_break(),
      text(" ○ D1 と D2 はそれぞれ P1 と P2 の偏差値．"), line_break(),
      text(" ○ D.Ave は平均偏差値．"), line_break(),
      text(" ○ N は分布人数．"), line_break(),
      text(" □ Excelで分布グラフをつくるなら…"), line_break(),
      text("     P.AVE と N の散布図 → 得点-人数のグラフ"), line_break(),
      text("     D.AVE と N の散布図 → 偏差値-人数のグラフ"),
  });

  write_record(st.table, heading, {st.block_count});
  write_record(st.table, header);

  const auto count = static_cast<std::size_t>(st.score_count);
  score_index index = make_score_index(std::span<const float>(st.xp.data() + 1, count),
                                       std::span<const float>(st.sig.data() + 1, count));
  const star_scales scales = compute_star_scales(index, st.range_low, st.block_width, st.block_count);

  const float per_star = 1.0f / scales.screen;
  write_record(st.screen, map_heading, {per_star});

  // Each row's values in column order: the figures, then as many stars as it has.
  constexpr std::size_t table_figures = 9;
  constexpr std::size_t screen_figures = 3;
  std::vector<record_value> table_values(table_figures + 20, record_value("*"));
  std::vector<record_value> screen_values(screen_figures + 30, record_value("*"));
  row_layout table_layout = lay_out_row(table_row);
  row_layout screen_layout = lay_out_row(screen_row);

  member_cursor cursor{index.sorted_values};
  for_each_block(st.range_low, st.block_width, st.block_count, [&](std::int32_t number, float p1, float p2) {
    const member_range members = next_members(cursor, p1, p2);
    // An empty block has every figure 0, as compute_block_row gives it.
    const block_row row =
        members.low == members.high ? block_row{number, p1, p2} : compute_block_row(index, scales, number, p1, p2, members);
    table_values[0] = row.number;
    table_values[1] = bound_for_field(row.p1);
    table_values[2] = bound_for_field(row.p2);
    table_values[3] = row.p_ave;
    table_values[4] = row.std_dev;
    table_values[5] = row.d1;
    table_values[6] = row.d2;
    table_values[7] = row.d_ave;
    table_values[8] = row.n;
    write_row(st.table, table_layout,
              std::span<const record_value>(table_values.data(),
                                            table_figures + static_cast<std::size_t>(std::min(row.file_stars, 20))));
    screen_values[0] = row.number;
    screen_values[1] = row.p_ave;
    screen_values[2] = row.n;
    write_row(st.screen, screen_layout,
              std::span<const record_value>(screen_values.data(),
                                            screen_figures + static_cast<std::size_t>(std::min(row.screen_stars, 30))));
  });

  write_record(st.screen, hints);
  write_record(st.table, notes);
}

}  // namespace scoredist
