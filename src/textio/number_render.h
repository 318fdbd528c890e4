// Renders integers and fixed-point reals into fields of a given width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace scoredist {

// Writes `value` right-aligned in exactly `width` bytes at `out`, and nothing past them, or `width` asterisks
// when it does not fit, and returns the end. Width 1 to 11.
char* put_integer(char* out, std::int32_t value, int width);

// Writes `value` with `decimals` digits after the point, right-aligned in exactly
// `width` bytes at `out` and nothing past them, and returns the end. The exact stored binary value is rounded
// half away from zero; a negative value keeps its minus sign even when it rounds to
// zero; NaN and infinities have their own texts; anything too wide is `width`
// asterisks. Width 1 to 9, decimals 0 to 3.
char* put_fixed(char* out, float value, int width, int decimals);

// The text of `value` as an integer field 11 wide shows it, without the blanks before
// it: for text that is not laid out in fields, such as a picture's.
std::string integer_text(std::int32_t value);

// The text of `value` with `decimals` digits after the point (0 to 3), as a fixed-point
// field 9 wide shows it, without the blanks before it; a value too wide for that is 9
// asterisks.
std::string fixed_text(float value, int decimals);

}  // namespace scoredist
