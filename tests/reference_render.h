// A slow, independent rendering of fixed-point and integer fields, for the fuzz target
// and the exhaustive sweep to compare append_fixed and append_integer against. It works
// on decimal digit strings: first the exact decimal expansion of the float, then the
// rounding done on that digit string, then the layout in the field.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "fixed_field_examples.h"

namespace scoredist::reference {

// The magnitude of a finite float as decimal digits: `whole` without leading zeros
// ("0" for a magnitude below 1), `fraction` the digits after the point.
struct decimal_digits {
  bool negative = false;  // the sign bit, so -0 counts as negative
  std::string whole;
  std::string fraction;
};

// Splits a finite float's bit pattern into m * 2^e with m below 2^24.
inline void split_float(std::uint32_t bits, std::uint32_t& m, int& e) {
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  m = bits & 0x7fffffu;
  if (biased == 0) {
    e = -149;
  } else {
    m |= 0x800000u;
    e = static_cast<int>(biased) - 150;
  }
}

// Little-endian decimal digits of a big integer, one digit per element.
using digit_vector = std::vector<std::uint8_t>;

inline void multiply_small(digit_vector& v, unsigned factor) {
  unsigned carry = 0;
  for (std::uint8_t& d : v) {
    const unsigned t = d * factor + carry;
    d = static_cast<std::uint8_t>(t % 10);
    carry = t / 10;
  }
  while (carry != 0) {
    v.push_back(static_cast<std::uint8_t>(carry % 10));
    carry /= 10;
  }
}

// The complete exact expansion of a finite float: m * 2^e is m * 5^-e / 10^-e for a
// negative e, so every digit comes out of integer multiplication alone.
inline decimal_digits exact_expansion(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  std::uint32_t m = 0;
  int e = 0;
  split_float(bits, m, e);

  digit_vector v;
  for (std::uint32_t t = m; t != 0; t /= 10) v.push_back(static_cast<std::uint8_t>(t % 10));
  std::size_t fraction_length = 0;
  if (e >= 0) {
    for (int i = 0; i < e; ++i) multiply_small(v, 2);
  } else {
    for (int i = 0; i < -e; ++i) multiply_small(v, 5);
    fraction_length = static_cast<std::size_t>(-e);
  }
  while (v.size() <= fraction_length) v.push_back(0);  // at least one digit before the point

  decimal_digits out;
  out.negative = (bits >> 31) != 0;
  for (std::size_t i = v.size(); i-- > fraction_length;) out.whole.push_back(static_cast<char>('0' + v[i]));
  for (std::size_t i = fraction_length; i-- > 0;) out.fraction.push_back(static_cast<char>('0' + v[i]));
  const std::size_t first = out.whole.find_first_not_of('0');
  out.whole = first == std::string::npos ? "0" : out.whole.substr(first);
  return out;
}

// The first `places` digits after the point of a finite float whose magnitude is below
// 2^40, cut off (not rounded), by long division of the fraction m mod 2^s over 2^s.
// This is what the sweep uses; the fuzz target checks it against exact_expansion.
inline decimal_digits truncated_expansion(float value, int places) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  std::uint32_t m = 0;
  int e = 0;
  split_float(bits, m, e);

  decimal_digits out;
  out.negative = (bits >> 31) != 0;
  std::uint64_t whole = 0;
  std::uint64_t remainder = 0;  // the fraction is remainder / 2^s
  int s = 0;
  if (e >= 0) {
    whole = static_cast<std::uint64_t>(m) << e;
  } else {
    s = -e;
    whole = s >= 32 ? 0 : m >> s;
    remainder = s >= 32 ? m : m & ((std::uint64_t{1} << s) - 1);
  }
  out.whole = std::to_string(whole);
  for (int i = 0; i < places; ++i) {
    // remainder stays below 2^24 * 10^places, far below 2^64 for a few places; a
    // shift of 64 or more leaves a zero digit.
    remainder *= 10;
    if (s == 0 || s >= 64) {
      out.fraction.push_back('0');
    } else {
      out.fraction.push_back(static_cast<char>('0' + (remainder >> s)));
      remainder &= (std::uint64_t{1} << s) - 1;
    }
  }
  return out;
}

// Right-aligns `body` in `width` bytes, or gives `width` asterisks when it is too long.
inline std::string fit(std::string_view body, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (body.size() > w) return std::string(w, '*');
  return std::string(w - body.size(), ' ') + std::string(body);
}

// Renders digits with `decimals` places (missing places count as 0), halves away from
// zero: the digit after the last kept place decides.
inline std::string render_digits(const decimal_digits& x, int width, int decimals) {
  const auto d = static_cast<std::size_t>(decimals);
  std::string places = x.fraction.substr(0, d + 1);
  places.resize(d + 1, '0');
  std::string kept = x.whole + places.substr(0, d);
  if (places[d] >= '5') {
    std::size_t i = kept.size();
    for (;;) {
      if (i == 0) {
        kept.insert(kept.begin(), '1');
        break;
      }
      --i;
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
    }
  }
  std::string whole = kept.substr(0, kept.size() - d);
  const std::string fraction = kept.substr(kept.size() - d);
  const std::size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "" : whole.substr(first);

  const std::string sign = x.negative ? "-" : "";
  if (decimals == 0) return fit(sign + (whole.empty() ? "0" : whole) + ".", width);
  if (!whole.empty()) return fit(sign + whole + "." + fraction, width);
  // A whole part of zero: the 0 before the point only when there is a blank to spare for it.
  const std::string without_zero = sign + "." + fraction;
  if (without_zero.size() + 1 <= static_cast<std::size_t>(width)) return fit(sign + "0." + fraction, width);
  return fit(without_zero, width);
}

// The texts of NaN and the infinities, or nothing for a finite value.
inline bool render_special(float value, int width, std::string& out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7f800000u) != 0x7f800000u) return false;
  const bool negative = (bits >> 31) != 0;
  if ((bits & 0x7fffffu) != 0) {
    out = fit("NaN", width);
  } else if (!negative) {
    out = width <= 7 ? fit("Inf", width) : fit("Infinity", width);
  } else {
    out = width <= 8 ? fit("-Inf", width) : fit("-Infinity", width);
  }
  return true;
}

// The whole fixed-point field, from the complete expansion: slow but needs no limit.
inline std::string render_fixed(float value, int width, int decimals) {
  std::string out;
  if (render_special(value, width, out)) return out;
  return render_digits(exact_expansion(value), width, decimals);
}

// The integer field: the decimal text of the value, widened so that the most negative
// value has a magnitude too.
inline std::string render_integer(std::int32_t value, int width) {
  return fit(std::to_string(static_cast<std::int64_t>(value)), width);
}

// The first worked example that the reference gets wrong, or nullptr: it is checked
// against them before it is trusted.
inline const examples::fixed_example* first_wrong_example() {
  for (const std::span<const examples::fixed_example> group : examples::all_groups) {
    for (const examples::fixed_example& row : group) {
      if (render_fixed(row.value, row.width, row.decimals) != row.expected) return &row;
    }
  }
  return nullptr;
}

// The fixed-point fields the program writes, as {width, decimals}.
struct fixed_shape {
  int width;
  int decimals;
};
inline constexpr fixed_shape used_fixed_shapes[] = {{5, 0}, {5, 1}, {5, 2}, {6, 1}, {6, 2},
                                                    {6, 3}, {7, 0}, {7, 1}, {8, 1}, {8, 2}};
inline constexpr int used_integer_widths[] = {3, 4, 5, 6};

}  // namespace scoredist::reference
