#include "textio/decimal_conversion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace scoredist {

#if defined(__cpp_lib_to_chars)

std::from_chars_result nearest_float(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

#else

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where from_chars would stop: the digits, a point and more digits, then an exponent
// only when it has digits. Empty when no digit comes before the exponent.
const char* end_of_number(const char* first, const char* last, bool& any_digit, bool& nonzero) {
  const char* p = first;
  any_digit = false;
  nonzero = false;
  const auto digits = [&] {
    for (; p != last && is_digit(*p); ++p) {
      any_digit = true;
      nonzero = nonzero || *p != '0';
    }
  };
  if (p != last && *p == '-') ++p;
  digits();
  if (p != last && *p == '.') {
    ++p;
    digits();
  }
  if (!any_digit) return first;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && is_digit(*q)) {
      while (q != last && is_digit(*q)) ++q;
      p = q;
    }
  }
  return p;
}

}  // namespace

std::from_chars_result nearest_float(const char* first, const char* last, float& value) {
  bool any_digit = false;
  bool nonzero = false;
  const char* end = end_of_number(first, last, any_digit, nonzero);
  if (end == first) return {first, std::errc::invalid_argument};
  // strtof wants the text ended by a NUL; the program's texts are a few hundred bytes.
  const std::string text(first, end);
  const float v = std::strtof(text.c_str(), nullptr);
  if (std::isinf(v) || (v == 0.0f && nonzero)) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc{}};
}

#endif

}  // namespace scoredist
