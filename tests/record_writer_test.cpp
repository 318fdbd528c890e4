/*
 * Checks how a field list and its values become output bytes. Each table row gives a list, the
 * values and the exact text expected, and check() passes it to render(). That helper calls
 * render_record, and where a row layout can take the same input it also goes through lay_out_row
 * and render_row, so such a row tests both ways at once. The last test calls render_record
 * directly, since it needs a string that already holds text.
 */
#include "textio/record_writer.h"

#include "textio/row_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/render_support.h"

namespace scoredist {
namespace {

// Whether a row layout can take this record: no whole-text field, and every text
// value (all of them go to one-character fields then) exactly one byte.
bool layout_applies(const field_list& list, const std::vector<record_value>& values) {
  for (const field_item& item : list.items) {
    if (item.kind == item_kind::whole_text) return false;
  }
  for (const record_value& v : values) {
    // Numbers pass whatever they are. An empty text, or a longer one such as "xyz", of which
    // render_record writes just the "x", is left to the walk alone.
    if (v.type == record_value::kind::text && v.bytes.size() != 1) return false;
  }
  return true;
}

// Renders the record, and where a row layout applies checks that it gives the same bytes.
std::string render(const field_list& list, const std::vector<record_value>& values) {
  std::string out;
  render_record(out, list, values);
  if (layout_applies(list, values)) {
    row_layout layout = lay_out_row(list);
    std::string laid_out;
    render_row(laid_out, layout, values);
    // An EXPECT does not end the function, so the walk's text still goes back to be compared with
    // the row's expected string.
    EXPECT_EQ(laid_out, out) << "the row layout and the walk differ";
  }
  return out;
}

// One value per byte of `bytes`, each a one-byte text for a one-character field.
// `bytes` must outlive the values (a literal does).
std::vector<record_value> chars(std::string_view bytes) {
  std::vector<record_value> values;
  // A blank counts like any other byte: "* * " gives four values, two of them a single blank.
  for (std::size_t i = 0; i < bytes.size(); ++i) values.emplace_back(bytes.substr(i, 1));
  return values;
}

// The head is taken by value, so it can be extended and returned without changing the caller's
// list. Joining {7} with twelve stars gives 13 values: the 7 for the leading integer field, then
// one star for each pass of the group.
std::vector<record_value> join(std::vector<record_value> head, const std::vector<record_value>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The values are used up in order by the value fields, those inside repeat groups included;
// literals, spaces and line breaks take none.
struct record_row {
  const char* name;
  field_list list;
  std::vector<record_value> values;
  std::string expected;
};

void check(const std::vector<record_row>& rows) {
  for (const record_row& r : rows) {
    // The trace also covers the comparison inside render(), which does not know the row's name.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(render(r.list, r.values), r.expected);
  }
}

// The record ends its last line itself, so a closing line_break adds an empty line: "a" and a
// break give "a\n\n". Blanks inside a literal are text and stand even at the end of a line.
TEST(RecordWriter, LiteralTextsAndLineBreaks) {
  check({
      {"one literal", record({text("abc")}), {}, "abc\n"},
      {"UTF-8 passes through", record({text(" ■■  得点分布の作成を行います  ■■")}), {},
       " ■■  得点分布の作成を行います  ■■\n"},
      {"literals run together", record({text("a"), text("b"), text("c")}), {}, "abc\n"},
      {"a literal ending in a blank keeps it", record({text("ok ")}), {}, "ok \n"},
      {"a literal of blanks only is written", record({text("x"), text("   ")}), {}, "x   \n"},
      {"empty field list is an empty line", record({}), {}, "\n"},
      {"line break inside", record({text("a"), line_break(), text("b")}), {}, "a\nb\n"},
      {"starting with a line break", record({line_break(), text("x")}), {}, "\nx\n"},
      {"starting with two line breaks", record({line_break(), line_break(), text("x")}), {}, "\n\nx\n"},
      {"ending with a line break", record({text("a"), line_break()}), {}, "a\n\n"},
  });
}

// Spaces act as a pending count that is written when something follows on the line and dropped at
// a line break or at the end. With spaces(2), a break, spaces(1) and "x", the second line gets one
// blank; a count carried over the break would give three.
TEST(RecordWriter, BlanksAreWrittenOnlyBeforeSomethingOnTheSameLine) {
  check({
      {"spaces then literal", record({spaces(3), text("x")}), {}, "   x\n"},
      {"runs add up", record({spaces(2), spaces(3), text("x")}), {}, "     x\n"},
      {"spaces only", record({spaces(5)}), {}, "\n"},
      {"trailing spaces dropped", record({text("a"), spaces(4)}), {}, "a\n"},
      {"spaces before a line break dropped", record({text("a"), spaces(3), line_break(), text("b")}), {}, "a\nb\n"},
      {"a line break resets the count", record({spaces(2), line_break(), spaces(1), text("x")}), {}, "\n x\n"},
      {"spaces between literals", record({text("a"), spaces(2), text("b"), spaces(1), text("c")}), {}, "a  b c\n"},
      {"spaces before a filled integer", record({spaces(2), integer_field(3)}), {5}, "    5\n"},
      {"spaces before a filled fixed field", record({text("m"), spaces(1), fixed_field(5, 1)}), {63.3f}, "m  63.3\n"},
      // The field writes nothing, but it is filled, so the blanks before it stand.
      {"spaces before an empty whole text", record({text("a"), spaces(2), whole_text(), text("b")}), {""}, "a  b\n"},
      {"spaces before a one-char blank", record({text("|"), spaces(1), one_char(), text("|")}), {" "}, "|  |\n"},
      {"spaces inside a repeat, last ones dropped", record({repeat(3, {text("x"), spaces(2)})}), {}, "x  x  x\n"},
  });
}

// The blanks that pad a value belong to the field and are not pending, so they stand even at the
// line start. The width counts the decimal point too: 100 in seven columns without decimals is
// three blanks and "100.".
TEST(RecordWriter, ValueFields) {
  check({
      {"integer right-aligned", record({text("n="), integer_field(4)}), {42}, "n=  42\n"},
      {"leading blanks of a field always stand", record({integer_field(6)}), {5}, "     5\n"},
      {"integer too wide", record({text("["), integer_field(3), text("]")}), {1000}, "[***]\n"},
      {"fixed field", record({fixed_field(5, 1)}), {63.3f}, " 63.3\n"},
      {"fixed field at the line start keeps its blanks", record({fixed_field(7, 0)}), {100.0f}, "   100.\n"},
      {"whole text", record({text("<"), whole_text(), text(">")}), {"scores.tbl.txt"}, "<scores.tbl.txt>\n"},
      {"whole text, UTF-8 bytes", record({whole_text()}), {"得点.tbl.txt"}, "得点.tbl.txt\n"},
      {"empty whole text closes up", record({text("<"), whole_text(), text(">")}), {""}, "<>\n"},
      {"one char TAB", record({text("a"), one_char(), text("b")}), {"\t"}, "a\tb\n"},
      {"one char takes the first byte only", record({one_char()}), {"xyz"}, "x\n"},
      {"one char blank at the end is a value", record({text("a"), one_char()}), {" "}, "a \n"},
      {"mixed kinds in order", record({integer_field(3), fixed_field(6, 2), whole_text(), one_char()}),
       {7, 0.5f, "ab", "-"}, "  7  0.50ab-\n"},
      {"literal after the last value is written", record({text("A"), integer_field(3), text("B")}), {5}, "A  5B\n"},
  });
}

// The repeat count is an upper limit when the group holds a value field, because the record stops
// where the values run out. Given 1 and 2, three passes of integer_field(3) and a comma write "
// 1," and "  2,", and the third pass ends the record before its comma. With no characters given at
// all, the three spaces before the group are dropped as well.
TEST(RecordWriter, RepeatGroups) {
  const std::string twelve_stars(12, '*');
  const std::string sixty_two(62, '-');
  check({
      {"72 hyphens", record({repeat(72, {text("-")})}), {}, std::string(72, '-') + "\n"},
      {"groups nest", record({repeat(2, {repeat(3, {text("ab")}), text("|")})}), {}, "ababab|ababab|\n"},
      {"fields inside a group stop at the missing value", record({repeat(3, {integer_field(3), text(",")})}), {1, 2},
       "  1,  2,\n"},
      {"3 spaces and 40 chars given 12",
       record({integer_field(5), spaces(3), repeat(40, {one_char()})}),
       join({7}, chars("************")), "    7   " + twelve_stars + "\n"},
      {"3 spaces and 40 chars given none", record({integer_field(5), spaces(3), repeat(40, {one_char()})}), {7},
       "    7\n"},
      {"3 spaces and 40 chars given all 40",
       record({spaces(3), repeat(40, {one_char()})}),
       chars("****************************************"), "   " + std::string(40, '*') + "\n"},
      {"6 spaces and 120 chars given 62", record({spaces(6), repeat(120, {one_char()})}),
       chars("--------------------------------------------------------------"), "      " + sixty_two + "\n"},
      {"a given blank inside the group stands",
       record({text("|"), repeat(4, {one_char()}), text("|")}), chars("* * "), "|* * |\n"},
  });
}

// Literals and line breaks ahead of the unfilled field are written, whatever comes behind it is
// not, and the record still ends its line. With the single value 1, the output is "  1" and " and
// ", whose last blank stays because it is part of the literal.
TEST(RecordWriter, StopsAtTheFirstValueFieldWithoutAValue) {
  check({
      {"text, integer, text given nothing", record({text("A"), integer_field(3), text("B")}), {}, "A\n"},
      {"pending blanks before the stop dropped", record({text("A"), spaces(3), integer_field(3), text("B")}), {},
       "A\n"},
      {"second field unfilled", record({integer_field(3), text(" and "), integer_field(3), text(" end")}), {1},
       "  1 and \n"},
      {"no value at all, field first", record({whole_text(), text("x")}), {}, "\n"},
      {"line breaks before the stop are written", record({text("a"), line_break(), fixed_field(5, 1), line_break()}),
       {}, "a\n\n"},
  });
}

// A prompt follows the same rules but adds no line end, not even when it stops at an unfilled
// field. Trailing spaces() are dropped here too, so a blank wanted before the typed answer has to
// be part of the literal.
TEST(RecordWriter, PromptsLeaveTheLineOpen) {
  check({
      {"data file prompt", prompt({line_break(), spaces(10), text("> データファイル名: ")}), {},
       "\n          > データファイル名: "},
      {"trailing spaces of a prompt dropped", prompt({text("a"), spaces(2)}), {}, "a"},
      {"prompt stopped at a value field", prompt({text("a"), integer_field(3), text("b")}), {}, "a"},
      {"prompt with a value", prompt({text("n="), integer_field(2)}), {3}, "n= 3"},
      {"empty prompt writes nothing", prompt({}), {}, ""},
  });
}

TEST(RecordWriter, AppendsToWhatIsAlreadyThere) {
  // A prompt, then a record that starts with a line break: the prompt's line is
  // ended by that break, with no blank added.
  std::string out = "before\n";
  render_record(out, prompt({text("> name: ")}), {});
  render_record(out, record({line_break(), text(" next")}), {});
  EXPECT_EQ(out, "before\n> name: \n next\n");
}

}  // namespace
}  // namespace scoredist
