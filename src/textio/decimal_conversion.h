// The nearest single-precision value to a decimal text, ties to even: the standard
// library's from_chars where it converts floats, else the C library's strtof, which is
// as correctly rounding where the C library is musl (the WebAssembly build's).
#pragma once

#include <charconv>

namespace scoredist {

// Reads a text of decimal digits with an optional exponent ("123e-4") from `first` to
// `last`, as std::from_chars does in its general format: on success `value` is the
// nearest float; when that is zero or infinite for a text that is not zero,
// `result_out_of_range` and `value` unchanged.
std::from_chars_result nearest_float(const char* first, const char* last, float& value);

}  // namespace scoredist
