#include "analysis/block_table.h"
#include "report/block_rows.h"
#include "report/screen_report.h"
#include "report/table_report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/os_fixture.h"
#include "textio/destination.h"
#include "test_lines.h"

namespace scoredist {
namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The bits of a figure, every NaN taken as one.
std::uint32_t same_figure(float v) { return std::isnan(v) ? 0x7fc00000u : bits(v); }

// Every block's figures, the way write_block_table gets them: the first pass for the
// scales, then one row per block.
struct table_figures {
  star_scales scales;
  std::vector<block_row> rows;
};

// How a table's members are found: in the score order, or by a binary search over the
// bounds (which does not take every table).
enum class member_search { by_order, by_bounds };

// Every block's figures, the blocks without members filled in as write_block_table
// fills them.
table_figures compute_table(const std::vector<float>& scores, const std::vector<float>& deviations, float low,
                            float width, std::int32_t count, member_search way = member_search::by_order) {
  const block_rule rule{low, width, count};
  std::optional<block_figures> found =
      way == member_search::by_order
          ? std::optional<block_figures>(compute_block_figures_by_order(scores, deviations, sort_scores(scores), rule))
          : compute_block_figures_by_bounds(scores, deviations, rule);
  table_figures t;
  if (!found) return t;
  const block_figures& figures = *found;
  t.scales = figures.scales;
  std::size_t next = 0;
  for_each_block(rule, [&](std::int32_t number, float p1, float p2) {
    const bool has_members = next < figures.rows.size() && figures.rows[next].number == number;
    t.rows.push_back(has_members ? figures.rows[next++] : block_row{number, p1, p2});
  });
  EXPECT_EQ(next, figures.rows.size()) << "every block with members is one of the blocks, in order";
  return t;
}

std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = line.find('\t', start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// The lines of the block table for these inputs, as a run writes them: the table file
// and the screen, both kept in memory.
struct written_table {
  std::vector<std::string> table;
  std::vector<std::string> screen;
  // The row of block i (1-based), skipping the heading lines.
  const std::string& table_row(std::size_t i) const { return table.at(2 + i); }
  const std::string& screen_row(std::size_t i) const { return screen.at(2 + i); }
};

written_table write_table(const std::vector<float>& scores, const std::vector<float>& deviations, float low, float width,
                          std::int32_t count) {
  destination table = make_memory_destination();
  destination screen = make_memory_destination();
  const block_rule rule{low, width, count};
  write_block_table_heading(table, rule);
  const block_figures blocks = compute_block_figures(scores, deviations, rule);
  write_mini_map_heading(screen, blocks.scales);
  write_block_rows(blocks, table, screen);
  return {split_lines(std::string(destination_pending(table))), split_lines(std::string(destination_pending(screen)))};
}

std::string field3(std::int32_t v) {
  std::string digits = std::to_string(v);
  return std::string(3 - digits.size(), ' ') + digits;
}

// The block holding a single score, or 0 when it lies in none.
std::int32_t block_of(float score, float low, float width, std::int32_t count) {
  const table_figures t = compute_table({score}, {50.0f}, low, width, count);
  std::int32_t found = 0;
  for (const block_row& row : t.rows) {
    if (row.n == 1) {
      EXPECT_EQ(found, 0) << "a score lies in at most one block";
      found = row.number;
    }
  }
  return found;
}

TEST(BlockBounds, AccumulateInSinglePrecisionAndWidenTheLastUpperBound) {
  struct probe {
    float score;
    std::int32_t block;  // 0: in no block
  };
  struct row {
    const char* name;
    float low;
    float width;
    std::int32_t count;
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;  // P1, P2 as the table file shows them
    float last_p2;
    std::vector<probe> probes;
  };
  const row rows[] = {
      {"0 to 100, 10 blocks", 0.0f, 10.0f, 10,
       {{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50}, {50, 60}, {60, 70}, {70, 80}, {80, 90}, {90, 100}},
       100.100006103515625f,  // 100 times the single-precision 1.001
       {{0.0f, 1},
        {-0.0f, 1},
        {std::nextafter(10.0f, 0.0f), 1},
        {10.0f, 2},  // on a bound: the upper block
        {55.0f, 6},
        {90.0f, 10},
        {100.0f, 10},
        {100.09999847412109375f, 10},
        {100.100006103515625f, 0},
        {-0.001f, 0},
        {nan_value, 0},
        {inf, 0},
        {-inf, 0}}},
      {"0 to 100, 7 blocks", 0.0f, 100.0f / 7.0f, 7,
       {{0, 14}, {14, 28}, {28, 42}, {42, 57}, {57, 71}, {71, 85}, {85, 100}},
       100.100006103515625f,
       {{14.28571414947509765625f, 2},
        {std::nextafter(14.28571414947509765625f, 0.0f), 1},
        {42.857143402099609375f, 4},
        {85.71428680419921875f, 7},
        {std::nextafter(85.71428680419921875f, 0.0f), 6},
        {100.0f, 7}}},
      {"0 to 50, 3 blocks", 0.0f, 50.0f / 3.0f, 3,
       {{0, 16}, {16, 33}, {33, 50}},
       50.0500030517578125f,
       {{16.6666660308837890625f, 2}, {33.333332061767578125f, 3}, {50.0f, 3}, {50.0500030517578125f, 0}}},
      {"-10 to 0, 10 blocks: the last upper bound stays 0", -10.0f, 1.0f, 10,
       {{-10, -9}, {-9, -8}, {-8, -7}, {-7, -6}, {-6, -5}, {-5, -4}, {-4, -3}, {-3, -2}, {-2, -1}, {-1, 0}},
       0.0f,
       {{-10.0f, 1}, {-9.5f, 1}, {-1.0f, 10}, {-0.5f, 10}, {0.0f, 0}, {-0.0f, 0}, {-10.5f, 0}}},
      {"width 0: only the last block, widened, holds scores", 60.0f, 0.0f, 10,
       {{60, 60}, {60, 60}, {60, 60}, {60, 60}, {60, 60}, {60, 60}, {60, 60}, {60, 60}, {60, 60}, {60, 60}},
       60.060001373291015625f,
       {{60.0f, 10}, {60.05f, 10}, {60.060001373291015625f, 0}, {59.99f, 0}, {61.0f, 0}}},
      {"negative width: every block is empty", 100.0f, -10.0f, 10,
       {{100, 90}, {90, 80}, {80, 70}, {70, 60}, {60, 50}, {50, 40}, {40, 30}, {30, 20}, {20, 10}, {10, 0}},
       0.0f,
       {{100.0f, 0}, {95.0f, 0}, {50.0f, 0}, {5.0f, 0}, {0.0f, 0}}},
      // Accumulated, block 9 ends at 60.000004 (recomputed as 9 x width it would be 60), and
      // the last upper bound before widening is 99.999992, not 100: widened it is exactly
      // the float 100.1, so a score of 100.1 lies in no block.
      {"0 to 100, 15 blocks", 0.0f, 100.0f / 15.0f, 15,
       {{0, 6}, {6, 13}, {13, 20}, {20, 26}, {26, 33}, {33, 40}, {40, 46}, {46, 53}, {53, 60}, {60, 66}, {66, 73},
        {73, 80}, {80, 86}, {86, 93}, {93, 100}},
       100.09999847412109375f,
       {{60.0f, 9}, {60.000003814697265625f, 10}, {100.09999847412109375f, 0}, {100.0f, 15}}},
      // In single precision 3 x 1.001 is 3.0030002593994140625, so 3.0030001 (stored as
      // 3.00300002098...) is a member; in double arithmetic it would not be.
      {"0 to 3, 3 blocks", 0.0f, 1.0f, 3,
       {{0, 1}, {1, 2}, {2, 3}},
       3.0030002593994140625f,
       {{3.0030001f, 3}, {3.0f, 3}, {3.0030002593994140625f, 0}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const table_figures t = compute_table({}, {}, r.low, r.width, r.count);
    ASSERT_EQ(t.rows.size(), static_cast<std::size_t>(r.count));
    EXPECT_EQ(bits(t.rows.back().p2), bits(r.last_p2));
    for (std::size_t i = 1; i < t.rows.size(); ++i) {
      EXPECT_EQ(bits(t.rows[i].p1), bits(t.rows[i - 1].p2)) << "block " << i + 1 << " starts where the one before ends";
    }

    const written_table w = write_table({}, {}, r.low, r.width, r.count);
    for (std::size_t i = 1; i <= r.shown.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "block " << i);
      const std::vector<std::string> fields = split_fields(w.table_row(i));
      ASSERT_GE(fields.size(), 3u);
      EXPECT_EQ(fields[1], field3(r.shown[i - 1].first));
      EXPECT_EQ(fields[2], field3(r.shown[i - 1].second));
    }

    for (const probe& p : r.probes) {
      SCOPED_TRACE(::testing::Message() << "score bits " << std::hex << bits(p.score));
      EXPECT_EQ(block_of(p.score, r.low, r.width, r.count), p.block);
    }
  }
}

TEST(BlockBounds, BoundsThatDoNotFitTheFieldAreAsterisks) {
  struct row {
    float low;
    float width;
    const char* p1;  // as block 1 shows them
    const char* p2;
  };
  const row rows[] = {
      {-99.9f, 10.0f, "-99", "-89"},   // truncated toward zero
      {998.5f, 1.0f, "998", "999"},
      {-100.0f, 50.0f, "***", "-50"},  // too wide for 3 bytes
      {1000.0f, 1.0f, "***", "***"},
      {3.0e9f, 1.0f, "***", "***"},  // beyond the 32-bit range
      {-3.0e9f, 1.0f, "***", "***"},
      {nan_value, 10.0f, "***", "***"},
      {0.0f, inf, "  0", "***"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "low " << r.low << " width " << r.width);
    const written_table w = write_table({}, {}, r.low, r.width, 3);
    const std::vector<std::string> fields = split_fields(w.table_row(1));
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields[1], r.p1);
    EXPECT_EQ(fields[2], r.p2);
  }
}

TEST(StarScales, FollowTheLargestHeadCountAndTruncate) {
  struct row {
    std::int32_t largest;  // head count of block 8 (scores of 75)
    std::int32_t other;    // head count of block 2 (scores of 15)
    float file_scale;
    float screen_scale;
    std::int32_t largest_file_stars, largest_screen_stars;
    std::int32_t other_file_stars, other_screen_stars;
    const char* per_star;  // the mini map heading's field
  };
  const row rows[] = {
      {40, 7, 0.5f, 0.75f, 20, 30, 3, 5, "  1.3"},  // 3.5 and 5.25 truncated
      {43, 7, 0.4651162922382354736328125f, 0.69767439365386962890625f, 20, 29, 3, 4, "  1.4"},
      {133, 1, 0.1503759324550628662109375f, 0.2255639135837554931640625f, 19, 30, 0, 0, "  4.4"},
      {31, 7, 0.64516127109527587890625f, 0.967741906642913818359375f, 20, 30, 4, 6, "  1.0"},
      {30, 7, 0.666666686534881591796875f, 1.0f, 20, 30, 4, 7, "  1.0"},
      {20, 7, 1.0f, 1.0f, 20, 20, 7, 7, "  1.0"},
      {0, 0, 1.0f, 1.0f, 0, 0, 0, 0, "  1.0"},  // no block has a member
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "largest " << r.largest << " other " << r.other);
    std::vector<float> scores(static_cast<std::size_t>(r.largest), 75.0f);
    scores.insert(scores.end(), static_cast<std::size_t>(r.other), 15.0f);
    scores.push_back(-1.0f);  // in no block
    const std::vector<float> deviations(scores.size(), 50.0f);

    const table_figures t = compute_table(scores, deviations, 0.0f, 10.0f, 10);
    EXPECT_EQ(t.scales.largest_head_count, r.largest);
    EXPECT_EQ(bits(t.scales.file), bits(r.file_scale));
    EXPECT_EQ(bits(t.scales.screen), bits(r.screen_scale));
    EXPECT_EQ(t.rows[7].file_stars, r.largest_file_stars);
    EXPECT_EQ(t.rows[7].screen_stars, r.largest_screen_stars);
    EXPECT_EQ(t.rows[1].file_stars, r.other_file_stars);
    EXPECT_EQ(t.rows[1].screen_stars, r.other_screen_stars);

    const written_table w = write_table(scores, deviations, 0.0f, 10.0f, 10);
    EXPECT_EQ(w.screen.at(1), std::string("   おおよその分布   (* =") + r.per_star + " 人)");
    EXPECT_EQ(split_fields(w.table_row(8)).back(), std::string(static_cast<std::size_t>(r.largest_file_stars), '*'));
  }
}

TEST(BlockRows, EmptyBlocksAndStarlessRowsEndAfterTheHeadCount) {
  // 43 scores of 75 make the screen scale 30/43, so the block of one gets no star.
  std::vector<float> scores(43, 75.0f);
  std::vector<float> deviations(43, 52.5f);
  scores.push_back(15.0f);
  deviations.push_back(41.25f);
  const written_table w = write_table(scores, deviations, 0.0f, 10.0f, 10);

  struct row {
    std::size_t block;
    std::string table;
    std::string screen;
  };
  const row rows[] = {
      {1, "  1]\t  0\t 10\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t", "             1]     0.0     0"},
      {2, "  2]\t 10\t 20\t 15.00\t  0.00\t 41.25\t 41.25\t41.25\t  1\t", "             2]    15.0     1"},
      {8, "  8]\t 70\t 80\t 75.00\t  0.00\t 52.50\t 52.50\t52.50\t 43\t" + std::string(20, '*'),
       "             8]    75.0    43   " + std::string(29, '*')},
      {10, " 10]\t 90\t100\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t", "            10]     0.0     0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "block " << r.block);
    EXPECT_EQ(w.table_row(r.block), r.table);
    EXPECT_EQ(w.screen_row(r.block), r.screen);
  }
}

TEST(BlockRows, AStopWritingTheTableLeavesTheScreenWithEveryRowBeforeIt) {
  // 6000 empty blocks, whose rows all have one length. The table file is a pipe
  // without a reader, so the table's first write, due with the row that brings its
  // buffer to destination_buffer_limit, stops the run; by then the screen holds every
  // row before that one, as it would with rows given one by one.
  constexpr std::int32_t blocks = 6000;
  // The table's lines before the first row, and a row's length, from a table small
  // enough to stay in memory.
  const written_table small = write_table({}, {}, 0.0f, 1.0f, 3);
  std::size_t before_rows = 0;
  for (std::size_t i = 0; &small.table.at(i) != &small.table_row(1); ++i) before_rows += small.table.at(i).size() + 1;
  const std::size_t row_bytes = small.table_row(1).size() + 1;
  // The row whose end reaches the limit, counted from 1.
  const std::size_t row_reaching_limit = (destination_buffer_limit - before_rows + row_bytes - 1) / row_bytes;

  const test_os::pipe_ends pipe = test_os::make_pipe();
  ASSERT_EQ(platform::close_file(pipe.read_end), 0);
  const auto gate = std::make_shared<output_gate>();
  destination table = make_file_destination(pipe.write_end, false, gate);
  destination screen = make_memory_destination();
  screen.gate = gate;
  const block_rule rule{0.0f, 1.0f, blocks};
  write_block_table_heading(table, rule);
  write_mini_map_heading(screen, star_scales{});
  write_block_rows(compute_block_figures({}, {}, rule), table, screen);
  (void)platform::close_file(pipe.write_end);
  ASSERT_TRUE(gate->closed);
  EXPECT_NE(table.error, 0);
  const std::vector<std::string> screen_lines = split_lines(std::string(destination_pending(screen)));
  std::size_t screen_rows = 0;
  for (const std::string& line : screen_lines) screen_rows += line.ends_with("]     0.0     0") ? 1u : 0u;
  EXPECT_EQ(screen_rows, row_reaching_limit - 1);
}

TEST(BlockFigures, MeansSpreadAndDeviationFiguresOfTheMembers) {
  struct row {
    const char* name;
    std::vector<float> scores;  // all in block 1 of [0, 1e7) / [1e7, 2e7) / ...
    std::vector<float> deviations;
    float p_ave, std_dev, d1, d2, d_ave;
  };
  const float nan = nan_value;
  const row rows[] = {
      // The spread divides by N: sqrt(20 / 4), not sqrt(20 / 3).
      {"four scores", {10.0f, 12.0f, 14.0f, 16.0f}, {40.0f, 45.0f, 55.0f, 60.0f},
       13.0f, 2.2360680103302001953125f, 40.0f, 60.0f, 50.0f},
      // Summed in data order: 8388608 + 0.5 + 0.5 stays 8388608; sorted it would be 8388609.
      {"data order", {8388608.0f, 0.5f, 0.5f}, {60.0f, 40.0f, 40.0f},
       2796202.75f, 3954427.25f, 40.0f, 60.0f, 46.666667938232421875f},
      {"one member", {7.0f}, {44.0f}, 7.0f, 0.0f, 44.0f, 44.0f, 44.0f},
      {"negative deviation values only enter D1", {1.0f, 2.0f}, {-5.0f, -3.0f}, 1.5f, 0.5f, -5.0f, 0.0f, -4.0f},
      {"D1 takes values below 999 only", {1.0f, 2.0f}, {1000.0f, 2000.0f}, 1.5f, 0.5f, 0.0f, 2000.0f, 1500.0f},
      {"999 is not below 999", {1.0f, 2.0f}, {999.0f, 1000.0f}, 1.5f, 0.5f, 0.0f, 1000.0f, 999.5f},
      {"not-a-number enters neither", {1.0f, 2.0f}, {nan, nan}, 1.5f, 0.5f, 0.0f, 0.0f, nan},
      {"not-a-number beside a number", {1.0f, 2.0f}, {nan, 50.0f}, 1.5f, 0.5f, 50.0f, 50.0f, nan},
      {"infinities", {1.0f, 2.0f}, {inf, -inf}, 1.5f, 0.5f, -inf, inf, nan},
      {"negative zero enters D1 as it is", {1.0f}, {-0.0f}, 1.0f, 0.0f, -0.0f, 0.0f, 0.0f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const table_figures t = compute_table(r.scores, r.deviations, 0.0f, 1.0e7f, 3);
    const block_row& b = t.rows[0];
    EXPECT_EQ(b.n, static_cast<std::int32_t>(r.scores.size()));
    EXPECT_EQ(bits(b.p_ave), bits(r.p_ave)) << b.p_ave;
    EXPECT_EQ(bits(b.std_dev), bits(r.std_dev)) << b.std_dev;
    EXPECT_EQ(bits(b.d1), bits(r.d1)) << b.d1;
    EXPECT_EQ(bits(b.d2), bits(r.d2)) << b.d2;
    if (std::isnan(r.d_ave)) {
      EXPECT_TRUE(std::isnan(b.d_ave)) << b.d_ave;
    } else {
      EXPECT_EQ(bits(b.d_ave), bits(r.d_ave)) << b.d_ave;
    }
    for (const block_row& empty : {t.rows[1], t.rows[2]}) {
      EXPECT_EQ(empty.n, 0);
      for (const float v : {empty.p_ave, empty.std_dev, empty.d1, empty.d2, empty.d_ave}) EXPECT_EQ(bits(v), 0u);
    }
  }
}

// The obvious table: every block visits all scores in data order.
table_figures reference_table(const std::vector<float>& xs, const std::vector<float>& sig, float low, float width,
                              std::int32_t count) {
  std::vector<std::pair<float, float>> bounds;
  for_each_block(block_rule{low, width, count}, [&](std::int32_t, float p1, float p2) { bounds.emplace_back(p1, p2); });
  table_figures t;
  for (const auto& [lo, hi] : bounds) {
    std::int32_t n = 0;
    for (const float x : xs) n += block_holds(lo, hi, x) ? 1 : 0;
    if (n > t.scales.largest_head_count) t.scales.largest_head_count = n;
  }
  if (t.scales.largest_head_count > 0) {
    const auto largest = static_cast<float>(t.scales.largest_head_count);
    t.scales.file = 20.0f / largest;
    if (t.scales.file > 1.0f) t.scales.file = 1.0f;
    t.scales.screen = 30.0f / largest;
    if (t.scales.screen > 1.0f) t.scales.screen = 1.0f;
  }
  std::int32_t number = 0;
  for (const auto& [lo, hi] : bounds) {
    block_row row;
    row.number = ++number;
    row.p1 = lo;
    row.p2 = hi;
    float sum = 0.0f;
    float deviation_sum = 0.0f;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (block_holds(lo, hi, xs[i])) {
        sum = sum + xs[i];
        deviation_sum = deviation_sum + sig[i];
        ++row.n;
      }
    }
    if (row.n > 0) {
      row.p_ave = sum / static_cast<float>(row.n);
      row.d_ave = deviation_sum / static_cast<float>(row.n);
    }
    float squares = 0.0f;
    bool has_d1 = false;
    bool has_d2 = false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (block_holds(lo, hi, xs[i])) {
        const float d = xs[i] - row.p_ave;
        const float square = d * d;
        squares = squares + square;
        if (sig[i] < 999.0f && (!has_d1 || sig[i] < row.d1)) {
          row.d1 = sig[i];
          has_d1 = true;
        }
        if (sig[i] > 0.0f && (!has_d2 || sig[i] > row.d2)) {
          row.d2 = sig[i];
          has_d2 = true;
        }
      }
    }
    if (row.n > 0) row.std_dev = std::sqrt(squares / static_cast<float>(row.n));
    const float file_stars = static_cast<float>(row.n) * t.scales.file;
    const float screen_stars = static_cast<float>(row.n) * t.scales.screen;
    row.file_stars = static_cast<std::int32_t>(file_stars);
    row.screen_stars = static_cast<std::int32_t>(screen_stars);
    t.rows.push_back(row);
  }
  return t;
}

// Every figure of every block, bit for bit.
void expect_same_figures(const table_figures& got, const table_figures& want) {
  ASSERT_EQ(got.scales.largest_head_count, want.scales.largest_head_count);
  ASSERT_EQ(bits(got.scales.file), bits(want.scales.file));
  ASSERT_EQ(bits(got.scales.screen), bits(want.scales.screen));
  ASSERT_EQ(got.rows.size(), want.rows.size());
  for (std::size_t b = 0; b < got.rows.size(); ++b) {
    const block_row& g = got.rows[b];
    const block_row& w = want.rows[b];
    SCOPED_TRACE(::testing::Message() << "block " << w.number);
    ASSERT_EQ(g.number, w.number);
    ASSERT_EQ(g.n, w.n);
    ASSERT_EQ(bits(g.p1), bits(w.p1));
    ASSERT_EQ(bits(g.p2), bits(w.p2));
    // Bit patterns, so that -0 and +0 must agree as well; any NaN prints as NaN, and
    // which sign a NaN from inf - inf gets depends on how the compiler orders an addition.
    ASSERT_EQ(same_figure(g.p_ave), same_figure(w.p_ave));
    ASSERT_EQ(same_figure(g.std_dev), same_figure(w.std_dev));
    ASSERT_EQ(same_figure(g.d1), same_figure(w.d1));
    ASSERT_EQ(same_figure(g.d2), same_figure(w.d2));
    ASSERT_EQ(same_figure(g.d_ave), same_figure(w.d_ave));
    ASSERT_EQ(g.file_stars, w.file_stars);
    ASSERT_EQ(g.screen_stars, w.screen_stars);
  }
}

TEST(BlockFigures, MatchTheLoopOverAllScoresForRandomTables) {
  std::mt19937 rng(20240611u);
  const auto pick = [&](std::uint32_t n) { return rng() % n; };
  const auto unit = [&] { return static_cast<float>(rng() >> 8) / 16777216.0f; };  // [0, 1), exact
  const float lows[] = {0.0f, -0.0f, -10.0f, 3.5f, -37.25f, 60.0f, 1.0e-3f, nan_value, -inf};
  const float highs[] = {100.0f, 50.0f, 0.0f, 60.0f, 99.9f, 7.0f, -20.0f, 1.0e6f, inf};
  const float deviation_pool[] = {nan_value, inf, -inf, 0.0f, -0.0f, 999.0f, 1000.0f, -5.0f, 50.0f};

  for (int trial = 0; trial < 800; ++trial) {
    const float low = lows[pick(std::size(lows))];
    const float high = highs[pick(std::size(highs))];
    const std::int32_t count = pick(6) == 0 ? static_cast<std::int32_t>(100 + pick(400)) : static_cast<std::int32_t>(3 + pick(30));
    const float width = (high - low) / static_cast<float>(count);

    std::vector<float> bounds;
    for_each_block(block_rule{low, width, count}, [&](std::int32_t, float p1, float p2) {
      bounds.push_back(p1);
      bounds.push_back(p2);
    });

    const std::size_t n = pick(120);
    std::vector<float> xs;
    std::vector<float> sig;
    for (std::size_t i = 0; i < n; ++i) {
      float x = 0.0f;
      switch (pick(10)) {
        case 0: x = bounds[pick(static_cast<std::uint32_t>(bounds.size()))]; break;  // exactly on a bound
        case 1: x = std::nextafter(bounds[pick(static_cast<std::uint32_t>(bounds.size()))], -inf); break;
        case 2: x = xs.empty() ? 0.0f : xs[pick(static_cast<std::uint32_t>(xs.size()))]; break;  // a duplicate
        case 3: {
          const float odd_values[] = {0.0f, -0.0f, nan_value, inf, -inf, 100.0f, 50.0f};
          x = odd_values[pick(std::size(odd_values))];
          break;
        }
        default: x = -40.0f + unit() * 180.0f;  // around and beyond the ranges
      }
      xs.push_back(x);
      sig.push_back(pick(5) == 0 ? deviation_pool[pick(std::size(deviation_pool))] : 20.0f + unit() * 60.0f);
    }

    SCOPED_TRACE(::testing::Message() << "trial " << trial << " low " << low << " high " << high << " count " << count
                                      << " scores " << n);
    const table_figures want = reference_table(xs, sig, low, width, count);
    {
      SCOPED_TRACE("members found in the score order");
      expect_same_figures(compute_table(xs, sig, low, width, count), want);
    }
    // The binary search over the bounds takes every table whose lower bounds never fall.
    bool bounds_rise = count <= bounds_search_limit && !std::isnan(low) && !std::isnan(width) && width >= 0.0f;
    for (std::size_t b = 2; b < bounds.size(); b += 2) bounds_rise = bounds_rise && bounds[b - 2] <= bounds[b];
    const table_figures by_bounds = compute_table(xs, sig, low, width, count, member_search::by_bounds);
    ASSERT_EQ(!by_bounds.rows.empty(), bounds_rise) << "which tables the binary search takes";
    if (bounds_rise) {
      SCOPED_TRACE("members found by a binary search over the bounds");
      expect_same_figures(by_bounds, want);
    }
    // The written table finds its members its own way; its N column must agree too,
    // and every row shows its own bounds, truncated toward zero.
    const written_table written = write_table(xs, sig, low, width, count);
    const auto bound_field = [](float bound) {
      return bound > -100.0f && bound < 1000.0f ? field3(static_cast<std::int32_t>(bound)) : std::string("***");
    };
    for (std::int32_t b = 1; b <= count; ++b) {
      const std::vector<std::string> fields = split_fields(written.table_row(static_cast<std::size_t>(b)));
      ASSERT_GE(fields.size(), 3u);
      const auto at = static_cast<std::size_t>(2 * (b - 1));
      ASSERT_EQ(fields[1], bound_field(bounds[at])) << "P1 of block " << b;
      ASSERT_EQ(fields[2], bound_field(bounds[at + 1])) << "P2 of block " << b;
    }
    for (const block_row& w : want.rows) {
      const std::vector<std::string> fields = split_fields(written.table_row(static_cast<std::size_t>(w.number)));
      ASSERT_EQ(fields.size(), 10u);
      ASSERT_EQ(fields[8], field3(w.n)) << "block " << w.number;
      ASSERT_EQ(fields[9], std::string(static_cast<std::size_t>(w.file_stars), '*')) << "block " << w.number;
    }
  }
}

}  // namespace
}  // namespace scoredist
