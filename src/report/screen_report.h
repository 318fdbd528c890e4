// The screen's lines: the dialogue's texts and the report, each from the record it
// shows. Every function writes to the screen's destination and computes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/block_table.h"
#include "analysis/range_and_blocks.h"
#include "analysis/summary_statistics.h"
#include "reading/score_reading.h"
#include "textio/destination.h"

namespace scoredist {

// The banner and the instructions.
void write_banner(destination& screen);

// The data file prompt, whose line stays open for the answer.
void write_data_file_prompt(destination& screen);

// The two lines of the stop for a name without a dot.
void write_no_dot_message(destination& screen);

// Where the table goes.
void write_announcement(destination& screen, std::string_view table_file_name);

// The two lines of the stop for a data file with more scores than `capacity` slots.
void write_capacity_message(destination& screen, std::int32_t capacity);

// The examinee count, then the error/absent count when there were rejected entries.
void write_screen_examinees(destination& screen, const score_tally& counts);
void write_screen_errors(destination& screen, const score_tally& counts);

// The four figures.
void write_screen_summary(destination& screen, const summary& stats);

// The range question and what Return keeps; then its prompt, whose line stays open.
void write_range_question(destination& screen, const score_range& current);
void write_range_prompt(destination& screen);

// The range an answer gave.
void write_range_echo(destination& screen, const score_range& taken);

// The block count question; then its prompt.
void write_block_count_question(destination& screen);
void write_block_count_prompt(destination& screen);

// The mini map's heading: how many examinees a star stands for.
void write_mini_map_heading(destination& screen, const star_scales& scales);

// The hints after the mini map.
void write_mini_map_hints(destination& screen);

// Where the table was saved, and the last question.
void write_saved_message(destination& screen, std::string_view table_file_name);

// After a fatal stop, in a window that closes as the program ends: Return closes it.
void write_close_window_prompt(destination& screen);

}  // namespace scoredist
