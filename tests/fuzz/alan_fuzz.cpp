// alan on any answer line: the input, cut or filled up with spaces to 80 bytes. It
// must give 0 to 11 fields and leave every value past the stored ones at +0.0, see
// nothing beyond byte 80, and agree bit for bit with the byte-by-byte scan below.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "textio/answer_parser.h"

namespace {

struct split {
  std::array<float, 10> values{};
  std::int32_t count = 0;
};

// Two floats multiply exactly in double; the cast then rounds once to single precision
// (an overflow becomes an infinity), which is what a single-precision product must give.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::digits >= 48);
float rounded_product(float a, float b) { return static_cast<float>(static_cast<double>(a) * static_cast<double>(b)); }

// 10^n as the product of the factors 10^(2^j) for the set bits j of n, taken from the
// lowest bit up; each factor is the rounded square of the one before it.
float power_of_ten(std::int32_t n) {
  float power = 1.0f;
  float factor = 10.0f;
  for (std::int32_t bit = 0; (n >> bit) != 0; ++bit) {
    if (bit > 0) factor = rounded_product(factor, factor);
    if (((n >> bit) & 1) != 0) power = rounded_product(power, factor);
  }
  return power;
}

// The scan byte by byte, positions counted from 1.
split scan(const std::string& line) {
  static constexpr std::string_view no = "0123456789";
  split out;
  std::int32_t position = 0;
  for (;;) {
    float field_value = 0.0f;  // a new field
    std::int32_t point_count = 0;
    std::int32_t decimals = 0;
    float sign = 1.0f;
    std::int32_t field_length = 0;
    for (;;) {  // the next byte, or the end of the line
      ++position;
      if (position > 80) return out;
      const char b = line[static_cast<std::size_t>(position - 1)];
      const std::size_t at = no.find(b);
      if (b == ',') break;
      if (b == ' ' && field_length == 0) continue;
      if (b == ' ') break;
      if (at != std::string_view::npos) {
        const auto k = static_cast<float>(at + 1);
        if (point_count == 1) ++decimals;
        const float product = field_value * 10.0f;
        const float sum = k + product;
        field_value = sum - 1.0f;
        ++field_length;
        continue;
      }
      if (b == '.') {
        ++point_count;
        if (point_count > 1) return out;
        ++field_length;
        continue;
      }
      if (field_length > 0) break;
      if (b == '-') {
        sign = -1.0f;
        ++field_length;
        continue;
      }
    }
    ++out.count;  // the field has ended
    if (out.count > 10) return out;
    const float signed_value = sign * field_value;
    out.values[static_cast<std::size_t>(out.count - 1)] = signed_value / power_of_ten(decimals);
  }
}

[[noreturn]] void fail(const char* what, const std::string& line) {
  std::fprintf(stderr, "alan %s on [%s]\n", what, line.c_str());
  std::abort();
}

bool same(const scoredist::answer_split& a, const scoredist::answer_split& b) {
  if (a.count != b.count) return false;
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a.values[i]) != std::bit_cast<std::uint32_t>(b.values[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  std::string line = raw.substr(0, scoredist::answer_line_length);
  line.resize(scoredist::answer_line_length, ' ');

  const scoredist::answer_split got = scoredist::alan(line);
  if (got.count < 0 || got.count > 11) fail("count out of 0..11", line);
  for (std::size_t i = static_cast<std::size_t>(got.count); i < got.values.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(got.values[i]) != 0) fail("value past the fields is not +0.0", line);
  }
  // The raw text, shorter or longer than 80 bytes, is the same answer line.
  if (!same(scoredist::alan(raw), got)) fail("depends on bytes past 80 or on the text length", line);

  const split expected = scan(line);
  if (got.count != expected.count) fail("field count differs from the scan", line);
  for (std::size_t i = 0; i < got.values.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(got.values[i]) != std::bit_cast<std::uint32_t>(expected.values[i])) {
      fail("value differs from the scan", line);
    }
  }
  return 0;
}
