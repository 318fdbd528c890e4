#include "report/block_rows.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstring>
#include <string_view>

#include "textio/number_render.h"
#include "textio/numeric.h"
#include "textio/record_writer.h"

namespace scoredist {

namespace {

// A bound written as an integer field: truncated, or the asterisk fill when it is NaN
// or beyond the 32-bit range (INT32_MIN is too wide for the field).
std::int32_t bound_for_field(float bound) { return truncate_to_int32(bound).value_or(INT32_MIN); }

}  // namespace

const field_list& table_block_row_form() {
  static const field_list form =
      record({integer_field(3), text("]"), text(tab_separator), integer_field(3), text(tab_separator), integer_field(3),
              text(tab_separator), fixed_field(6, 2), text(tab_separator), fixed_field(6, 2), text(tab_separator),
              fixed_field(6, 2), text(tab_separator), fixed_field(6, 2), text(tab_separator), fixed_field(5, 2),
              text(tab_separator), integer_field(3), text(tab_separator), repeat(20, {one_char()})});
  return form;
}

const field_list& screen_block_row_form() {
  static const field_list form =
      record({spaces(10), integer_field(4), text("]"), fixed_field(8, 1), integer_field(6), spaces(3), repeat(30, {one_char()})});
  return form;
}

std::vector<record_value> table_block_row_values(const block_row& row) {
  std::vector<record_value> values = {row.number, bound_for_field(row.p1), bound_for_field(row.p2), row.p_ave,
                                      row.std_dev, row.d1, row.d2, row.d_ave, row.n};
  values.insert(values.end(), static_cast<std::size_t>(std::clamp(row.file_stars, 0, 20)), record_value("*"));
  return values;
}

std::vector<record_value> screen_block_row_values(const block_row& row) {
  std::vector<record_value> values = {row.number, row.p_ave, row.n};
  values.insert(values.end(), static_cast<std::size_t>(std::clamp(row.screen_stars, 0, 30)), record_value("*"));
  return values;
}

namespace {

// The fields of 0 to 999 in 3 bytes and of 0 to 9999 in 4, right-aligned, made once:
// a table of a million rows writes its block numbers and bounds from them.
template <std::size_t width, std::size_t count>
constexpr std::array<char, width * count> aligned_digits() {
  std::array<char, width * count> table{};
  for (std::size_t v = 0; v < count; ++v) {
    std::size_t rest = v;
    for (std::size_t i = width; i-- > 0;) {
      table[v * width + i] = (i + 1 == width || rest != 0) ? static_cast<char>('0' + rest % 10) : ' ';
      rest /= 10;
    }
  }
  return table;
}

char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

constexpr auto digits3 = aligned_digits<3, 1000>();
constexpr auto digits4 = aligned_digits<4, 10000>();

// Block numbers past the field, the rows of a table of a million blocks, are stars.
char* put_integer3(char* out, std::int32_t v) {
  if (v > 999) return put_text(out, "***");
  if (v < 0) return put_integer(out, v, 3);
  std::memcpy(out, digits3.data() + 3 * v, 3);
  return out + 3;
}

char* put_integer4(char* out, std::int32_t v) {
  if (v > 9999) return put_text(out, "****");
  if (v < 0) return put_integer(out, v, 4);
  std::memcpy(out, digits4.data() + 4 * v, 4);
  return out + 4;
}

char* put_stars(char* out, std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  std::memset(out, '*', n);
  return out + n;
}

}  // namespace

namespace {

// The rows of the block table go to the table file and the screen through room taken
// for many rows at a time. Each output's pending rows are handed on, and written out,
// exactly when rows given one by one would be: after a row that brings a buffer to its
// limit, or after every row where every line shows at once; and before one output is
// written out, the other's rows are handed on, so that a stop there leaves both with
// every row before it, as rows given one by one would.
struct row_room {
  destination& to;
  bool per_line = to.flush_each_record;
  char* base = nullptr;  // the start of the buffer while the room is open
  char* at = nullptr;    // where the next row goes; null while no room is held
  char* end = nullptr;
};

constexpr std::size_t rows_per_room = 64;

[[gnu::always_inline]] inline void hand_on(row_room& r) {
  if (r.at == nullptr) return;
  destination_commit(r.to, r.at);
  r.base = r.at = r.end = nullptr;
}

struct room_span {
  char* base;
  char* at;
  char* end;
};

// Hands on what is pending up to `pending` (if anything) and takes fresh room. The room
// itself is not passed, so that it can live in registers.
[[gnu::noinline]] room_span take_room(destination& to, char* pending, bool per_line, std::size_t most) {
  if (pending != nullptr) destination_commit(to, pending);
  const std::size_t want = per_line ? most : most * rows_per_room;
  char* const at = destination_reserve(to, want);
  return {to.buffer.get(), at, at + want};
}

// Where the next row of at most `most` bytes goes.
[[gnu::always_inline]] inline char* room_for_row(row_room& r, std::size_t most) {
  if (static_cast<std::size_t>(r.end - r.at) < most) {
    const room_span fresh = take_room(r.to, r.at, r.per_line, most);
    r.base = fresh.base;
    r.at = fresh.at;
    r.end = fresh.end;
  }
  return r.at;
}

// The row went up to `end`; `other` is the other output's room.
[[gnu::always_inline]] inline void row_done(row_room& r, row_room& other, char* end) {
  r.at = end;
  if (r.per_line || static_cast<std::size_t>(end - r.base) >= destination_buffer_limit) {
    hand_on(other);
    hand_on(r);
  }
}

}  // namespace

char* put_table_row(char* out, const block_row& row) {
  assert(row.n > 0);
  out = put_integer3(out, row.number);
  out = put_text(out, "]\t");
  out = put_integer3(out, bound_for_field(row.p1));
  *out++ = '\t';
  out = put_integer3(out, bound_for_field(row.p2));
  const float sixes[] = {row.p_ave, row.std_dev, row.d1, row.d2};
  for (const float figure : sixes) {
    *out++ = '\t';
    out = put_fixed(out, figure, 6, 2);
  }
  *out++ = '\t';
  out = put_fixed(out, row.d_ave, 5, 2);
  *out++ = '\t';
  out = put_integer3(out, row.n);
  *out++ = '\t';
  out = put_stars(out, std::clamp(row.file_stars, 0, 20));
  *out++ = '\n';
  return out;
}

char* put_screen_row(char* out, const block_row& row) {
  assert(row.n > 0);
  out = put_text(out, "          ");
  out = put_integer4(out, row.number);
  *out++ = ']';
  out = put_fixed(out, row.p_ave, 8, 1);
  out = put_integer(out, row.n, 6);
  // The three blanks before the stars stand only when some star follows them.
  if (row.screen_stars > 0) {
    out = put_text(out, "   ");
    out = put_stars(out, std::min(row.screen_stars, 30));
  }
  *out++ = '\n';
  return out;
}

namespace {

// A block without members, as its form writes it, with the places of the fields that
// differ from one such block to the next: its number and, in the table file, its bounds.
// The bytes are copied as one block of a fixed size, which is quicker than a copy of
// the row's own length; the row is the first `length` of them.
template <std::size_t copied>
struct empty_row {
  char bytes[copied] = {};
  std::size_t length = 0;
  std::size_t number_at = 0;
  std::size_t p1_at = 0;
  std::size_t p2_at = 0;
};

// `with_bounds`: the values after the number are the bounds, as in the table file.
template <std::size_t copied>
empty_row<copied> lay_out_empty_row(const field_list& form, const std::vector<record_value>& values, bool with_bounds) {
  std::vector<value_place> places;
  const std::string bytes = render_with_places(form, values, places);
  empty_row<copied> row;
  assert(bytes.size() <= copied);
  bytes.copy(row.bytes, copied);
  row.length = bytes.size();
  row.number_at = places[0].offset;
  if (with_bounds) {
    row.p1_at = places[1].offset;
    row.p2_at = places[2].offset;
  }
  return row;
}

}  // namespace

void write_block_rows(const block_figures& blocks, destination& table, destination& screen) {
  // 52 and 30 bytes, copied as 64 and 32 (the block rows' tests check that they fit).
  static const auto empty_table_row =
      lay_out_empty_row<64>(table_block_row_form(), table_block_row_values(block_row{}), true);
  static const auto empty_screen_row =
      lay_out_empty_row<32>(screen_block_row_form(), screen_block_row_values(block_row{}), false);
  // The rows of the next block without members, kept up to date as the walk goes: its
  // bounds' fields change only when a bound's whole number does, which narrow blocks
  // share with their neighbours, and one block's P2 is the next block's P1.
  auto empty_table = empty_table_row;
  auto empty_screen = empty_screen_row;
  std::int32_t p2_whole = bound_for_field(blocks.rule.range_low);
  put_integer3(empty_table.bytes + empty_table.p1_at, p2_whole);
  put_integer3(empty_table.bytes + empty_table.p2_at, p2_whole);

  row_room table_room{table};
  row_room screen_room{screen};
  // Inlined into the walk: as a call per block its state would go through memory.
  const auto write_rows = [&](const block_row& row) __attribute__((always_inline)) {
    const std::int32_t whole = bound_for_field(row.p2);
    const bool p2_changed = whole != p2_whole;
    if (p2_changed) {
      put_integer3(empty_table.bytes + empty_table.p2_at, whole);
      p2_whole = whole;
    }
    if (row.n != 0) {
      row_done(table_room, screen_room, put_table_row(room_for_row(table_room, table_row_room), row));
      row_done(screen_room, table_room, put_screen_row(room_for_row(screen_room, screen_row_room), row));
    } else {
      // The number goes into the copy: put into the pattern just before the copy reads
      // it, it would hold the copy up until the store is through.
      char* t = room_for_row(table_room, sizeof empty_table.bytes);
      std::memcpy(t, empty_table.bytes, sizeof empty_table.bytes);
      put_integer3(t + empty_table.number_at, row.number);
      row_done(table_room, screen_room, t + empty_table.length);
      char* s = room_for_row(screen_room, sizeof empty_screen.bytes);
      std::memcpy(s, empty_screen.bytes, sizeof empty_screen.bytes);
      put_integer4(s + empty_screen.number_at, row.number);
      row_done(screen_room, table_room, s + empty_screen.length);
    }
    // The next block's lower bound is this one's upper bound.
    if (p2_changed) std::memcpy(empty_table.bytes + empty_table.p1_at, empty_table.bytes + empty_table.p2_at, 3);
  };
  for_each_block_row(blocks, write_rows);
  hand_on(table_room);
  hand_on(screen_room);
}

}  // namespace scoredist
