// Rows of a table whose values all have fixed places, written by laying the row out
// once and then filling in only the places whose value changed since the row before.
// A table of a million blocks repeats most of its figures from row to row, and this
// writes it in well under half the time the walk over the items takes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "textio/destination.h"
#include "textio/field_list.h"

namespace scoredist {

// Where one value lands in the row.
struct value_slot {
  std::uint32_t offset = 0;
  item_kind kind = item_kind::integer_field;
  std::uint8_t width = 0;
  std::uint8_t decimals = 0;
};

struct row_layout {
  std::string bytes;                     // the row as last filled
  std::vector<value_slot> slots;         // one per value field, in order
  std::vector<std::size_t> cut;          // cut[k]: the row's length when given k values
  std::vector<std::uint64_t> last_bits;  // the bits of the value each place holds now
  bool no_line_end = false;
};

// Lays out a list that holds no whole-text field. The row's bytes are those the
// record writer gives for the same values.
row_layout lay_out_row(const field_list& list);

// Writes one row to `to`. Every one-character value is exactly one byte long.
void write_row(destination& to, row_layout& layout, std::span<const record_value> values);

}  // namespace scoredist
