// The rows of the block table: one per block, in the table file and on the screen
// (the mini map), written together.
#pragma once

#include <cstddef>
#include <vector>

#include "analysis/block_table.h"
#include "textio/destination.h"
#include "textio/field_list.h"

namespace scoredist {

// The one form of each row. The stars are one-character fields given "*" each, as many
// as the row has; the walk stops at the first one left without, so that a row without
// stars ends after N (and, in the table file, the TAB after it). A block without members
// has N 0, every figure 0 and no stars.
const field_list& table_block_row_form();
const field_list& screen_block_row_form();

// A row's values in its form's order.
std::vector<record_value> table_block_row_values(const block_row& row);
std::vector<record_value> screen_block_row_values(const block_row& row);

// The same bytes as the forms give for a block with members (N above 0), written
// directly at `out`, which has room for them; each returns the end. A table of a million
// blocks goes through these.
char* put_table_row(char* out, const block_row& row);
char* put_screen_row(char* out, const block_row& row);

// The most bytes put_table_row and put_screen_row write.
constexpr std::size_t table_row_room = 80;
constexpr std::size_t screen_row_room = 64;

// Writes every block's row to the table file and to the screen, in block order, as the
// record gives them. Both outputs take each
// row as if it were written on its own, one output after the other, so that a stop at
// any write leaves both with every row before it.
void write_block_rows(const block_figures& blocks, destination& table, destination& screen);

}  // namespace scoredist
