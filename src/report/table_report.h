// The table file's lines, each from the record it shows. Every function writes to the
// table file's destination and computes nothing.
#pragma once

#include <string_view>

#include "analysis/block_rule.h"
#include "analysis/score_histogram.h"
#include "analysis/summary_statistics.h"
#include "reading/score_reading.h"
#include "textio/destination.h"
#include "textio/field_list.h"

namespace scoredist {

// The first line, naming the file.
void write_table_first_line(destination& table, std::string_view table_file_name);

// The examinee count, then the error/absent count when there were rejected entries.
void write_table_examinees(destination& table, const score_tally& counts);
void write_table_errors(destination& table, const score_tally& counts);

// The four figures.
void write_table_summary(destination& table, const summary& stats);

// The block table's heading and its column header.
void write_block_table_heading(destination& table, const block_rule& rule);

// The notes after the block table's rows.
void write_block_table_notes(destination& table);

// The chart of head counts per whole-number score: the separator, the header, the
// rows between two rule lines.
void write_score_chart(destination& table, const score_chart& chart);

// The chart's header line and its rule lines, as field lists.
const field_list& chart_header_form();
const field_list& chart_rule_form();

}  // namespace scoredist
