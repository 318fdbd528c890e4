#include "textio/number_render.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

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

struct fixed_row {
  float value;
  int width;
  int decimals;
  const char* expected;
};

void check(const fixed_row* begin, const fixed_row* end) {
  for (const fixed_row* r = begin; r != end; ++r) {
    SCOPED_TRACE(::testing::Message() << "value bits " << std::hex << std::bit_cast<std::uint32_t>(r->value) << " width "
                                      << r->width << " decimals " << r->decimals);
    EXPECT_EQ(fixed(r->value, r->width, r->decimals), r->expected);
  }
}

TEST(FixedField, RoundsTheExactStoredValueHalfAwayFromZero) {
  const fixed_row rows[] = {
      {63.3f, 5, 1, " 63.3"},
      {63.25f, 5, 1, " 63.3"},   // exact tie: away from zero
      {63.35f, 5, 1, " 63.3"},   // stored 63.34999847412109375
      {0.25f, 5, 1, "  0.3"},    // exact tie
      {0.35f, 5, 1, "  0.3"},    // stored 0.3499999940395355224609375
      {0.05f, 5, 1, "  0.1"},    // stored 0.0500000007450580596923828125
      {0.0f, 5, 1, "  0.0"},
      {2.675f, 5, 2, " 2.67"},   // stored 2.6749999523162841796875
      {0.5f, 5, 2, " 0.50"},
      {-0.5f, 5, 2, "-0.50"},
      {2.0f / 3.0f, 6, 1, "   0.7"},
      {-2.0f / 3.0f, 6, 2, " -0.67"},
      {1.5f, 6, 3, " 1.500"},
      {0.0004f, 6, 3, " 0.000"},
      {0.0f, 7, 0, "     0."},
      {100.0f, 7, 0, "   100."},
      {72.5f, 7, 1, "   72.5"},
      {1.0f / 3.0f, 8, 2, "    0.33"},
      {12345.678f, 8, 2, "12345.68"},  // stored 12345.677734375
      {63.3f, 5, 0, "  63."},
      {0.4f, 5, 0, "   0."},
      {0.5f, 5, 0, "   1."},
      {99.5f, 5, 0, " 100."},      // carry into a new digit
      {9.995f, 6, 2, "  9.99"},    // stored 9.99499988555908203125: no carry
      {9.9951f, 6, 2, " 10.00"},
      {99999.0f, 7, 1, "99999.0"},
      {1.0e-45f, 6, 3, " 0.000"},  // smallest subnormal
  };
  check(std::begin(rows), std::end(rows));
}

TEST(FixedField, NegativeValuesKeepTheirSignWhenRoundedToZero) {
  const fixed_row rows[] = {
      {-0.0f, 5, 1, " -0.0"},       {-0.04f, 5, 1, " -0.0"},    {-0.05f, 5, 1, " -0.1"},
      {-0.4f, 5, 0, "  -0."},       {-0.0005f, 6, 3, "-0.001"}, {-0.05f, 8, 1, "    -0.1"},
      {-9.995f, 5, 2, "-9.99"},     {-0.0f, 8, 2, "   -0.00"}, {-1.0e-45f, 5, 2, "-0.00"},
  };
  check(std::begin(rows), std::end(rows));
}

TEST(FixedField, TooWideAfterRoundingIsAllAsterisks) {
  const fixed_row rows[] = {
      {999.94f, 5, 1, "999.9"},   {999.96f, 5, 1, "*****"},   {9999.4f, 5, 0, "9999."},
      {9999.5f, 5, 0, "*****"},   {99.995f, 5, 2, "*****"},   {99999.0f, 5, 1, "*****"},
      {-100.0f, 5, 1, "*****"},   {1000.0f, 6, 2, "******"},  {1.0e9f, 8, 1, "********"},
      {3.4028235e38f, 7, 0, "*******"}, {-100000.0f, 8, 1, "********"}, {-99999.0f, 8, 1, "-99999.0"},
  };
  check(std::begin(rows), std::end(rows));
}

TEST(FixedField, NotANumberAndInfinitiesPerWidth) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  const fixed_row rows[] = {
      {nan, 5, 2, "  NaN"},    {inf, 5, 2, "  Inf"},    {-inf, 5, 2, " -Inf"},
      {nan, 6, 1, "   NaN"},   {inf, 6, 3, "   Inf"},   {-inf, 6, 2, "  -Inf"},
      {nan, 7, 0, "    NaN"},  {inf, 7, 1, "    Inf"},  {-inf, 7, 0, "   -Inf"},
      {nan, 8, 2, "     NaN"}, {inf, 8, 1, "Infinity"}, {-inf, 8, 2, "    -Inf"},
      {-nan, 5, 1, "  NaN"},   {inf, 9, 1, " Infinity"}, {-inf, 9, 1, "-Infinity"},
      {nan, 2, 0, "**"},       {inf, 2, 0, "**"},       {-inf, 3, 0, "***"},
  };
  check(std::begin(rows), std::end(rows));
}

}  // namespace
}  // namespace scoredist
