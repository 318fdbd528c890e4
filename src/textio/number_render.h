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

// The same, appended to a string.
void append_integer(std::string& out, std::int32_t value, int width);
void append_fixed(std::string& out, float value, int width, int decimals);

}  // namespace scoredist
