/*
 * Checks how scores are counted per whole number and drawn as a chart of stars. A score becomes a
 * whole number by adding 0.505 in single precision and cutting off the fraction;
 * compute_score_chart counts these numbers, and chart_stars turns a count into a bar length at a
 * scale of 54 over the largest count. The tests follow that path: conversion, rows, scale and
 * stars, then the finished lines through write_chart. Many expected values depend on
 * single-precision rounding, so doing the same sums in double can change them.
 */
#include "analysis/score_histogram.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "report/table_report.h"
#include "textio/destination.h"
#include "test_lines.h"
#include "chart_lines.h"

namespace scoredist {
namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Comparing bits leaves no room for a rounding difference, where printed decimals could look the
// same.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The table-file lines of the chart for these scores, kept in memory.
std::vector<std::string> write_chart(const std::vector<float>& scores, float score_max, float mean, float sd) {
  destination table = make_memory_destination();
  write_score_chart(table, compute_score_chart(scores, score_max, mean, sd));
  // The pending text is copied into a string before it is split, since `table` ends with this
  // call.
  return split_lines(std::string(destination_pending(table)));
}

// Right-aligns `v` in four columns. It must have at most four characters: the subtraction is
// unsigned, so a longer text would wrap to a huge length and make the string constructor throw.
// The counts passed here run from 1 to 109.
std::string field4(std::int32_t v) {
  std::string digits = std::to_string(v);
  return std::string(4 - digits.size(), ' ') + digits;
}

const std::string& rule = expected::chart_rule;

// The arguments are column texts already padded, four characters for the counts and six for the
// scale, such as "   2" and "27.000".
std::string header(const char* largest, const char* scale, const char* total) {
  return expected::chart_header(largest, scale, total);
}

TEST(WholeNumberScore, AddsTheSinglePrecisionConstantAndTruncates) {
  struct row {
    float x;
    std::optional<std::int32_t> whole;
  };
  // Truncation goes toward zero, so 0 collects everything from just above -1.505 to just below
  // 0.495, nearly two units, where 72 gets only one. For example 72.49 + 0.505 is 72.995 and gives
  // 72, while -1.0 + 0.505 is -0.495 and gives 0.
  const row rows[] = {
      {72.49f, 72},
      {72.495f, 73},  // the cut lies at k + 0.495
      {2.495f, 3},    // 2.49499988... + 0.50499999... is exactly 3 in single precision
      {10.495f, 11},  // likewise 11; added in double both would fall short
      {0.495f, 1},
      {0.49499f, 0},
      {0.0f, 0},
      {-0.495f, 0},
      {-1.0f, 0},
      {-2.0f, -1},
      {-1.505f, -1},                              // exactly -1 after the addition
      {std::nextafter(-1.505f, 0.0f), 0},         // just above -1.505 still counts at 0
      {2000000000.0f, 2000000000},
      {2147483520.0f, 2147483520},                // the largest float below 2^31
      {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
      {2147483648.0f, std::nullopt},
      {3.0e9f, std::nullopt},
      {-3.0e9f, std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {nan_value, std::nullopt},
  };
  for (const row& r : rows) {
    // Shown as bits because a nextafter neighbour differs from its row partner only in the last
    // bit.
    SCOPED_TRACE(::testing::Message() << "x bits " << std::hex << bits(r.x));
    EXPECT_EQ(whole_number_score(r.x), r.whole);
  }
}

TEST(ScoreChart, TopScoreIsTheWholeNumberOfTheHighestClampedToThe32BitRange) {
  struct row {
    float score_max;
    std::int32_t top;
  };
  const row rows[] = {
      {0.0f, 0},
      {99.49f, 99},
      {99.495f, 100},
      {2000000000.0f, 2000000000},
      {3.0e9f, 2147483647},
      {inf, 2147483647},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.score_max);
    // The highest score is taken as passed, not looked up in the list: with a score_max of 0 the
    // 50 in the list does not raise the top.
    const score_chart chart = compute_score_chart(std::vector<float>{r.score_max, 50.0f}, r.score_max, 50.0f, 10.0f);
    EXPECT_EQ(chart.top_score, r.top);
  }
}

TEST(ScoreChart, RowsRunFromTheTopDownAndSkipScoresOutsideZeroToTop) {
  struct expected_row {
    std::int32_t score;
    std::int32_t count;
  };
  struct row {
    const char* name;
    std::vector<float> scores;
    float score_max;
    std::vector<expected_row> rows;
    std::int32_t largest;
  };
  // In the second row 72.495 gives 73, 72.49 gives 72, and -1.0 and 0.2 both give 0. -2.0 and
  // -1.505 give -1, below the lowest row, and NaN and minus infinity have no whole number. In the
  // last row the top is -4, so even -0.2, which counts at 0, lies above it.
  const row rows[] = {
      {"three values in any order", {72.0f, 55.0f, 100.0f, 55.0f, 72.0f, 100.0f, 100.0f}, 100.0f,
       {{100, 3}, {72, 2}, {55, 2}}, 3},
      {"the cuts at k + 0.495 and the scores in no row",
       {72.49f, 72.495f, -1.0f, -2.0f, 0.2f, nan_value, -inf, -1.505f}, 72.495f,
       {{73, 1}, {72, 1}, {0, 2}}, 2},
      {"an infinite highest score counts in no row", {inf, 50.0f, 50.4f}, inf, {{50, 2}}, 2},
      {"a highest score of 2000000000", {2000000000.0f, 70.0f}, 2000000000.0f,
       {{2000000000, 1}, {70, 1}}, 1},
      {"no scores", {}, 0.0f, {}, 0},
      {"every score below -1.505 + 0.495", {-2.0f, -5.0f}, 0.0f, {}, 0},
      {"a highest score below 0, which a run never gives", {-0.2f, -5.0f}, -5.0f, {}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const score_chart chart = compute_score_chart(r.scores, r.score_max, 50.0f, 10.0f);
    // ASSERT, because the loop below indexes chart.rows by the expected size.
    ASSERT_EQ(chart.rows.size(), r.rows.size());
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
      EXPECT_EQ(chart.rows[i].score, r.rows[i].score);
      EXPECT_EQ(chart.rows[i].count, r.rows[i].count);
    }
    EXPECT_EQ(chart.largest_score_count, r.largest);
  }
}

// The rows, counted per whole number below the limit and sorted above it, against a
// plain count of every score's whole-number score, for random
// scores with many repeats, scores near the cuts, negatives, huge values, NaN and
// infinities.
TEST(ScoreChart, RowsMatchAPlainCountForRandomScores) {
  // The fixed seed repeats the same scores on each run, so a trial number in a failure can be
  // reproduced. Taking rng() % n avoids the standard distributions, whose results differ between
  // libraries.
  std::mt19937 rng(20261222u);
  const float odd[] = {nan_value, inf, -inf, -0.0f, 0.0f, -1.505f, 2.0e9f, 3.0e9f, 0.495f, 72.495f};
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<float> scores;
    const std::size_t n = rng() % 400;
    // Spreads below, across and far above the highest whole number counted in a table.
    const float spreads[] = {3.0f, 120.0f, 5000.0f, 3.0e6f};
    // Each spread gets 75 of the 300 trials.
    const float spread = spreads[trial % 4];
    for (std::size_t i = 0; i < n; ++i) {
      // One draw in eight takes an odd value, one repeats an earlier score, and the rest lie
      // between -5 and spread - 5. With the spread of 3 those stay negative and fill no row, which
      // leaves the rows to the other two cases.
      switch (rng() % 8) {
        case 0: scores.push_back(odd[rng() % std::size(odd)]); break;
        case 1: scores.push_back(scores.empty() ? 1.0f : scores[rng() % scores.size()]); break;
        default: scores.push_back(-5.0f + static_cast<float>(rng() % 1000000) / 1000000.0f * spread);
      }
    }
    // Starting at 0 keeps the highest score from going negative. NaN never gets in, since its
    // comparison is false; infinity does.
    float score_max = 0.0f;
    for (const float x : scores) {
      if (x > score_max) score_max = x;
    }
    // std::greater sorts the keys from the highest down, the order of the chart's rows, so both
    // can be walked in step.
    std::map<std::int32_t, std::int32_t, std::greater<>> counts;
    // Uses the tested conversion itself, so this test is about the counting; the conversion has
    // its own table above.
    const std::int32_t top = whole_number_score(score_max).value_or(std::numeric_limits<std::int32_t>::max());
    for (const float x : scores) {
      const std::optional<std::int32_t> r = whole_number_score(x);
      if (r && *r >= 0 && *r <= top) ++counts[*r];
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << n << " scores");
    const score_chart chart = compute_score_chart(scores, score_max, 50.0f, 10.0f);
    ASSERT_EQ(chart.top_score, top);
    ASSERT_EQ(chart.rows.size(), counts.size());
    std::size_t i = 0;
    for (const auto& [k, count] : counts) {
      ASSERT_EQ(chart.rows[i].score, k);
      ASSERT_EQ(chart.rows[i].count, count);
      ++i;
    }
  }
}

TEST(ScoreChart, ScaleIsFiftyFourOverTheLargestCountAndStarsRoundHalfUp) {
  struct stars {
    std::int32_t count;
    std::int32_t expected;
  };
  struct row {
    std::int32_t largest;
    float scale;
    const char* printed;
    std::vector<stars> rows;
  };
  // For a largest count of 10 the scale is 5.4: a count of 1 gives 5.4 + 0.5 = 5.9, cut to 5, and
  // 2 gives 11.3, cut to 11. At 109 a count of 1 gives 0.995 and no star, at 108 exactly 1 and one
  // star.
  const row rows[] = {
      {10, 5.400000095367431640625f, " 5.400", {{1, 5}, {2, 11}, {3, 16}, {10, 54}}},
      {1, 54.0f, "54.000", {{1, 54}}},
      {109, 0.4954128563404083251953125f, " 0.495", {{1, 0}, {2, 1}, {109, 54}}},  // 0.4954 + 0.5 is below 1
      {108, 0.5f, " 0.500", {{1, 1}, {3, 2}, {108, 54}}},
      // 19 x 0.71052628... is 13.49999904... in single precision, so 13, where the exact
      // scale 54/76 would give 13.5 and 14 stars.
      {76, 0.710526287555694580078125f, " 0.711", {{19, 13}, {76, 54}}},
      // 5 x 0.89999998 rounds up to exactly 4.5 before the 0.5 is added, so 5 stars; kept
      // exact (in double) the product stays below 4.5 and gives 4.
      {60, 0.89999997615814208984375f, " 0.900", {{5, 5}, {60, 54}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "largest " << r.largest);
    // One score repeated makes a single row with the largest count. The smaller counts in the
    // table go straight to chart_stars.
    const std::vector<float> scores(static_cast<std::size_t>(r.largest), 10.0f);
    const score_chart chart = compute_score_chart(scores, 10.0f, 50.0f, 10.0f);
    EXPECT_EQ(chart.largest_score_count, r.largest);
    EXPECT_EQ(bits(chart.chart_scale), bits(r.scale));
    for (const stars& s : r.rows) {
      SCOPED_TRACE(::testing::Message() << "count " << s.count);
      EXPECT_EQ(chart_stars(s.count, chart.chart_scale), s.expected);
    }
    const std::vector<std::string> lines = write_chart(scores, 10.0f, 10.0f, 1.0f);
    // The header is the sixth line, after two empty lines, the dashes and two more empty lines.
    ASSERT_GT(lines.size(), 5u);
    const std::string count = field4(r.largest);
    // Largest count and total are the same text because all the scores share one row.
    EXPECT_EQ(lines[5], header(count.c_str(), r.printed, count.c_str()));
  }
}

TEST(ScoreChartLines, WholeChartForFewScoresAndForNone) {
  struct row {
    const char* name;
    std::vector<float> scores;
    // Passed on as given and not worked out from the scores, so a row can pick a mean and
    // deviation that reach a wanted rounding.
    float score_max, mean, sd;
    std::vector<std::string> lines;
  };
  const std::string dashes(72, '-');
  // A deviation value is (k - mean) x 10 / sd + 50, and the last column is a running total. In
  // "two rows", 72 and 72.2 share row 72, which gives 12 x 10 / 10 + 50 = 62.0 and a total of 2;
  // row 55 gives 45.0 and brings the total to 3. In "equal scores", 49.5 counts at 50, so half a
  // point is divided by 0.
  const row rows[] = {
      {"no scores: the scale is infinite and no row stands between the rules", {}, 0.0f, nan_value, -0.0f,
       {"", "", dashes, "", "", header("   0", "   Inf", "   0"), rule, rule}},
      {"scores in no row still count in the total", {-2.0f, -5.0f}, 0.0f, -3.5f, 2.1213202f,
       {"", "", dashes, "", "", header("   0", "   Inf", "   2"), rule, rule}},
      // Scale 27: the count of 1 gets 27.5 truncated; deviation values of k itself.
      {"two rows", {72.0f, 55.0f, 72.2f}, 72.2f, 60.0f, 10.0f,
       {"", "", dashes, "", "", header("   2", "27.000", "   3"), rule,
        "   72 |" + std::string(54, '*') + std::string(6, ' ') + "|   2  62.0    2",
        expected::chart_row("   55", 27, "   1  45.0    3"), rule}},
      // (17 - 58.4) x 10 rounds to exactly -414 and the deviation value to 21.25, written 21.3;
      // dividing by the SD before the x 10, or working in double, gives 21.249998, written 21.2.
      {"a deviation value on a half", {17.0f}, 17.0f, 58.4f, 14.4f,
       {"", "", dashes, "", "", header("   1", "54.000", "   1"), rule,
        expected::chart_row("   17", 54, "   1  21.3    1"), rule}},
      // A standard deviation of 0: a k above the mean gives an infinite deviation value.
      {"equal scores", {49.5f, 49.5f}, 49.5f, 49.5f, 0.0f,
       {"", "", dashes, "", "", header("   2", "27.000", "   2"), rule,
        expected::chart_row("   50", 54, "   2   Inf    2"), rule}},
      {"a score too wide for the score field", {2000000000.0f}, 2000000000.0f, 2000000000.0f, nan_value,
       {"", "", dashes, "", "", header("   1", "54.000", "   1"), rule,
        expected::chart_row("*****", 54, "   1   NaN    1"), rule}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Whole vectors are compared, so a missing or extra line fails as well.
    EXPECT_EQ(write_chart(r.scores, r.score_max, r.mean, r.sd), r.lines);
  }
}

}  // namespace
}  // namespace scoredist
