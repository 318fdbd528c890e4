// Turns a typed answer into numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/run_state.h"

namespace scoredist {

constexpr std::size_t answer_line_length = 80;

struct answer_split {
  std::array<float, 10> values{};  // answer_values(1) is values[0]; 0.0 where no field was stored
  std::int32_t count = 0;          // fields ended, 0 to 11
};

// Reads one keyboard line and gives its first 80 bytes, filled up with spaces.
// `step` names the question in a fatal-stop report.
std::string read_answer_line(run_state& st, std::string_view step);

// Splits an answer line into at most ten numeric fields. Looks at positions 1 to 80
// only; a shorter text counts as filled up with spaces.
answer_split alan(std::string_view answer_line);

}  // namespace scoredist
