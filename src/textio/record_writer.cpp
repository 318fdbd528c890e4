#include "textio/record_writer.h"

#include <cassert>

#include "textio/number_render.h"

namespace scoredist {
namespace {

struct walk {
  std::string& out;
  std::span<const record_value> values;
  std::size_t next_value = 0;
  int pending_blanks = 0;
  bool stopped = false;

  void flush_blanks() {
    if (pending_blanks == 0) return;  // the common case; an empty append still costs a call
    out.append(static_cast<std::size_t>(pending_blanks), ' ');
    pending_blanks = 0;
  }

  void items(const std::vector<field_item>& list) {
    for (const field_item& item : list) {
      if (stopped) return;
      one(item);
    }
  }

  void one(const field_item& item) {
    switch (item.kind) {
      case item_kind::text:
        flush_blanks();
        out.append(item.literal);
        return;
      case item_kind::spaces:
        pending_blanks += item.count;
        return;
      case item_kind::line_break:
        pending_blanks = 0;
        out.push_back('\n');
        return;
      case item_kind::repeat:
        for (int i = 0; i < item.count && !stopped; ++i) items(item.inner);
        return;
      case item_kind::integer_field:
      case item_kind::fixed_field:
      case item_kind::whole_text:
      case item_kind::one_char:
        value_field(item);
        return;
    }
  }

  void value_field(const field_item& item) {
    if (next_value >= values.size()) {
      stopped = true;
      return;
    }
    const record_value& v = values[next_value++];
    flush_blanks();
    switch (item.kind) {
      case item_kind::integer_field:
        assert(v.type == record_value::kind::integer);
        append_integer(out, v.integer, item.width);
        break;
      case item_kind::fixed_field:
        assert(v.type == record_value::kind::real);
        append_fixed(out, v.real, item.width, item.decimals);
        break;
      case item_kind::whole_text:
        assert(v.type == record_value::kind::text);
        out.append(v.bytes);
        break;
      default:
        assert(v.type == record_value::kind::text);
        if (!v.bytes.empty()) out.push_back(v.bytes.front());
        break;
    }
  }
};

}  // namespace

void render_record(std::string& out, const field_list& list, std::span<const record_value> values) {
  walk w{out, values};
  w.items(list.items);
  // Blanks still pending at the end of the walk are dropped.
  if (!list.no_line_end) out.push_back('\n');
}

void write_record(destination& to, const field_list& list, std::span<const record_value> values) {
  std::string& buffer = destination_buffer(to);
  render_record(buffer, list, values);
  destination_record_done(to);
}

}  // namespace scoredist
