// Turns a field list and its values into the bytes of one record.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "textio/destination.h"
#include "textio/field_list.h"

namespace scoredist {

// Where one value of a record lands.
struct value_place {
  std::size_t stop = 0;    // the record's length when this field gets no value
  std::size_t offset = 0;  // where the value's bytes begin
  const field_item* field = nullptr;
};

// Renders one record as write_record does and notes where each given value landed.
std::string render_with_places(const field_list& list, std::span<const record_value> values,
                               std::vector<value_place>& places);

// Renders one record and hands it to `to`: blanks only where something follows them on
// the line, the walk stopping at the first value field that has no value left, and a
// line end unless the list is a prompt.
void write_record(destination& to, const field_list& list, std::span<const record_value> values = {});

inline void write_record(destination& to, const field_list& list, std::initializer_list<record_value> values) {
  write_record(to, list, std::span<const record_value>(values.begin(), values.size()));
}

}  // namespace scoredist
