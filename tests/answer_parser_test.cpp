#include "textio/answer_parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace scoredist {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

struct answer_row {
  std::string typed;
  std::int32_t count;
  std::vector<float> values;  // the first values; the rest of the ten must be +0.0
};

std::vector<answer_row> answer_rows() {
  return {
      {"0, 100", 2, {0, 100}},
      {"0 100", 2, {0, 100}},
      {"0,100", 2, {0, 100}},
      {"0,  100", 2, {0, 100}},
      // A space ends the field 0; the comma after it ends a second, empty field.
      {"0 ,100", 3, {0, 0, 100}},
      {"0 , 100", 3, {0, 0, 100}},
      {" 70 ,  ", 2, {70, 0}},
      {"-5", 1, {-5}},
      // A second point ends the scan and drops the field in progress.
      {"1.2.3", 0, {}},
      {"7, 1.2.3", 1, {7}},
      {"12a", 1, {12}},
      {"12a5", 2, {12, 5}},
      {",,5", 3, {0, 0, 5}},
      {"0,,100", 3, {0, 0, 100}},
      {"", 0, {}},
      {"      ", 0, {}},
      {"abc", 0, {}},
      {"a5", 1, {5}},
      {"5-3", 2, {5, 3}},
      // A field of a lone "-" is minus zero.
      {"--5", 2, {-0.0f, 5}},
      {"- 5", 2, {-0.0f, 5}},
      {"-", 1, {-0.0f}},
      {"+5", 1, {5}},
      {"1e3", 2, {1, 3}},
      {".5", 1, {0.5f}},
      {"5.", 1, {5}},
      {"-.5", 1, {-0.5f}},
      {".", 1, {0}},
      {"12.5", 1, {12.5f}},
      // The digits read as one whole number, then divided by 10^5.
      {"3.14159", 1, {314159.0f / 100000.0f}},
      // 10^10 is still exact, so this is the float nearest 1e-10.
      {"0.0000000001", 1, {1e-10f}},
      // 10^18 by squaring is one unit above the float nearest 10^18, which eighteen
      // multiplications by 10 would give; so 1e-18 comes out one unit below its nearest float.
      {"0." + repeated('0', 17) + "1", 1, {std::bit_cast<float>(0x219392EEu)}},
      // Past seven digits every step rounds: 2^31 - 1 ends at 2^31 - 128, not at the nearest float 2^31.
      {"2147483647", 1, {2147483520.0f}},
      // The digit index k is added before the 1 comes off: 16777210 + 7 rounds to 16777216,
      // then 16777215; 10v + d would give 16777216 and 16777218.
      {"16777216", 1, {16777215.0f}},
      {"16777218", 1, {16777220.0f}},
      {"1,000", 2, {1, 0}},
      {"1 2 3 4 5 6 7 8 9 10 11", 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13", 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {",,,,,,,,,,,,", 11, {}},
      // Full-width digits are three bytes each and none is an ASCII digit.
      {"１００", 0, {}},
      // The first byte of a full-width comma or space, or a TAB, ends the field.
      {"0，100", 2, {0, 100}},
      {"0\t100", 2, {0, 100}},
      {"0　100", 2, {0, 100}},
      // Only positions 1 to 80 count: a field still open at position 80 is dropped.
      {repeated(' ', 78) + "70", 0, {}},
      {repeated(' ', 77) + "70", 1, {70}},
      {"5" + repeated(' ', 76) + "123", 1, {5}},
      {"5" + repeated(' ', 77) + "12345", 1, {5}},
      {repeated(' ', 79) + "9", 0, {}},
      // 39 digits already pass the float range; every later digit keeps the infinity.
      {repeated('9', 40), 1, {inf}},
      {"-" + repeated('9', 40), 1, {-inf}},
      // 10^40 overflows to infinity, and a finite value divided by it is a zero of its sign.
      {"0." + repeated('0', 39) + "5", 1, {0.0f}},
      {"-." + repeated('0', 39) + "5", 1, {-0.0f}},
      // Infinite digits divided by an infinite power: not a number.
      {repeated('9', 39) + "." + repeated('0', 39), 1, {nan}},
  };
}

TEST(Alan, SplitsTheAnswerLineIntoFields) {
  for (const answer_row& r : answer_rows()) {
    SCOPED_TRACE("typed \"" + r.typed + "\"");
    // The parser sees the same fields whether or not the caller filled the line to 80 bytes.
    std::string filled = r.typed;
    if (filled.size() < answer_line_length) filled.resize(answer_line_length, ' ');
    for (const std::string& line : {r.typed, filled}) {
      const answer_split got = alan(line);
      EXPECT_EQ(got.count, r.count);
      for (std::size_t i = 0; i < got.values.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "answer_values(" << i + 1 << ")");
        const float expected = i < r.values.size() ? r.values[i] : 0.0f;
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(got.values[i])) << got.values[i];
        } else {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(got.values[i]), std::bit_cast<std::uint32_t>(expected))
              << got.values[i] << " expected " << expected;
        }
      }
    }
  }
}

}  // namespace
}  // namespace scoredist
