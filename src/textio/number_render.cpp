#include "textio/number_render.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace scoredist {
namespace {

// The renderers build a field right-aligned at the end of a buffer of this size whose
// bytes before the body are blanks, so that a field is appended in one piece.
constexpr std::size_t field_buffer = 32;

struct field_bytes {
  char bytes[field_buffer];
  field_bytes() { std::memset(bytes, ' ', sizeof bytes); }
  char* end() { return bytes + sizeof bytes; }
};

// Appends the body [start, end) right-aligned in `width` bytes; the bytes before
// `start` must be blanks.
void append_aligned(std::string& out, const char* start, const char* end, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (static_cast<std::size_t>(end - start) > w) {
    out.append(w, '*');
    return;
  }
  out.append(end - w, w);
}

void append_aligned(std::string& out, std::string_view body, int width) {
  field_bytes field;
  char* start = field.end() - body.size();
  std::memcpy(start, body.data(), body.size());
  append_aligned(out, start, field.end(), width);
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
  field_bytes field;
  char* end = field.end();
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : static_cast<std::uint64_t>(value);
  char* start = put_digits(end, magnitude);
  if (negative) *--start = '-';
  append_aligned(out, start, end, width);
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
  if (bits == 0) {  // +0, the figure of every empty block: no digits to work out
    static constexpr std::string_view zeros[] = {"0.", "0.0", "0.00", "0.000"};
    std::string_view body = zeros[decimals];
    if (decimals > 0 && body.size() > static_cast<std::size_t>(width)) body.remove_prefix(1);  // as below
    append_aligned(out, body, width);
    return;
  }
  // 1e9 and above cannot fit in 9 bytes, and below it the integer arithmetic is exact.
  if (std::bit_cast<float>(magnitude_bits) >= 1e9f) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }

  // The digits of the scaled value from the right: first the decimals, then the point,
  // then the whole part. Dividing by the constant 10 only, never by a power chosen at
  // run time, keeps a hardware division out of every field.
  std::uint64_t whole = scaled_rounded(magnitude_bits, decimals);
  field_bytes field;
  char* end = field.end();
  char* start = end;
  for (int i = 0; i < decimals; ++i) {
    *--start = static_cast<char>('0' + whole % 10);
    whole /= 10;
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
  append_aligned(out, start, end, width);
}

}  // namespace scoredist
