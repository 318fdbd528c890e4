// Highest, lowest, mean and standard deviation of the scores, and every score's
// deviation value.
#pragma once

#include <cstdint>
#include <span>

#include "run/run_state.h"

namespace scoredist {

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

// Sets score_max, score_min, score_mean and score_sd from xp.
void summarize_scores(run_state& st);

// Writes the four figures to the screen, then to the table file.
void write_summary(run_state& st);

// Fills sig(1) to sig(score_count).
void fill_deviation_values(run_state& st);

}  // namespace scoredist
