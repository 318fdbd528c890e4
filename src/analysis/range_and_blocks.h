// The score range the block table covers and how many blocks it is cut into.
#pragma once

#include <cstdint>

#include "run/run_state.h"
#include "textio/answer_parser.h"

namespace scoredist {

// The default upper end for a highest score: 50, 100, ... 400 by steps of 50, then 500.
float default_range_high(float score_max);

// The block count for a parsed answer: its first value truncated toward zero, or 10
// when that is 2 or less, not a number or outside the 32-bit range.
std::int32_t block_count_from_answer(const answer_split& answer);

// (high - low) / count, each step rounded to single precision.
float compute_block_width(float low, float high, std::int32_t count);

// Sets range_low to 0 and range_high from score_max.
void choose_default_range(run_state& st);

// Shows the range, asks for another and takes the first two values typed, if any.
void ask_score_range(run_state& st);

// Asks for the number of blocks and sets block_count and block_width.
void ask_block_count(run_state& st);

}  // namespace scoredist
