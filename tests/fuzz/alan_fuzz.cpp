// alan on any answer line: the input, cut or filled up with spaces to 80 bytes. It
// must give 0 to 11 fields and leave every value past the stored ones at +0.0, see
// nothing beyond byte 80, and agree bit for bit with a step-by-step transcription
// of the scanning rules below.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "textio/answer_parser.h"

namespace {

struct split {
  std::array<float, 10> values{};
  std::int32_t count = 0;
};

// 10^n by repeated squaring, one rounding per product.
float power_of_ten(std::int32_t n) {
  float r = n % 2 == 1 ? 10.0f : 1.0f;
  float f = 10.0f;
  while (n / 2 != 0) {
    n = n / 2;
    f = f * f;
    if (n % 2 == 1) r = r * f;
  }
  return r;
}

// The scan as the rules tell it: numbered steps, positions counted from 1.
split scan(const std::string& line) {
  static constexpr std::string_view no = "0123456789";
  split out;
  std::int32_t position = 0;
  for (;;) {
    float field_value = 0.0f;  // step 2: begin a field
    std::int32_t point_count = 0;
    std::int32_t decimals = 0;
    float sign = 1.0f;
    std::int32_t field_length = 0;
    for (;;) {  // step 3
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
    ++out.count;  // step 5: end the field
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
