#include "analysis/summary_statistics.h"

#include <cfloat>
#include <cmath>
#include <limits>

// Every figure must be rounded to single precision after each operation.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use wider intermediates");

namespace scoredist {

summary summarize(std::span<const float> scores) {
  summary s;
  s.max = 0.0f;
  s.min = 99999.0f;
  float sum = 0.0f;
  for (const float x : scores) {
    // NaN fails both comparisons, so it leaves the extremes alone but turns the sum, and with it
    // mean and sd, into NaN.
    if (x > s.max) s.max = x;
    if (x < s.min) s.min = x;
    sum = sum + x;
  }
  const auto count = static_cast<std::int32_t>(scores.size());
  s.mean = sum / static_cast<float>(count);

  float acc = 0.0f;
  for (const float x : scores) {
    const float d = x - s.mean;
    const float square = d * d;
    acc = acc + square;
  }
  // With one score this is 0/0 (NaN); with none, 0/-1 (negative zero).
  const float q = acc / static_cast<float>(count - 1);
  s.sd = std::sqrt(q);
  return s;
}

float deviation_value(float v, float mean, float sd) {
  const float difference = v - mean;
  const float scaled = difference * 10.0f;
  // For v 70, mean 60 and sd 20 this is 100 / 20 = 5, giving 55; an sd of 0 gives NaN or an
  // infinity.
  const float ratio = scaled / sd;
  return ratio + 50.0f;
}

void fill_deviation_values(std::span<const float> scores, const summary& s, std::span<float> deviations) {
  // deviations must hold at least scores.size() elements.
  for (std::size_t i = 0; i < scores.size(); ++i) deviations[i] = deviation_value(scores[i], s.mean, s.sd);
}

float median_of_sorted(std::span<const float> ascending) {
  const std::size_t n = ascending.size();
  if (n == 0) return std::numeric_limits<float>::quiet_NaN();
  if (n % 2 == 1) return ascending[n / 2];
  const float a = ascending[n / 2 - 1];
  const float b = ascending[n / 2];
  const float sum = a + b;
  // Halving is exact, so this is the sum's one rounding; only a sum too large for single
  // precision is halved first.
  if (std::isinf(sum) && !std::isinf(a) && !std::isinf(b)) return a / 2.0f + b / 2.0f;
  return sum / 2.0f;
}

}  // namespace scoredist
