#include "textio/row_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/render_support.h"
#include "textio/record_writer.h"

namespace scoredist {
namespace {

// A layout used for many rows keeps the places it filled last; every row must still
// come out as the record writer's walk writes it, whatever came before it.
TEST(RowLayout, EveryRowGetsItsOwnBytesWhateverCameBefore) {
  const field_list row = record({integer_field(3), text("]"), text(tab_separator), fixed_field(6, 2), spaces(2),
                                 integer_field(4), spaces(3), repeat(5, {one_char()})});
  const std::vector<std::vector<record_value>> sequence = {
      {1, 0.0f, 7, "*", "*"},
      {2, 0.0f, 7, "*", "*"},  // only the first value changes
      {2, 0.0f, 7, "*", "*"},  // nothing changes
      {3, -0.0f, 7},           // no stars: the row ends after the 7
      {3, -0.0f, 7, "*", "*", "*", "*", "*"},
      {3},                     // stops before the real
      {1000, 12.345f, -99999, " "},  // overflow fill; a blank value stands
      {4, 1.5f, 2, "*"},
      {},
  };
  row_layout layout = lay_out_row(row);
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    SCOPED_TRACE(i);
    std::string walked;
    render_record(walked, row, sequence[i]);
    std::string laid_out;
    render_row(laid_out, layout, sequence[i]);
    EXPECT_EQ(laid_out, walked);
  }
  std::string out;
  render_row(out, layout, sequence[1]);
  EXPECT_EQ(out, "  2]\t  0.00     7   **\n");
}

TEST(RowLayout, WritesIntoTheDestinationAfterWhatIsThere) {
  destination to = make_memory_destination();
  write_record(to, prompt({text("> ")}));
  row_layout layout = lay_out_row(record({text("n="), integer_field(3), spaces(2), one_char()}));
  write_row(to, layout, std::vector<record_value>{42, "x"});
  write_row(to, layout, std::vector<record_value>{42});
  EXPECT_EQ(destination_pending(to), "> n= 42  x\nn= 42\n");
}

}  // namespace
}  // namespace scoredist
