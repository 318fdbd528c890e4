// Highest, lowest, mean and standard deviation of the scores, and every score's
// deviation value.
#pragma once

#include <cstdint>
#include <span>

namespace scoredist {

// The summary record of a run.
struct summary {
  float max = 0.0f;
  float min = 0.0f;
  float mean = 0.0f;
  float sd = 0.0f;
};

// The four figures of the scores, in single precision and data order: the maximum
// starts at 0.0 and the minimum at 99999.0, and the standard deviation divides by
// count - 1 after a second pass over the deviations from the mean.
summary summarize(std::span<const float> scores);

// ((v - mean) * 10) / sd + 50, one single-precision operation at a time, in that order.
float deviation_value(float v, float mean, float sd);

// Gives each score its deviation value: deviations[i] for scores[i].
void fill_deviation_values(std::span<const float> scores, const summary& s, std::span<float> deviations);

// The median of scores in ascending order: the middle one of an odd count, the two
// middle ones added and halved in single precision for an even count (halved first when
// their sum is too large for it), NaN for none.
// The console shows none; a front end shows it beside the four figures.
float median_of_sorted(std::span<const float> ascending);

}  // namespace scoredist
