// Small conversions shared by the phases.
#pragma once

#include <cstdint>
#include <optional>

namespace scoredist {

// Truncates toward zero; empty when the value is NaN or its truncation lies outside
// the 32-bit range.
inline std::optional<std::int32_t> truncate_to_int32(float value) {
  // -2^31 and 2^31 are exact in single precision; NaN fails both tests.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace scoredist
