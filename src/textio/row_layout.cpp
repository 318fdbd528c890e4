#include "textio/row_layout.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "textio/number_render.h"
#include "textio/portable.h"
#include "textio/record_writer.h"

namespace scoredist {
namespace {

// What a place holds before it was ever filled: no 32-bit value has these bits.
constexpr std::uint64_t never_filled = ~std::uint64_t{0};

// Fills the places whose value differs from the one they hold, then copies the row
// out up to where the walk would stop. `out` has room for the whole row.
char* render_row_at(char* out, row_layout& layout, std::span<const record_value> values) {
  const std::size_t given = std::min(values.size(), layout.slots.size());
  // Plain pointers: the stores into the bytes must not make the compiler reload them.
  const value_slot* const slots = layout.slots.data();
  std::uint64_t* const last = layout.last_bits.data();
  char* const bytes = layout.bytes.data();
  const record_value* const v = values.data();
  for (std::size_t i = 0; i < given; ++i) {
    const value_slot& slot = slots[i];
    std::uint64_t key;
    if (slot.kind == item_kind::one_char) {
      assert(v[i].type == record_value::kind::text && v[i].bytes.size() == 1);
      key = static_cast<unsigned char>(v[i].bytes.front());
      if (key == last[i]) continue;
      bytes[slot.offset] = static_cast<char>(key);
    } else if (slot.kind == item_kind::integer_field) {
      assert(v[i].type == record_value::kind::integer);
      key = bit_cast<std::uint32_t>(v[i].integer);
      if (key == last[i]) continue;
      put_integer(bytes + slot.offset, v[i].integer, slot.width);
    } else {
      assert(v[i].type == record_value::kind::real);
      key = bit_cast<std::uint32_t>(v[i].real);
      if (key == last[i]) continue;
      put_fixed(bytes + slot.offset, v[i].real, slot.width, slot.decimals);
    }
    last[i] = key;
  }
  const std::size_t length = layout.cut[given];
  std::memcpy(out, bytes, length);
  out += length;
  if (!layout.no_line_end) *out++ = '\n';
  return out;
}

}  // namespace

row_layout lay_out_row(const field_list& list) {
  // The walk of the record writer with a value in every field tells where each value
  // goes and where a walk given fewer values stops. What the placeholders render is
  // never copied out: every place is filled before a row that reaches it is written.
  std::vector<record_value> placeholders;
  for (const field_item& item : list.items) {
    switch (item.kind) {
      case item_kind::integer_field:
        placeholders.emplace_back(std::int32_t{0});
        break;
      case item_kind::fixed_field:
        placeholders.emplace_back(0.0f);
        break;
      case item_kind::one_char:
        placeholders.emplace_back(" ");
        break;
      default:  // a whole-text field has no fixed place: no list given here holds one
        break;
    }
  }
  std::vector<value_place> places;
  row_layout layout;
  layout.no_line_end = list.no_line_end;
  layout.bytes = render_with_places(list, placeholders, places);
  if (!layout.no_line_end) layout.bytes.pop_back();
  for (const value_place& place : places) {
    layout.cut.push_back(place.stop);
    layout.slots.push_back({static_cast<std::uint32_t>(place.offset), place.field->kind,
                            static_cast<std::uint8_t>(place.field->width), static_cast<std::uint8_t>(place.field->decimals)});
  }
  layout.cut.push_back(layout.bytes.size());
  layout.last_bits.assign(layout.slots.size(), never_filled);
  return layout;
}

void write_row(destination& to, row_layout& layout, std::span<const record_value> values) {
  char* start = destination_reserve(to, layout.bytes.size() + 1);
  destination_commit(to, render_row_at(start, layout, values));
}

}  // namespace scoredist
