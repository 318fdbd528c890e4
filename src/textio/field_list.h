// The items a screen or table-file line is made of, and the values that fill them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace scoredist {

enum class item_kind : std::uint8_t {
  text,           // literal bytes
  spaces,         // a run of blanks, written only if something follows on the line
  line_break,     // a line end inside the record
  integer_field,  // a 32-bit integer, right-aligned in `width`
  fixed_field,    // a float with `decimals` digits after the point, right-aligned in `width`
  whole_text,     // every byte of a text value
  one_char,       // the first byte of a text value
  repeat,         // the inner items `count` times
};

struct field_item {
  item_kind kind;
  int count = 0;     // spaces: how many; repeat: how many times
  int width = 0;     // integer and fixed fields
  int decimals = 0;  // fixed fields
  std::string_view literal{};        // text
  std::vector<field_item> inner{};   // repeat
};

struct field_list {
  std::vector<field_item> items;  // repeat groups already written out, so the walk is flat
  bool no_line_end = false;       // a prompt: the line stays open
  std::size_t most_bytes = 0;     // no record of this list is longer, whole-text values aside
};

// The byte written between the fields of a table-file line.
constexpr std::string_view tab_separator = "\t";

inline field_item text(std::string_view bytes) { return {item_kind::text, 0, 0, 0, bytes, {}}; }
inline field_item spaces(int n) { return {item_kind::spaces, n, 0, 0, {}, {}}; }
inline field_item line_break() { return {item_kind::line_break, 0, 0, 0, {}, {}}; }
inline field_item integer_field(int width) { return {item_kind::integer_field, 0, width, 0, {}, {}}; }
inline field_item fixed_field(int width, int decimals) {
  return {item_kind::fixed_field, 0, width, decimals, {}, {}};
}
inline field_item whole_text() { return {item_kind::whole_text, 0, 0, 0, {}, {}}; }
inline field_item one_char() { return {item_kind::one_char, 0, 0, 0, {}, {}}; }
inline field_item repeat(int times, std::initializer_list<field_item> inner) {
  return {item_kind::repeat, times, 0, 0, {}, std::vector<field_item>(inner)};
}

// Builds a record's field list, writing repeat groups out as their items.
field_list record(std::initializer_list<field_item> items);

// The same for a prompt, whose line stays open.
field_list prompt(std::initializer_list<field_item> items);

// One value of a record: an integer, a real or a text. The constructors take the
// exact types only, so that a double can never slip in.
struct record_value {
  enum class kind : std::uint8_t { integer, real, text } type;
  std::int32_t integer = 0;
  float real = 0.0f;
  std::string_view bytes{};

  record_value(std::int32_t v) : type(kind::integer), integer(v) {}  // NOLINT: implicit on purpose
  record_value(float v) : type(kind::real), real(v) {}               // NOLINT
  record_value(std::string_view v) : type(kind::text), bytes(v) {}   // NOLINT
  record_value(const char* v) : type(kind::text), bytes(v) {}        // NOLINT
  record_value(const std::string& v) : type(kind::text), bytes(v) {} // NOLINT
  record_value(double) = delete;
};

}  // namespace scoredist
