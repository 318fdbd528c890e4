/*
 * Writes the table file's lines from the run's records, with tabs between labels, numbers and
 * column names in the summary part and fixed columns in the score chart. The short functions each
 * fill static layouts, built once, with values in field order. write_score_chart does more: it
 * frames its rows with the two chart forms and keeps one array of values from row to row, changing
 * only what differs. Lines reach the file in the order the functions are called.
 */
#include "report/table_report.h"

#include <algorithm>
#include <vector>

#include "textio/record_writer.h"
#include "textio/row_layout.h"

namespace scoredist {

void write_table_first_line(destination& table, std::string_view table_file_name) {
  static const field_list first_line = record({text(" 得点分布ファイル> "), whole_text()});
  write_record(table, first_line, {table_file_name});
}

void write_table_examinees(destination& table, const score_tally& counts) {
  // The tab puts the label and the number in separate cells when the file is opened as a table.
  static const field_list line = record({line_break(), text("受験者数："), text(tab_separator), integer_field(6)});
  write_record(table, line, {counts.score_count});
}

void write_table_errors(destination& table, const score_tally& counts) {
  static const field_list line = record({text("エラー/欠席>"), text(tab_separator), integer_field(4)});
  // With no rejected entries the line is left out, so the lines after it move up by one.
  if (counts.error_count > 0) write_record(table, line, {counts.error_count});
}

void write_table_summary(destination& table, const summary& stats) {
  static const field_list lines[] = {
      record({text("最 高 点："), text(tab_separator), fixed_field(5, 1)}),
      record({text("最 低 点："), text(tab_separator), fixed_field(5, 1)}),
      record({text("平 均 点："), text(tab_separator), fixed_field(6, 2)}),
      record({text("標準偏差："), text(tab_separator), fixed_field(6, 2)}),
  };
  // Must stay in the order of the labels above, since the loop pairs the two arrays by index.
  const float figures[] = {stats.max, stats.min, stats.mean, stats.sd};
  for (std::size_t i = 0; i < 4; ++i) write_record(table, lines[i], {figures[i]});
}

void write_block_table_heading(destination& table, const block_rule& rule) {
  static const field_list heading = record({line_break(), text(" 各ブロックごとの得点分布"), spaces(5),
                                            text("[ブロック数 ="), integer_field(4), text("]")});
  // Ten column names with nine tabs between them. A row needs its values in this same order to
  // stand under the right names.
  static const field_list header =
      record({text(" Block"), text(tab_separator), text(" P1"), text(tab_separator), text(" P2"), text(tab_separator),
              text("P.AVE"), text(tab_separator), text("  STD"), text(tab_separator), text(" D1"), text(tab_separator),
              text(" D2"), text(tab_separator), text("D.AVE"), text(tab_separator), text("  N"), text(tab_separator),
              text("mini map")});
  write_record(table, heading, {rule.block_count});
  write_record(table, header);
}

void write_block_table_notes(destination& table) {
  // A single record: the breaks stand between the notes, and the last note has none because the
  // record itself ends the line.
  static const field_list notes = record({
      line_break(),
      text(block_range_note), line_break(),
      text(last_block_note), line_break(),
      text(" ○ P.AVE はそのブロックの平均点．ただし，誰もいないときは 0．"), line_break(),
      text(" ○ STD はP.AVEの標準偏差．"), line_break(),
      text(" ○ D1 と D2 はそれぞれ P1 と P2 の偏差値．"), line_break(),
      text(" ○ D.Ave は平均偏差値．"), line_break(),
      text(" ○ N は分布人数．"), line_break(),
      text(" □ Excelで分布グラフをつくるなら…"), line_break(),
      text("     P.AVE と N の散布図 → 得点-人数のグラフ"), line_break(),
      text("     D.AVE と N の散布図 → 偏差値-人数のグラフ"),
  });
  write_record(table, notes);
}

const field_list& chart_header_form() {
  // Takes three values in order: the largest count, the scale and the total. The spacing sets the
  // column names over the chart rows: N falls in column 72, where the count field ends, D in
  // column 76 over the deviation's units digit, and Acc in columns 81 to 83, where the running
  // total ends.
  static const field_list header =
      record({line_break(), line_break(), spaces(6), text("Max number ="), integer_field(4), spaces(4), text("Scale ="),
              fixed_field(6, 3), spaces(4), text(" Total ="), integer_field(4), spaces(16), text("N"), spaces(3),
              text("D"), spaces(4), text("Acc")});
  return header;
}

const field_list& chart_rule_form() {
  // Six spaces match the row's five-column score and the space after it. The dashes then cover the
  // bar and the "|" on each side: 60 + 2 = 62.
  static const field_list rule = record({spaces(6), repeat(bar_width + 2, {text("-")})});
  return rule;
}

void write_score_chart(destination& table, const score_chart& chart) {
  static const field_list separator = record({line_break(), line_break(), repeat(72, {text("-")})});
  static const field_list row_line = record({integer_field(5), spaces(1), text("|"), repeat(bar_width, {one_char()}),
                                             text("|"), integer_field(4), fixed_field(6, 1), integer_field(5)});

  write_record(table, separator);
  write_record(table, chart_header_form(), {chart.largest_score_count, chart.chart_scale, chart.total});
  write_record(table, chart_rule_form());

  // Each row's values in column order: the score, the 60 bar characters, the count,
  // the deviation value and the running total.
  constexpr std::size_t bar_start = 1;
  // With 60 bar characters, slots 1 to 60 hold the bar and slots 61 to 63 the three figures after
  // it, 64 values in all.
  constexpr auto bar_length = static_cast<std::size_t>(bar_width);
  constexpr std::size_t after_bar = bar_start + bar_length;
  // The bar slots start as spaces, which agrees with stars_before = 0, so the first row only has
  // to add its stars.
  std::vector<record_value> values(after_bar + 3, record_value(" "));
  // Laid out once, before the loop, and reused for every row.
  row_layout layout = lay_out_row(row_line);
  std::size_t stars_before = 0;  // the bar the values hold from the row before
  // With no rows, the separator, the header and both rule lines are still written.
  for (const chart_row& row : chart.rows) {
    // Must be 0 to bar_width; a larger count would carry the loop below past the bar's slots.
    const auto stars = static_cast<std::size_t>(row.stars);
    values[0] = row.score;
    // Only the characters between the two bars' ends change.
    for (std::size_t i = std::min(stars, stars_before); i < std::max(stars, stars_before); ++i) {
      // Going from 5 stars to 8 sets bar positions 5 to 7 to "*"; going from 8 to 3 blanks
      // positions 3 to 7. Equal bars change nothing.
      values[bar_start + i] = record_value(i < stars ? "*" : " ");
    }
    // Must follow the loop, which still needs the old length. Without it, stars of a longer
    // earlier bar could stay in a later row.
    stars_before = stars;
    values[after_bar] = row.count;
    values[after_bar + 1] = row.deviation;
    values[after_bar + 2] = row.running_total;
    write_row(table, layout, values);
  }
  write_record(table, chart_rule_form());
}

}  // namespace scoredist
