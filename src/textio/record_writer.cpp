#include "textio/record_writer.h"

#include <cassert>
#include <cstring>

#include "textio/number_render.h"

namespace scoredist {
namespace {

// Appends `items` to `flat` with every repeat group written out, and returns the most
// bytes they can produce (whole-text fields aside).
std::size_t flatten(const std::vector<field_item>& items, std::vector<field_item>& flat) {
  std::size_t most = 0;
  for (const field_item& item : items) {
    switch (item.kind) {
      case item_kind::repeat:
        // The inner list is walked afresh on each turn, so nested groups multiply: 3 repeats of 2
        // spaces and a 5-wide integer give 6 flat items and 21 bytes. A count of zero adds
        // nothing.
        for (int i = 0; i < item.count; ++i) most += flatten(item.inner, flat);
        continue;
      case item_kind::text:
        most += item.literal.size();
        break;
      case item_kind::spaces:
        most += static_cast<std::size_t>(item.count);
        break;
      case item_kind::line_break:
      case item_kind::one_char:
        most += 1;
        break;
      case item_kind::integer_field:
      case item_kind::fixed_field:
        most += static_cast<std::size_t>(item.width);
        break;
      // The length is known only once a value is given; room_for adds it then.
      case item_kind::whole_text:
        break;
    }
    flat.push_back({item.kind, item.count, item.width, item.decimals, item.literal, {}});
  }
  return most;
}

field_list build(std::initializer_list<field_item> items, bool no_line_end) {
  field_list list;
  list.no_line_end = no_line_end;
  // The extra byte is counted for prompts too, where it stays unused.
  list.most_bytes = flatten(std::vector<field_item>(items), list.items) + 1;  // the line end
  return list;
}

// Writes one record at `out`, which has room for it, and returns the end. Blanks of a
// run of spaces wait until something follows them on the line; the walk stops at the
// first value field that has no value left. With `places`, notes where each value goes.
char* render_at(char* out, const field_list& list, std::span<const record_value> values,
                std::vector<value_place>* places = nullptr) {
  char* const start = out;
  const record_value* value = values.data();
  const record_value* const last_value = value + values.size();
  std::size_t pending_blanks = 0;
  auto flush_blanks = [&] {
    for (; pending_blanks != 0; --pending_blanks) *out++ = ' ';
  };
  // Must run before flush_blanks, which zeroes the pending count. With "AB" written and 3 blanks
  // pending it notes 2, where the line stops if the value is missing, and 5, where the field
  // starts. The noted item lies inside `list`, so the places must not outlive it.
  auto note_place = [&](const field_item& item) {
    if (places == nullptr) return;
    const auto stop = static_cast<std::size_t>(out - start);
    places->push_back({stop, stop + pending_blanks, &item});
  };
  for (const field_item& item : list.items) {
    switch (item.kind) {
      case item_kind::text:
        flush_blanks();
        std::memcpy(out, item.literal.data(), item.literal.size());
        out += item.literal.size();
        break;
      case item_kind::spaces:
        pending_blanks += static_cast<std::size_t>(item.count);
        break;
      case item_kind::line_break:
        // Blanks waiting before a line break are dropped, not written.
        pending_blanks = 0;
        *out++ = '\n';
        break;
      case item_kind::repeat:  // written out when the list was built
        break;
      case item_kind::integer_field:
        // Texts ahead of this field are already out; later texts and line breaks are skipped.
        // Surplus values are ignored.
        if (value == last_value) goto done;
        note_place(item);
        assert(value->type == record_value::kind::integer);
        flush_blanks();
        out = put_integer(out, (value++)->integer, item.width);
        break;
      case item_kind::fixed_field:
        if (value == last_value) goto done;
        note_place(item);
        assert(value->type == record_value::kind::real);
        flush_blanks();
        out = put_fixed(out, (value++)->real, item.width, item.decimals);
        break;
      case item_kind::whole_text:
        if (value == last_value) goto done;
        note_place(item);
        assert(value->type == record_value::kind::text);
        flush_blanks();
        std::memcpy(out, value->bytes.data(), value->bytes.size());
        out += value->bytes.size();
        ++value;
        break;
      case item_kind::one_char:
        if (value == last_value) goto done;
        note_place(item);
        assert(value->type == record_value::kind::text);
        flush_blanks();
        // An empty text writes nothing, not even a blank, but still uses up its value.
        if (!value->bytes.empty()) *out++ = value->bytes.front();
        ++value;
        break;
    }
  }
done:
  // Blanks still pending at the end of the walk are dropped.
  if (!list.no_line_end) *out++ = '\n';
  return out;
}

// An upper bound: a one_char value counts its full text besides the byte already in most_bytes.
std::size_t room_for(const field_list& list, std::span<const record_value> values) {
  std::size_t room = list.most_bytes;
  for (const record_value& v : values) room += v.bytes.size();
  return room;
}

}  // namespace

field_list record(std::initializer_list<field_item> items) { return build(items, false); }
field_list prompt(std::initializer_list<field_item> items) { return build(items, true); }

std::string render_with_places(const field_list& list, std::span<const record_value> values,
                               std::vector<value_place>& places) {
  std::string out(room_for(list, values), '\0');
  char* end = render_at(out.data(), list, values, &places);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

void write_record(destination& to, const field_list& list, std::span<const record_value> values) {
  char* start = destination_reserve(to, room_for(list, values));
  destination_commit(to, render_at(start, list, values));
}

}  // namespace scoredist
