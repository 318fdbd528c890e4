// Worked examples of the fixed-point field, grouped by the rule they show. The renderer's
// tests check the program against them, and the independent reference renderer of the
// sweep and the fuzz target is checked against them before it is trusted.
#pragma once

#include <iterator>
#include <limits>
#include <span>

namespace scoredist::examples {

struct fixed_example {
  float value;
  int width;
  int decimals;
  const char* expected;
};

inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();
inline constexpr float inf = std::numeric_limits<float>::infinity();

// Rounding from the exact stored value, half away from zero, with the carry.
inline const fixed_example rounding[] = {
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
    // A 0 before the point only when the field has a blank to spare for it.
    {0.5f, 4, 3, ".500"},
    {-0.5f, 5, 3, "-.500"},
    {0.5f, 5, 3, "0.500"},
};

// A negative value keeps its minus sign when it rounds to zero.
inline const fixed_example negative_zero[] = {
    {-0.0f, 5, 1, " -0.0"},   {-0.04f, 5, 1, " -0.0"},    {-0.05f, 5, 1, " -0.1"},
    {-0.4f, 5, 0, "  -0."},   {-0.0005f, 6, 3, "-0.001"}, {-0.05f, 8, 1, "    -0.1"},
    {-9.995f, 5, 2, "-9.99"}, {-0.0f, 8, 2, "   -0.00"}, {-1.0e-45f, 5, 2, "-0.00"},
};

// Too wide after the rounding: all asterisks.
inline const fixed_example too_wide[] = {
    {999.94f, 5, 1, "999.9"},         {999.96f, 5, 1, "*****"},        {9999.4f, 5, 0, "9999."},
    {9999.5f, 5, 0, "*****"},         {99.995f, 5, 2, "*****"},        {99999.0f, 5, 1, "*****"},
    {-100.0f, 5, 1, "*****"},         {1000.0f, 6, 2, "******"},       {1.0e9f, 8, 1, "********"},
    {3.4028235e38f, 7, 0, "*******"}, {-100000.0f, 8, 1, "********"},  {-99999.0f, 8, 1, "-99999.0"},
    {-999.94f, 6, 1, "-999.9"},       {-999.96f, 6, 1, "******"},
};

// Not a number and the infinities, per width.
inline const fixed_example special[] = {
    {nan, 5, 2, "  NaN"},    {inf, 5, 2, "  Inf"},     {-inf, 5, 2, " -Inf"},
    {nan, 6, 1, "   NaN"},   {inf, 6, 3, "   Inf"},    {-inf, 6, 2, "  -Inf"},
    {nan, 7, 0, "    NaN"},  {inf, 7, 1, "    Inf"},   {-inf, 7, 0, "   -Inf"},
    {nan, 8, 2, "     NaN"}, {inf, 8, 1, "Infinity"},  {-inf, 8, 2, "    -Inf"},
    {-nan, 5, 1, "  NaN"},   {inf, 9, 1, " Infinity"}, {-inf, 9, 1, "-Infinity"},
    {nan, 2, 0, "**"},       {inf, 2, 0, "**"},        {-inf, 3, 0, "***"},
};

inline const std::span<const fixed_example> all_groups[] = {rounding, negative_zero, too_wide, special};

}  // namespace scoredist::examples
