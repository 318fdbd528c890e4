/*
 * Pins the text that append_integer and append_fixed add to an empty string, comparing it with
 * results written out in advance. The integer rows stand in the test itself, while the fixed-point
 * rows come from the shared example tables, one table per test, which check() walks.
 */
#include "textio/number_render.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "fixed_field_examples.h"
#include "support/render_support.h"

namespace scoredist {
namespace {

std::string fixed(float value, int width, int decimals) {
  std::string out;
  append_fixed(out, value, width, decimals);
  return out;
}

std::string integer(std::int32_t value, int width) {
  std::string out;
  append_integer(out, value, width);
  return out;
}

TEST(IntegerField, RightAlignsOrFillsWithAsterisks) {
  struct row {
    std::int32_t value;
    int width;
    const char* expected;
  };
  // The sign takes a column of its own: -99 just fills width 3, but -100 needs four and becomes
  // three asterisks.
  const row rows[] = {
      {0, 3, "  0"},      {-5, 3, " -5"},        {999, 3, "999"},     {1000, 3, "***"},
      {-99, 3, "-99"},    {-100, 3, "***"},      {10000, 6, " 10000"}, {9999, 4, "9999"},
      {10000, 4, "****"}, {-99999, 6, "-99999"}, {INT32_MIN, 5, "*****"}, {INT32_MAX, 11, " 2147483647"},
      {INT32_MIN, 11, "-2147483648"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(integer(r.value, r.width), r.expected);
  }
}

void check(std::span<const examples::fixed_example> rows) {
  for (const examples::fixed_example& r : rows) {
    // The value is traced as hex bits because neighbouring floats can print alike in short
    // decimal, yet round differently.
    SCOPED_TRACE(::testing::Message() << "value bits " << std::hex << std::bit_cast<std::uint32_t>(r.value) << " width "
                                      << r.width << " decimals " << r.decimals);
    EXPECT_EQ(fixed(r.value, r.width, r.decimals), r.expected);
  }
}

TEST(FixedField, RoundsTheExactStoredValueHalfAwayFromZero) { check(examples::rounding); }

TEST(FixedField, NegativeValuesKeepTheirSignWhenRoundedToZero) { check(examples::negative_zero); }

TEST(FixedField, TooWideAfterRoundingIsAllAsterisks) { check(examples::too_wide); }

TEST(FixedField, NotANumberAndInfinitiesPerWidth) { check(examples::special); }

}  // namespace
}  // namespace scoredist
