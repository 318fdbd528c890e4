/*
 * Checks the arithmetic that leads from the highest score and the typed answers to the score
 * range, the number of blocks and the width of a block. Apart from the one on the low end, the
 * tests walk a table of inputs and name the failing row through SCOPED_TRACE. Results are compared
 * exactly, with == or by bit pattern and with no tolerance, so a changed order of float operations
 * or a shifted threshold shows up as a failure.
 */
#include "analysis/range_and_blocks.h"
#include "textio/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace scoredist {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(DefaultRange, HighEndClimbsInStepsOfFiftyThenJumpsToFiveHundred) {
  struct row {
    float score_max;
    float high;
  };
  // nextafter gives the very next float above 50, so that row leaves no gap in which a score past
  // 50 could still get 50.
  const row rows[] = {
      {0.0f, 50.0f},
      {50.0f, 50.0f},  // every threshold is inclusive
      {std::nextafter(50.0f, inf), 100.0f},
      {50.5f, 100.0f},
      {100.0f, 100.0f},
      {100.5f, 150.0f},
      {250.0f, 250.0f},
      {350.5f, 400.0f},
      {400.0f, 400.0f},
      {400.5f, 500.0f},  // not 450
      {500.0f, 500.0f},
      {650.0f, 500.0f},  // below the highest score
      {inf, 500.0f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.score_max);
    EXPECT_EQ(default_range_high(r.score_max), r.high);
  }
}

TEST(DefaultRange, LowEndIsAlwaysZero) {
  const score_range range = default_range(72.0f);
  // Comparing the bits also rejects -0.0, which == would take as equal to 0.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(range.low), 0u);
  EXPECT_EQ(range.high, 100.0f);
}

TEST(BlockCount, FirstTypedValueTruncatedOrTenWhenBelowThree) {
  struct row {
    std::string typed;
    std::int32_t blocks;
  };
  const row rows[] = {
      {"", 10},  // no field: answer_values(1) stays 0.0
      {"0", 10},
      {"2", 10},
      {"-5", 10},
      {"2.9", 10},
      {"3", 3},
      {"3.7", 3},
      {"12", 12},
      {"5 8", 5},
      {", 7", 10},  // the empty first field counts, not the 7
      {"abc", 10},
      {std::string(40, '9'), 10},  // an infinity
      {"-" + std::string(40, '9'), 10},  // minus infinity
      {std::string(39, '9') + "." + std::string(39, '0'), 10},  // not a number
      {"3000000000", 10},  // beyond the 32-bit range
      {"2147483520", 2147483520},  // the largest float below 2^31
      {"2147483647", 2147483520},  // rounded at every digit, the value never reaches 2^31
      {"100000", 100000},  // no upper limit
  };
  for (const row& r : rows) {
    SCOPED_TRACE("typed \"" + r.typed + "\"");
    EXPECT_EQ(block_count_from_answer(alan(r.typed)), r.blocks);
  }
}

TEST(BlockCount, TruncationTowardZeroInsideThe32BitRangeOnly) {
  struct row {
    float value;
    std::optional<std::int32_t> expected;
  };
  // Floats from 2^31 up in magnitude are 256 apart, so the nextafter row is -2147483904, the first
  // value below the 32-bit range, while -2147483648 itself still fits.
  const row rows[] = {
      {3.7f, 3},
      {-3.7f, -3},
      {0.999f, 0},
      {-0.0f, 0},
      {2147483520.0f, 2147483520},  // 2^31 - 128, exact
      {2147483648.0f, std::nullopt},  // 2^31
      {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
      {std::nextafter(-2147483648.0f, -inf), std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {nan, std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.value << " (0x" << std::hex << std::bit_cast<std::uint32_t>(r.value) << ")");
    EXPECT_EQ(truncate_to_int32(r.value), r.expected);
  }
}

TEST(BlockWidth, DifferenceFirstThenDividedByTheCount) {
  struct row {
    float low;
    float high;
    std::int32_t count;
    std::uint32_t width_bits;
  };
  const row rows[] = {
      {0.0f, 100.0f, 10, 0x41200000},  // 10.0
      {0.0f, 50.0f, 3, 0x41855555},  // 16.666666
      {100.0f, 0.0f, 10, 0xC1200000},  // -10.0: a reversed range is taken as it is
      {60.0f, 60.0f, 10, 0x00000000},  // 0.0
      {0.0f, 0.0f, 10, 0x00000000},  // the "0 , 100" answer
      {10.0f, 100.0f, 3, 0x41F00000},  // 30.0; 100/3 - 10/3 would give 29.999998
  };
  // Ties the table's hex constant to its decimal reading at compile time: 16.666666 rounds to the
  // float nearest to 50/3.
  static_assert(std::bit_cast<std::uint32_t>(16.666666f) == 0x41855555);
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.low << " to " << r.high << " in " << r.count);
    // By bits, the 60 to 60 row must give +0.0; == would let -0.0 through.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(compute_block_width(r.low, r.high, r.count)), r.width_bits);
  }
}

}  // namespace
}  // namespace scoredist
