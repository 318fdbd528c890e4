#include "analysis/summary_statistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>


namespace scoredist {
namespace {

constexpr float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }
constexpr std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The figures of the five scores 55, 72, 38, 90, 61, each the float nearest to its
// printed digits.
constexpr float example_mean = from_bits(0x427CCCCD);  // 63.200000763, the float nearest 63.2
constexpr float example_sd = from_bits(0x419B1059);    // 19.382982
static_assert(bits_of(63.2f) == 0x427CCCCD && bits_of(19.382982f) == 0x419B1059);
static_assert(bits_of(45.769485f) == 0x423713F4 && bits_of(54.540066f) == 0x425A2907 &&
              bits_of(36.998905f) == 0x4213FEE1 && bits_of(63.826561f) == 0x427F4E66 &&
              bits_of(48.864983f) == 0x424375BE && bits_of(36.998901f) == 0x4213FEE0);

// A NaN expected value matches any NaN; everything else must match bit for bit, so
// that the sign of a zero counts.
void expect_same(float actual, float expected, const char* what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " is " << actual << ", expected NaN";
  } else {
    EXPECT_EQ(bits_of(actual), bits_of(expected))
        << what << " is " << actual << " (0x" << std::hex << bits_of(actual) << "), expected " << expected << " (0x"
        << bits_of(expected) << ")";
  }
}

struct summary_row {
  const char* name;
  std::vector<float> scores;
  float max;
  float min;
  float mean;
  float sd;
  std::vector<float> sig;  // empty: not checked
};

const summary_row summary_rows[] = {
    {"worked example", {55, 72, 38, 90, 61}, 90.0f, 38.0f, example_mean, example_sd,
     {from_bits(0x423713F4), from_bits(0x425A2907), from_bits(0x4213FEE1), from_bits(0x427F4E66),
      from_bits(0x424375BE)}},
    // sqrt(200) rounded: 14.142136.
    {"40 and 60", {40, 60}, 60.0f, 40.0f, 50.0f, from_bits(0x41624630), {42.928932f, 57.071068f}},
    // The maximum starts at +0.0, so negative scores leave it there; sqrt(2) rounded.
    {"all negative", {-5, -3}, 0.0f, -5.0f, -4.0f, from_bits(0x3FB504F3), {}},
    // Added in data order the sum gives a mean of 58.599995 (0x426A6665): ascending order
    // gives 58.600006 and sum x (1/6) the float nearest 58.6. The spread 31.096943 needs every
    // square rounded before it is added and a division by 5; fused or times 1/5 it is 31.096945.
    {"six scores with one decimal", {12.5f, 35.6f, 53.6f, 87.8f, 68.9f, 93.2f}, 93.2f, 12.5f, from_bits(0x426A6665),
     from_bits(0x41F8C68A), {}},
    // The minimum starts at 99999.0; sqrt(5e9) rounded is 70710.68.
    {"all above the minimum's start", {100000, 200000}, 200000.0f, 99999.0f, 150000.0f, from_bits(0x478A1B57), {}},
    // 0/0 for the variance.
    {"one score", {70}, 70.0f, 70.0f, 70.0f, nan, {nan}},
    // 0/0 for the mean; +0.0 / -1.0 is -0.0 and so is its square root.
    {"no scores", {}, 0.0f, 99999.0f, nan, -0.0f, {}},
    {"all equal", {50, 50, 50}, 50.0f, 50.0f, 50.0f, 0.0f, {nan, nan, nan}},
    // NaN fails both comparisons but poisons the sum.
    {"a NaN score", {50, nan}, 50.0f, 50.0f, nan, nan, {nan, nan}},
    {"a positive infinity", {50, inf}, inf, 50.0f, inf, nan, {nan, nan}},
    {"a negative infinity", {-inf, 50}, 50.0f, -inf, -inf, nan, {nan, nan}},
    {"both infinities", {inf, -inf}, inf, -inf, nan, nan, {nan, nan}},
};

TEST(SummaryStatistics, FiguresAndDeviationValuesFromTheStoredScores) {
  for (const summary_row& r : summary_rows) {
    SCOPED_TRACE(r.name);
    const summary s = summarize(r.scores);
    expect_same(s.max, r.max, "summarize max");
    expect_same(s.min, r.min, "summarize min");
    expect_same(s.mean, r.mean, "summarize mean");
    expect_same(s.sd, r.sd, "summarize sd");

    // The entry after the last deviation value must be left alone.
    std::vector<float> deviations(r.scores.size() + 1, 777.0f);
    fill_deviation_values(r.scores, s, deviations);
    for (std::size_t i = 0; i < r.sig.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "deviation value " << i + 1);
      expect_same(deviations[i], r.sig[i], "deviation value");
    }
    EXPECT_EQ(deviations.back(), 777.0f);
  }
}

TEST(SummaryStatistics, DeviationValueScalesBeforeItDivides) {
  const float v = 38.0f;
  // 36.998905; dividing by the SD before the multiplication by 10 would give 36.998901.
  expect_same(deviation_value(v, example_mean, example_sd), from_bits(0x4213FEE1), "deviation of 38");
}

TEST(SummaryStatistics, TheSumIsRoundedAfterEveryScore) {
  // 0.1 added a thousand times in single precision comes to 99.999046, and 9999
  // times to 999.80292; an exact or wider sum would give a mean of 0.1 (0x3DCCCCCD).
  struct row {
    std::int32_t count;
    float mean;
  };
  static_assert(bits_of(0.099999048f) == 0x3DCCCC4D && bits_of(0.099990293f) == 0x3DCCC7B6);
  const row rows[] = {
      {1000, from_bits(0x3DCCCC4D)},  // 0.099999048
      {9999, from_bits(0x3DCCC7B6)},  // 0.099990293, the largest score count
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.count);
    const std::vector<float> scores(static_cast<std::size_t>(r.count), 0.1f);
    const summary s = summarize(scores);
    expect_same(s.mean, r.mean, "mean");
    expect_same(s.max, 0.1f, "max");
    expect_same(s.min, 0.1f, "min");
  }
}

TEST(SummaryStatistics, MedianOfTheSortedScores) {
  struct row {
    std::vector<float> ascending;
    float median;
  };
  const row rows[] = {
      {{38.0f, 55.0f, 61.0f, 72.0f, 90.0f}, 61.0f},
      {{55.0f, 61.0f, 72.0f, 90.0f}, 66.5f},
      {{7.0f}, 7.0f},
      {{-3.0f, 4.0f}, 0.5f},
      // The sum rounds to single precision: 16777219 is a tie, and goes to 16777220.
      {{3.0f, 16777216.0f}, 8388610.0f},
      // Two scores whose sum overflows still have their median.
      {{3.0e38f, 3.0e38f}, 3.0e38f},
      {{-3.0e38f, -3.0e38f}, -3.0e38f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.ascending.size());
    EXPECT_EQ(median_of_sorted(r.ascending), r.median);
  }
  EXPECT_TRUE(std::isnan(median_of_sorted({})));
}

}  // namespace
}  // namespace scoredist
