// Reads one entry of the data file: a number, an empty entry, a rejected one, or the end.
#pragma once

#include <cstdint>

#include "textio/byte_source.h"

namespace scoredist {

enum class entry_outcome : std::uint8_t {
  value,        // a number or special word was stored in the slot
  empty,        // an empty entry: the slot is left as it is
  rejected,     // not a number: counted as an error, the slot is left as it is
  end_of_data,  // no entry was left
};

// Reads one entry from `src`; on outcome value, `slot` holds the number.
entry_outcome read_entry(byte_source& src, float& slot);

// The same without the quick path for plain numbers, which must give exactly this.
entry_outcome read_entry_by_full_rules(byte_source& src, float& slot);

}  // namespace scoredist
