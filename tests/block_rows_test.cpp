// The block rows' direct renderers and the walk over the blocks give exactly what the
// rows' field lists give through the record writer, for every shape a row can take.
#include "report/block_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/block_table.h"
#include "support/render_support.h"
#include "textio/destination.h"
#include "textio/record_writer.h"

namespace scoredist {
namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::string by_form(const field_list& form, const std::vector<record_value>& values) {
  std::string out;
  render_record(out, form, values);
  return out;
}

std::string table_row_direct(const block_row& row) {
  char buffer[table_row_room];
  return {buffer, put_table_row(buffer, row)};
}

std::string screen_row_direct(const block_row& row) {
  char buffer[screen_row_room];
  return {buffer, put_screen_row(buffer, row)};
}

// The values each field of a row is tried with: the edges of its field's width, the
// rounding cases, and the values that have texts of their own.
const std::int32_t numbers[] = {1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 2147483647};
const float bounds[] = {0.0f, -0.0f, 7.9f, 99.9f, -99.9f, -100.0f, 999.9f, 1000.0f, -0.5f, nan_value, inf, -inf, 3.0e9f,
                        -3.0e9f};
const float figures[] = {0.0f, -0.0f, 0.004f, -0.004f, 0.005f, -0.005f, 12.345f, 63.35f, 99.995f, 999.994f,
                         999.995f, -99.994f, -99.995f, 9999.95f, nan_value, inf, -inf, 1.0e10f, -1.0e10f};
const std::int32_t head_counts[] = {1, 9, 10, 99, 100, 999, 1000, 9999};

block_row base_row() {
  block_row row;
  row.number = 5;
  row.p1 = 40.0f;
  row.p2 = 50.0f;
  row.n = 3;
  row.p_ave = 45.5f;
  row.std_dev = 2.25f;
  row.d1 = 48.5f;
  row.d2 = 55.25f;
  row.d_ave = 51.0f;
  row.file_stars = 3;
  row.screen_stars = 3;
  return row;
}

void expect_direct_equals_form(const block_row& row) {
  ASSERT_EQ(table_row_direct(row), by_form(table_block_row_form(), table_block_row_values(row)));
  ASSERT_EQ(screen_row_direct(row), by_form(screen_block_row_form(), screen_block_row_values(row)));
}

TEST(BlockRowForms, DirectRowsEqualTheFormsFieldByField) {
  // Each field through all its values, the others as in an ordinary row.
  for (const std::int32_t v : numbers) {
    block_row row = base_row();
    row.number = v;
    SCOPED_TRACE(::testing::Message() << "number " << v);
    expect_direct_equals_form(row);
  }
  for (const float v : bounds) {
    for (float block_row::*bound : {&block_row::p1, &block_row::p2}) {
      block_row row = base_row();
      row.*bound = v;
      SCOPED_TRACE(::testing::Message() << "bound " << v);
      expect_direct_equals_form(row);
    }
  }
  for (const float v : figures) {
    for (float block_row::*figure : {&block_row::p_ave, &block_row::std_dev, &block_row::d1, &block_row::d2,
                                     &block_row::d_ave}) {
      block_row row = base_row();
      row.*figure = v;
      SCOPED_TRACE(::testing::Message() << "figure " << v);
      expect_direct_equals_form(row);
    }
  }
  for (const std::int32_t v : head_counts) {
    block_row row = base_row();
    row.n = v;
    SCOPED_TRACE(::testing::Message() << "N " << v);
    expect_direct_equals_form(row);
  }
  for (std::int32_t stars = 0; stars <= 30; ++stars) {
    block_row row = base_row();
    row.file_stars = std::min(stars, 20);
    row.screen_stars = stars;
    SCOPED_TRACE(::testing::Message() << stars << " stars");
    expect_direct_equals_form(row);
  }
}

TEST(BlockRowForms, DirectRowsEqualTheFormsForMixedRows) {
  // Every field at once from its values, many rows over.
  std::mt19937 rng(7u);
  const auto pick = [&](const auto& values) { return values[rng() % std::size(values)]; };
  for (int trial = 0; trial < 200000; ++trial) {
    block_row row;
    row.number = pick(numbers);
    row.p1 = pick(bounds);
    row.p2 = pick(bounds);
    row.n = pick(head_counts);
    row.p_ave = pick(figures);
    row.std_dev = pick(figures);
    row.d1 = pick(figures);
    row.d2 = pick(figures);
    row.d_ave = pick(figures);
    row.file_stars = static_cast<std::int32_t>(rng() % 21);
    row.screen_stars = static_cast<std::int32_t>(rng() % 31);
    expect_direct_equals_form(row);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "trial " << trial;
      return;
    }
  }
}

// Every row that the walk writes, by the forms: the blocks with members from the record,
// the others with N 0 and their bounds from the rule.
void expect_walk_equals_forms(const block_figures& blocks) {
  destination table = make_memory_destination();
  destination screen = make_memory_destination();
  write_block_rows(blocks, table, screen);
  std::string want_table;
  std::string want_screen;
  std::size_t next = 0;
  for_each_block(blocks.rule, [&](std::int32_t number, float p1, float p2) {
    block_row row{number, p1, p2};
    if (next < blocks.rows.size() && blocks.rows[next].number == number) row = blocks.rows[next++];
    render_record(want_table, table_block_row_form(), table_block_row_values(row));
    render_record(want_screen, screen_block_row_form(), screen_block_row_values(row));
  });
  ASSERT_EQ(next, blocks.rows.size());
  EXPECT_EQ(destination_pending(table), want_table);
  EXPECT_EQ(destination_pending(screen), want_screen);
}

TEST(BlockRowForms, TheWalkWritesEveryRowAsItsFormDoes) {
  struct walk_case {
    const char* name;
    block_rule rule;
    std::vector<float> scores;
  };
  const walk_case cases[] = {
      {"ten blocks, some with members", {0.0f, 10.0f, 10}, {5.0f, 15.0f, 15.5f, 99.0f, 100.0f}},
      {"bounds from -105 to 1005: too wide for the field at both ends", {-105.0f, 0.1f, 11100}, {-100.0f, 0.0f, 999.0f}},
      {"block numbers past 999 and 9999", {0.0f, 0.001f, 12000}, {0.5f, 11.9995f}},
      {"narrow blocks that share their bounds' whole numbers", {3.0f, 0.25f, 40}, {3.1f, 3.3f, 7.0f}},
      {"a width of 0", {60.0f, 0.0f, 5}, {60.0f, 60.05f}},
      {"a NaN lower end", {nan_value, 10.0f, 4}, {5.0f}},
      {"an infinite width", {0.0f, inf, 3}, {5.0f}},
      {"falling bounds", {100.0f, -10.0f, 12}, {95.0f, 50.0f}},
  };
  for (const walk_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> deviations(c.scores.size(), 50.0f);
    expect_walk_equals_forms(compute_block_figures(c.scores, deviations, c.rule));
  }
}

TEST(BlockRowForms, ARuleWithoutBlocksWritesNoRow) {
  // A block count below 1 never comes from an answer (it gives 10 then); the figures and
  // the walk take it as no block at all.
  for (const std::int32_t count : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(count);
    const block_figures blocks = compute_block_figures(std::vector<float>{50.0f}, std::vector<float>{50.0f},
                                                       block_rule{0.0f, 10.0f, count});
    EXPECT_TRUE(blocks.rows.empty());
    EXPECT_EQ(blocks.scales.largest_head_count, 0);
    expect_walk_equals_forms(blocks);
  }
}

}  // namespace
}  // namespace scoredist
