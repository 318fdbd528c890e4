#include "textio/number_render.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <string_view>

namespace scoredist {
namespace {

void append_aligned(std::string& out, std::string_view body, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (body.size() > w) {
    out.append(w, '*');
    return;
  }
  out.append(w - body.size(), ' ');
  out.append(body);
}

// Writes the decimal digits of v into the end of buf and returns where they start.
char* put_digits(char* end, std::uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

constexpr std::uint64_t power_of_ten[] = {1, 10, 100, 1000};

// Returns |value| * 10^decimals rounded to an integer, halves away from zero, judged on
// the exact binary value. |value| must be finite and below 1e9.
std::uint64_t scaled_rounded(std::uint32_t bits, int decimals) {
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  std::uint64_t mantissa = bits & 0x7fffffu;
  int exponent;  // value = mantissa * 2^exponent
  if (biased == 0) {
    exponent = -149;
  } else {
    mantissa |= 0x800000u;
    exponent = static_cast<int>(biased) - 150;
  }
  const std::uint64_t numerator = mantissa * power_of_ten[decimals];  // below 2^34 or exact
  if (exponent >= 0) return numerator << exponent;                    // below 1e12: no overflow
  const int shift = -exponent;
  if (shift > 40) return 0;  // numerator < 2^34, so even the half bit is 0
  const std::uint64_t whole = numerator >> shift;
  const std::uint64_t half_bit = (numerator >> (shift - 1)) & 1u;
  return whole + half_bit;  // remainder of one half or more goes away from zero
}

}  // namespace

void append_integer(std::string& out, std::int32_t value, int width) {
  assert(width >= 1 && width <= 11);
  char buf[16];
  char* end = buf + sizeof buf;
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : static_cast<std::uint64_t>(value);
  char* start = put_digits(end, magnitude);
  if (negative) *--start = '-';
  append_aligned(out, std::string_view(start, static_cast<std::size_t>(end - start)), width);
}

void append_fixed(std::string& out, float value, int width, int decimals) {
  assert(width >= 1 && width <= 9);
  assert(decimals >= 0 && decimals <= 3);
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude_bits = bits & 0x7fffffffu;

  if (magnitude_bits > 0x7f800000u) {  // not a number
    append_aligned(out, "NaN", width);
    return;
  }
  if (magnitude_bits == 0x7f800000u) {  // an infinity
    if (negative) {
      append_aligned(out, width >= 9 ? "-Infinity" : "-Inf", width);
    } else {
      append_aligned(out, width >= 8 ? "Infinity" : "Inf", width);
    }
    return;
  }
  // 1e9 and above cannot fit in 9 bytes, and below it the integer arithmetic is exact.
  if (std::bit_cast<float>(magnitude_bits) >= 1e9f) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }

  const std::uint64_t scaled = scaled_rounded(magnitude_bits, decimals);
  const std::uint64_t unit = power_of_ten[decimals];
  const std::uint64_t whole = scaled / unit;
  std::uint64_t fraction = scaled % unit;

  char buf[32];
  char* end = buf + sizeof buf;
  char* start = end;
  for (int i = 0; i < decimals; ++i) {
    *--start = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  *--start = '.';
  char* before_zero = start;
  start = put_digits(start, whole);
  // A lone 0 before the point is dropped when only that makes the field fit.
  const bool zero_optional = whole == 0 && decimals > 0;
  std::size_t length = static_cast<std::size_t>(end - start) + (negative ? 1u : 0u);
  if (zero_optional && length > static_cast<std::size_t>(width)) {
    start = before_zero;
    --length;
  }
  if (negative) *--start = '-';
  append_aligned(out, std::string_view(start, static_cast<std::size_t>(end - start)), width);
}

}  // namespace scoredist
