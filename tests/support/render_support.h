// What the tests render into strings, to compare bytes: a field, a record, a laid-out
// row. The program itself writes these only into its destinations.
#pragma once

#include <span>
#include <string>

#include "textio/destination.h"
#include "textio/field_list.h"
#include "textio/number_render.h"
#include "textio/record_writer.h"
#include "textio/row_layout.h"

namespace scoredist {

// An integer or a fixed-point field, appended to `out`.
inline void append_integer(std::string& out, std::int32_t value, int width) {
  const std::size_t old = out.size();
  out.resize(old + static_cast<std::size_t>(width));
  put_integer(out.data() + old, value, width);
}

inline void append_fixed(std::string& out, float value, int width, int decimals) {
  const std::size_t old = out.size();
  out.resize(old + static_cast<std::size_t>(width));
  put_fixed(out.data() + old, value, width, decimals);
}

// The bytes write_record gives for one record, appended to `out`.
inline void render_record(std::string& out, const field_list& list, std::span<const record_value> values) {
  destination memory = make_memory_destination();
  write_record(memory, list, values);
  out.append(destination_pending(memory));
}

// The bytes write_row gives for one row, appended to `out`.
inline void render_row(std::string& out, row_layout& layout, std::span<const record_value> values) {
  destination memory = make_memory_destination();
  write_row(memory, layout, values);
  out.append(destination_pending(memory));
}

}  // namespace scoredist
