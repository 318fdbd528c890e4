// Renders integers and fixed-point reals into fields of a given width.
#pragma once

#include <cstdint>
#include <string>

namespace scoredist {

// Appends `value` right-aligned in `width` bytes, or `width` asterisks when it does
// not fit. Width 1 to 11.
void append_integer(std::string& out, std::int32_t value, int width);

// Appends `value` with `decimals` digits after the point, right-aligned in `width`
// bytes. The exact stored binary value is rounded half away from zero; a negative
// value keeps its minus sign even when it rounds to zero; NaN and infinities have
// their own texts; anything too wide is `width` asterisks. Width 1 to 9, decimals 0 to 3.
void append_fixed(std::string& out, float value, int width, int decimals);

}  // namespace scoredist
