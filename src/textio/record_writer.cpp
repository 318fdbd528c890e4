#include "textio/record_writer.h"

#include <algorithm>
#include <bit>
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
      case item_kind::whole_text:
        break;
    }
    flat.push_back({item.kind, item.count, item.width, item.decimals, item.literal, {}});
  }
  return most;
}

// Walks the list as if every value were there, keeping blanks in each value's place,
// and notes where each value goes and how long the record is where the walk stops.
void lay_out(field_list& list) {
  std::size_t pending_blanks = 0;
  for (const field_item& item : list.items) {
    switch (item.kind) {
      case item_kind::text:
        list.layout.append(pending_blanks, ' ');
        pending_blanks = 0;
        list.layout.append(item.literal);
        break;
      case item_kind::spaces:
        pending_blanks += static_cast<std::size_t>(item.count);
        break;
      case item_kind::line_break:
        pending_blanks = 0;
        list.layout.push_back('\n');
        break;
      case item_kind::integer_field:
      case item_kind::fixed_field:
      case item_kind::one_char:
        list.cut.push_back(list.layout.size());
        list.layout.append(pending_blanks, ' ');
        pending_blanks = 0;
        list.slots.push_back({static_cast<std::uint32_t>(list.layout.size()), item.kind,
                              static_cast<std::uint8_t>(item.width), static_cast<std::uint8_t>(item.decimals)});
        list.layout.append(item.kind == item_kind::one_char ? 1u : static_cast<std::size_t>(item.width), ' ');
        break;
      case item_kind::whole_text:
      case item_kind::repeat:
        break;
    }
  }
  list.cut.push_back(list.layout.size());
}

field_list build(std::initializer_list<field_item> items, bool no_line_end) {
  field_list list;
  list.no_line_end = no_line_end;
  list.most_bytes = flatten(std::vector<field_item>(items), list.items) + 1;  // the line end
  for (const field_item& item : list.items) list.has_whole_text |= item.kind == item_kind::whole_text;
  if (!list.has_whole_text) lay_out(list);
  return list;
}

// Writes one record at `out`, which has room for it, and returns the end. Blanks of a
// run of spaces wait until something follows them on the line; the walk stops at the
// first value field that has no value left.
char* render_at(char* out, const field_list& list, std::span<const record_value> values) {
  const record_value* value = values.data();
  const record_value* const last_value = value + values.size();
  std::size_t pending_blanks = 0;
  auto flush_blanks = [&] {
    for (; pending_blanks != 0; --pending_blanks) *out++ = ' ';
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
        pending_blanks = 0;
        *out++ = '\n';
        break;
      case item_kind::repeat:  // written out when the list was built
        break;
      case item_kind::integer_field:
        if (value == last_value) goto done;
        assert(value->type == record_value::kind::integer);
        flush_blanks();
        out = put_integer(out, (value++)->integer, item.width);
        break;
      case item_kind::fixed_field:
        if (value == last_value) goto done;
        assert(value->type == record_value::kind::real);
        flush_blanks();
        out = put_fixed(out, (value++)->real, item.width, item.decimals);
        break;
      case item_kind::whole_text:
        if (value == last_value) goto done;
        assert(value->type == record_value::kind::text);
        flush_blanks();
        std::memcpy(out, value->bytes.data(), value->bytes.size());
        out += value->bytes.size();
        ++value;
        break;
      case item_kind::one_char:
        if (value == last_value) goto done;
        assert(value->type == record_value::kind::text);
        flush_blanks();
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

// Renders a record of a laid-out list: the places whose value differs from the one
// they hold are filled anew, then the record is copied out up to where the walk stops.
// Returns null when a one-character value is empty, which a fixed place cannot take.
char* render_laid_out(char* out, const field_list& list, std::span<const record_value> values) {
  const std::size_t given = std::min(values.size(), list.slots.size());
  if (list.last_bytes.empty()) {
    list.last_bytes = list.layout;
    list.last_value.assign(list.slots.size(), no_value);
  }
  // Plain pointers: the stores into the bytes must not make the compiler reload them.
  const value_slot* const slots = list.slots.data();
  std::uint64_t* const last = list.last_value.data();
  char* const bytes = list.last_bytes.data();
  const record_value* const v = values.data();
  for (std::size_t i = 0; i < given; ++i) {
    const value_slot& slot = slots[i];
    std::uint64_t key;
    if (slot.kind == item_kind::one_char) {
      assert(v[i].type == record_value::kind::text);
      if (v[i].bytes.empty()) return nullptr;
      key = static_cast<unsigned char>(v[i].bytes.front());
      if (key == last[i]) continue;
      bytes[slot.offset] = static_cast<char>(key);
    } else if (slot.kind == item_kind::integer_field) {
      assert(v[i].type == record_value::kind::integer);
      key = std::bit_cast<std::uint32_t>(v[i].integer);
      if (key == last[i]) continue;
      // The renderers may write scratch past the field, so they write aside first.
      char field[32];
      put_integer(field, v[i].integer, slot.width);
      std::memcpy(bytes + slot.offset, field, static_cast<std::size_t>(slot.width));
    } else {
      assert(v[i].type == record_value::kind::real);
      key = std::bit_cast<std::uint32_t>(v[i].real);
      if (key == last[i]) continue;
      char field[32];
      put_fixed(field, v[i].real, slot.width, slot.decimals);
      std::memcpy(bytes + slot.offset, field, static_cast<std::size_t>(slot.width));
    }
    last[i] = key;
  }
  const std::size_t length = list.cut[given];
  std::memcpy(out, bytes, length);
  out += length;
  if (!list.no_line_end) *out++ = '\n';
  return out;
}

// Takes the laid-out form where it applies, the walk elsewhere.
char* render_into(char* out, const field_list& list, std::span<const record_value> values) {
  if (!list.has_whole_text) {
    if (char* end = render_laid_out(out, list, values)) return end;
  }
  return render_at(out, list, values);
}

std::size_t room_for(const field_list& list, std::span<const record_value> values) {
  std::size_t room = list.most_bytes + field_slack;
  if (list.has_whole_text) {
    for (const record_value& v : values) room += v.bytes.size();
  }
  return room;
}

}  // namespace

field_list record(std::initializer_list<field_item> items) { return build(items, false); }
field_list prompt(std::initializer_list<field_item> items) { return build(items, true); }

namespace {

// Appends one record to a string by the given way of rendering.
void append_record(std::string& out, const field_list& list, std::span<const record_value> values,
                   char* (*render)(char*, const field_list&, std::span<const record_value>)) {
  const std::size_t old = out.size();
  out.resize(old + room_for(list, values));
  char* end = render(out.data() + old, list, values);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void render_record(std::string& out, const field_list& list, std::span<const record_value> values) {
  append_record(out, list, values, render_into);
}

void render_record_by_walk(std::string& out, const field_list& list, std::span<const record_value> values) {
  append_record(out, list, values, render_at);
}

void write_record(destination& to, const field_list& list, std::span<const record_value> values) {
  char* start = destination_reserve(to, room_for(list, values));
  destination_commit(to, render_into(start, list, values));
}

}  // namespace scoredist
