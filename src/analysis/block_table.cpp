#include "analysis/block_table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "textio/number_render.h"
#include "textio/numeric.h"
#include "textio/portable.h"
#include "textio/record_writer.h"

namespace scoredist {
namespace {

// A block's members: positions `low` to `high` (exclusive) in the score order.
struct member_range {
  std::size_t low = 0;
  std::size_t high = 0;
};

// Finds the members of the blocks in their order. A block whose lower bound is the
// upper bound searched just before (every block after the first, when the bounds
// ascend) starts where the previous one ended, and its end is found by a galloping
// search from there, so an empty block costs one comparison, not two binary searches.
// A block with p1 < p2 false (a NaN bound included) has no member: no x has p1 <= x < p2.
struct member_cursor {
  const std::vector<float>& values;
  bool known = false;  // the last search ended at known_low, the first value >= known_bound
  float known_bound = 0.0f;
  std::size_t known_low = 0;
};

[[gnu::noinline]] member_range search_members(member_cursor& cursor, float p1, float p2) {
  const std::vector<float>& values = cursor.values;
  if (!(p1 < p2)) {
    cursor.known = false;
    return {};
  }
  const auto first = values.begin();
  const bool continues =
      cursor.known && bit_cast<std::uint32_t>(p1) == bit_cast<std::uint32_t>(cursor.known_bound);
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

[[gnu::always_inline]] inline member_range next_members(member_cursor& cursor, float p1, float p2) {
  // Most blocks of a table of many go on from the block before and hold nothing: the
  // first value not below the last bound is not below this block's upper bound either.
  const std::size_t low = cursor.known_low;
  if (cursor.known && p1 < p2 && bit_cast<std::uint32_t>(p1) == bit_cast<std::uint32_t>(cursor.known_bound) &&
      (low == cursor.values.size() || !(cursor.values[low] < p2))) {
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
block_figures figures_of(std::span<const float> scores, std::span<const float> deviations, block_members members) {
  block_figures figures;
  figures.rows = std::move(members.rows);
  const std::vector<std::int32_t>& block_of = members.block_of;
  for (const block_row& row : figures.rows) {
    figures.scales.largest_head_count = std::max(figures.scales.largest_head_count, row.n);
  }
  figures.scales.file = capped_scale(20.0f, figures.scales.largest_head_count);
  figures.scales.screen = capped_scale(30.0f, figures.scales.largest_head_count);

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

block_figures compute_block_figures(std::span<const float> scores, std::span<const float> deviations,
                                    const score_order& order, float range_low, float block_width,
                                    std::int32_t block_count) {
  // The walk over the blocks finds each block's members among the sorted scores.
  block_members members;
  std::vector<member_range> ranges;
  member_cursor cursor{order.values};
  for_each_block(range_low, block_width, block_count, [&](std::int32_t number, float p1, float p2) {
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
  return figures_of(scores, deviations, std::move(members));
}

namespace {

// The last block whose lower bound is not above x, or p1s.size() when there is none.
// The bounds rise by about one width a block, so x's distance from the first one in
// widths tells where to look; a few steps from there settle it, and a binary search
// takes the rest. For NaN any block comes back, which no membership test passes.
std::size_t last_bound_not_above(const std::vector<float>& p1s, float x, float block_width) {
  const std::size_t count = p1s.size();
  const float widths = (x - p1s[0]) / block_width;  // only a guess: any value will do
  std::size_t b = 0;
  if (widths >= static_cast<float>(count)) {
    b = count - 1;
  } else if (widths > 0.0f) {
    b = static_cast<std::size_t>(widths);
  }
  for (int step = 0; step < 4; ++step) {
    if (p1s[b] > x) {
      if (b == 0) return count;
      --b;
    } else if (b + 1 < count && p1s[b + 1] <= x) {
      ++b;
    } else {
      return b;
    }
  }
  const auto above = static_cast<std::size_t>(std::upper_bound(p1s.begin(), p1s.end(), x) - p1s.begin());
  return above == 0 ? count : above - 1;
}

}  // namespace

std::optional<block_figures> compute_block_figures_by_bounds(std::span<const float> scores,
                                                             std::span<const float> deviations, float range_low,
                                                             float block_width, std::int32_t block_count) {
  if (block_count > bounds_search_limit) return std::nullopt;
  const auto count = static_cast<std::size_t>(block_count);
  std::vector<float> p1s;
  p1s.reserve(count);
  float last_p2 = 0.0f;
  for_each_block(range_low, block_width, block_count, [&](std::int32_t, float p1, float p2) {
    p1s.push_back(p1);
    last_p2 = p2;
  });
  // A binary search needs lower bounds that never fall (NaN fails the test as well).
  for (std::size_t i = 1; i < count; ++i) {
    if (!(p1s[i - 1] <= p1s[i])) return std::nullopt;
  }
  if (count == 0 || !(p1s[0] <= p1s[0])) return std::nullopt;

  // A score's block can only be the last one whose lower bound is not above it; every
  // block's upper bound is the next one's lower bound, the last one's its widened own.
  // Every block gets a row here, numbered from 1; those left without members go after
  // the figures are made, which a block without members does not enter.
  block_members members;
  members.rows.resize(count);
  for (std::size_t b = 0; b < count; ++b) {
    block_row& row = members.rows[b];
    row.number = static_cast<std::int32_t>(b + 1);
    row.p1 = p1s[b];
    row.p2 = b + 1 < count ? p1s[b + 1] : last_p2;
  }
  // The sums come on the way, in data order as the search goes.
  members.block_of.assign(scores.size(), in_no_block);
  members.sums.resize(count);
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const float x = scores[i];
    const std::size_t b = last_bound_not_above(p1s, x, block_width);
    if (b == count) continue;
    if (!(x >= p1s[b] && x < members.rows[b].p2)) continue;
    members.block_of[i] = static_cast<std::int32_t>(b);
    ++members.rows[b].n;
    block_sums& s = members.sums[b];
    s.score_sum = s.score_sum + x;
    s.deviation_sum = s.deviation_sum + deviations[i];
  }
  block_figures figures = figures_of(scores, deviations, std::move(members));
  std::erase_if(figures.rows, [](const block_row& row) { return row.n == 0; });
  return figures;
}

namespace {

// The fields of 0 to 999 in 3 bytes and of 0 to 9999 in 4, right-aligned, made once:
// a table of a million rows writes its block numbers and bounds from them.
template <std::size_t width, std::size_t count>
constexpr std::array<char, width * count> aligned_digits() {
  std::array<char, width * count> table{};
  for (std::size_t v = 0; v < count; ++v) {
    std::size_t rest = v;
    for (std::size_t i = width; i-- > 0;) {
      table[v * width + i] = (i + 1 == width || rest != 0) ? static_cast<char>('0' + rest % 10) : ' ';
      rest /= 10;
    }
  }
  return table;
}

char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

constexpr auto digits3 = aligned_digits<3, 1000>();
constexpr auto digits4 = aligned_digits<4, 10000>();

// Block numbers past the field, the rows of a table of a million blocks, are stars.
char* put_integer3(char* out, std::int32_t v) {
  if (v > 999) return put_text(out, "***");
  if (v < 0) return put_integer(out, v, 3);
  std::memcpy(out, digits3.data() + 3 * v, 3);
  return out + 3;
}

char* put_integer4(char* out, std::int32_t v) {
  if (v > 9999) return put_text(out, "****");
  if (v < 0) return put_integer(out, v, 4);
  std::memcpy(out, digits4.data() + 4 * v, 4);
  return out + 4;
}

char* put_stars(char* out, std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  std::memset(out, '*', n);
  return out + n;
}

// A bound written as an integer field: truncated, or the asterisk fill when it is NaN
// or beyond the 32-bit range (INT32_MIN is too wide for the field).
std::int32_t bound_for_field(float bound) { return truncate_to_int32(bound).value_or(INT32_MIN); }

}  // namespace

namespace {

// The rows of the block table go to the table file and the screen through room taken
// for many rows at a time. Each output's pending rows are handed on, and written out,
// exactly when rows given one by one would be: after a row that brings a buffer to its
// limit, or after every row where every line shows at once; and before one output is
// written out, the other's rows are handed on, so that a stop there leaves both with
// every row before it, as rows given one by one would.
struct row_room {
  destination& to;
  bool per_line = to.flush_each_record;
  char* base = nullptr;  // the start of the buffer while the room is open
  char* at = nullptr;    // where the next row goes; null while no room is held
  char* end = nullptr;
};

constexpr std::size_t rows_per_room = 64;

[[gnu::always_inline]] inline void hand_on(row_room& r) {
  if (r.at == nullptr) return;
  destination_commit(r.to, r.at);
  r.base = r.at = r.end = nullptr;
}

struct room_span {
  char* base;
  char* at;
  char* end;
};

// Hands on what is pending up to `pending` (if anything) and takes fresh room. The room
// itself is not passed, so that it can live in registers.
[[gnu::noinline]] room_span take_room(destination& to, char* pending, bool per_line, std::size_t most) {
  if (pending != nullptr) destination_commit(to, pending);
  const std::size_t want = per_line ? most : most * rows_per_room;
  char* const at = destination_reserve(to, want);
  return {to.buffer.get(), at, at + want};
}

// Where the next row of at most `most` bytes goes.
[[gnu::always_inline]] inline char* room_for_row(row_room& r, std::size_t most) {
  if (static_cast<std::size_t>(r.end - r.at) < most) {
    const room_span fresh = take_room(r.to, r.at, r.per_line, most);
    r.base = fresh.base;
    r.at = fresh.at;
    r.end = fresh.end;
  }
  return r.at;
}

// The row went up to `end`; `other` is the other output's room.
[[gnu::always_inline]] inline void row_done(row_room& r, row_room& other, char* end) {
  r.at = end;
  if (r.per_line || static_cast<std::size_t>(end - r.base) >= destination_buffer_limit) {
    hand_on(other);
    hand_on(r);
  }
}

}  // namespace

char* put_table_row(char* out, const block_row& row) {
  out = put_integer3(out, row.number);
  out = put_text(out, "]\t");
  out = put_integer3(out, bound_for_field(row.p1));
  *out++ = '\t';
  out = put_integer3(out, bound_for_field(row.p2));
  if (row.n == 0) {
    // Every figure of an empty block is 0 and it has no stars.
    return put_text(out, "\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t\n");
  }
  const float sixes[] = {row.p_ave, row.std_dev, row.d1, row.d2};
  for (const float figure : sixes) {
    *out++ = '\t';
    out = put_fixed(out, figure, 6, 2);
  }
  *out++ = '\t';
  out = put_fixed(out, row.d_ave, 5, 2);
  *out++ = '\t';
  out = put_integer3(out, row.n);
  *out++ = '\t';
  out = put_stars(out, std::clamp(row.file_stars, 0, 20));
  *out++ = '\n';
  return out;
}

char* put_screen_row(char* out, const block_row& row) {
  out = put_text(out, "          ");
  out = put_integer4(out, row.number);
  if (row.n == 0) return put_text(out, "]     0.0     0\n");
  *out++ = ']';
  out = put_fixed(out, row.p_ave, 8, 1);
  out = put_integer(out, row.n, 6);
  // The three blanks before the stars stand only when some star follows them.
  if (row.screen_stars > 0) {
    out = put_text(out, "   ");
    out = put_stars(out, std::min(row.screen_stars, 30));
  }
  *out++ = '\n';
  return out;
}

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
  const std::span<const float> scores(st.xp.data() + 1, count);
  const std::span<const float> deviations(st.sig.data() + 1, count);
  // Few blocks find their members without the score order; many take it.
  std::optional<block_figures> by_bounds =
      compute_block_figures_by_bounds(scores, deviations, st.range_low, st.block_width, st.block_count);
  const block_figures figures = by_bounds ? std::move(*by_bounds)
                                          : compute_block_figures(scores, deviations, sort_scores(scores),
                                                                  st.range_low, st.block_width, st.block_count);

  const float per_star = 1.0f / figures.scales.screen;
  write_record(st.screen, map_heading, {per_star});

  // The rows go straight into the two outputs; the blocks with members come from the
  // figures, in the same order as the walk meets them. The rows of an empty block
  // differ from another empty block's only in its number and bounds, so they are
  // copied from a pattern with those fields put in; a bound's field is made once, as
  // one block's P2 and the next block's P1.
  static constexpr std::string_view empty_table_row = "NNN]\tAAA\tBBB\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t\n";
  static constexpr std::string_view empty_screen_row = "          NNNN]     0.0     0\n";
  std::size_t next = 0;
  char p1_field[3];
  put_integer3(p1_field, bound_for_field(st.range_low));
  // Narrow blocks share a bound's whole number with their neighbours: its field is
  // made again only when the number changes.
  char p2_field[3];
  std::memcpy(p2_field, p1_field, 3);
  std::int32_t p2_whole = bound_for_field(st.range_low);
  row_room table{st.table};
  row_room screen{st.screen};
  // The number of the next block with members; none is 0.
  const auto number_after = [&figures](std::size_t at) { return at < figures.rows.size() ? figures.rows[at].number : 0; };
  std::int32_t next_number = number_after(0);
  // Inlined into the walk: as a call per block its state would go through memory.
  const auto write_rows = [&](std::int32_t number, float, float p2) __attribute__((always_inline)) {
    const std::int32_t whole = bound_for_field(p2);
    const bool p2_changed = whole != p2_whole;
    if (p2_changed) {
      put_integer3(p2_field, whole);
      p2_whole = whole;
    }
    if (number == next_number) {
      const block_row& row = figures.rows[next++];
      next_number = number_after(next);
      row_done(table, screen, put_table_row(room_for_row(table, table_row_room), row));
      row_done(screen, table, put_screen_row(room_for_row(screen, screen_row_room), row));
    } else {
      char* t = room_for_row(table, empty_table_row.size());
      std::memcpy(t, empty_table_row.data(), empty_table_row.size());
      put_integer3(t, number);
      std::memcpy(t + 5, p1_field, 3);
      std::memcpy(t + 9, p2_field, 3);
      row_done(table, screen, t + empty_table_row.size());
      char* s = room_for_row(screen, empty_screen_row.size());
      std::memcpy(s, empty_screen_row.data(), empty_screen_row.size());
      put_integer4(s + 10, number);
      row_done(screen, table, s + empty_screen_row.size());
    }
    // The next block's lower bound is this one's upper bound.
    if (p2_changed) std::memcpy(p1_field, p2_field, 3);
  };
  for_each_block(st.range_low, st.block_width, st.block_count, write_rows);
  hand_on(table);
  hand_on(screen);

  write_record(st.screen, hints);
  write_record(st.table, notes);
}

}  // namespace scoredist
