// Turns a typed answer into numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scoredist {

constexpr std::size_t answer_line_length = 80;

struct answer_split {
  std::array<float, 10> values{};  // the fields' values in order; 0.0 where no field was stored
  std::int32_t count = 0;          // fields ended, 0 to 11
};

// The answer line of a typed line: its first 80 bytes, filled up with spaces.
std::string make_answer_line(std::string_view typed);

// Splits an answer line into at most ten numeric fields. Looks at positions 1 to 80
// only; a shorter text counts as filled up with spaces.
answer_split alan(std::string_view answer_line);

}  // namespace scoredist
