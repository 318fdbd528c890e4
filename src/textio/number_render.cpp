#include "textio/number_render.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/portable.h"

namespace scoredist {
namespace {

// Writes the body [start, end) right-aligned in `width` bytes at `out`, or asterisks
// when it is longer than the field.
char* put_aligned(char* out, const char* start, const char* end, int width) {
  const auto w = static_cast<std::size_t>(width);
  const auto length = static_cast<std::size_t>(end - start);
  if (length > w) {
    std::memset(out, '*', w);
  } else {
    std::memset(out, ' ', w - length);
    std::memcpy(out + (w - length), start, length);
  }
  return out + w;
}

char* put_aligned(char* out, std::string_view body, int width) {
  return put_aligned(out, body.data(), body.data() + body.size(), width);
}

// The fill of a field whose value is too wide for it.
char* put_stars(char* out, int width) {
  std::memset(out, '*', static_cast<std::size_t>(width));
  return out + width;
}

// Fills the field's bytes left of `p` with blanks and returns the field's end.
char* pad_left(char* out, char* p, char* end) {
  std::memset(out, ' ', static_cast<std::size_t>(p - out));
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

char* put_integer(char* out, std::int32_t value, int width) {
  assert(width >= 1 && width <= 11);
  char* const end = out + width;
  const bool negative = value < 0;
  std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // From the right the digits and the sign, then blanks up to the field's start.
  // Two digits at a time from a table of 00 to 99.
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = end;
  auto put_pair = [&](std::uint32_t pair) {
    p -= 2;
    p[0] = pairs[2 * pair];
    p[1] = pairs[2 * pair + 1];
  };
  while (magnitude >= 100) {
    if (p - out < 2) return put_stars(out, width);
    put_pair(magnitude % 100);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    if (p - out < 2) return put_stars(out, width);
    put_pair(magnitude);
  } else {
    if (p == out) return put_stars(out, width);
    *--p = static_cast<char>('0' + magnitude);
  }
  if (negative) {
    if (p == out) return put_stars(out, width);
    *--p = '-';
  }
  return pad_left(out, p, end);
}

char* put_fixed(char* out, float value, int width, int decimals) {
  assert(width >= 1 && width <= 9);
  assert(decimals >= 0 && decimals <= 3);
  const auto bits = bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude_bits = bits & 0x7fffffffu;

  if (magnitude_bits > 0x7f800000u) return put_aligned(out, "NaN", width);
  if (magnitude_bits == 0x7f800000u) {
    if (negative) return put_aligned(out, width >= 9 ? "-Infinity" : "-Inf", width);
    return put_aligned(out, width >= 8 ? "Infinity" : "Inf", width);
  }
  char* const end = out + width;
  // 1e9 and above cannot fit in 9 bytes, and below it the integer arithmetic is exact.
  if (bit_cast<float>(magnitude_bits) >= 1e9f || width < decimals + 1) return put_stars(out, width);

  if (magnitude_bits == 0 && width >= decimals + 2 + (negative ? 1 : 0)) {
    // Zero, the figure of every empty block, needs no digits worked out.
    static constexpr std::string_view zeros[] = {"0.", "-0.", "0.0", "-0.0", "0.00", "-0.00", "0.000", "-0.000"};
    return put_aligned(out, zeros[2 * decimals + (negative ? 1 : 0)], width);
  }
  // From the right the decimals, the point, the whole part, the sign, then blanks.
  std::uint64_t scaled = scaled_rounded(magnitude_bits, decimals);
  char* p = end;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  *--p = '.';
  const std::ptrdiff_t sign_room = negative ? 1 : 0;
  if (scaled == 0 && decimals > 0) {
    // A lone 0 before the point is written only when the field has room for it.
    if (p - out >= 1 + sign_room) *--p = '0';
  } else {
    do {
      if (p == out) return put_stars(out, width);
      *--p = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    } while (scaled != 0);
  }
  if (negative) {
    if (p == out) return put_stars(out, width);
    *--p = '-';
  }
  return pad_left(out, p, end);
}

namespace {

std::string without_leading_blanks(const char* begin, const char* end) {
  while (begin != end && *begin == ' ') ++begin;
  return {begin, end};
}

}  // namespace

std::string integer_text(std::int32_t value) {
  char field[11];
  return without_leading_blanks(field, put_integer(field, value, 11));
}

std::string fixed_text(float value, int decimals) {
  char field[9];
  return without_leading_blanks(field, put_fixed(field, value, 9, decimals));
}

}  // namespace scoredist
