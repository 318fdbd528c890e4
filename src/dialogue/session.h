// The run's face: all that a front end (the console, the page, a test, a batch command)
// needs of a run, and nothing of how the run keeps it.
//
// The run is a machine driven by typed lines. One call starts it and returns what it
// waits for; one call hands it a typed line and returns the next wait, or the end with
// its exit status; the end of keyboard input is a call of its own. A console reads
// standard input line by line into it (keyboard_loop.h), a page hands it the lines
// typed into its input box, a test hands them from a table: all get the same bytes.
// Between the steps a front end may read the run's records, each set once its phase
// has run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/block_table.h"
#include "analysis/range_and_blocks.h"
#include "analysis/score_histogram.h"
#include "analysis/summary_statistics.h"
#include "dialogue/run_values.h"
#include "platform/platform.h"
#include "reading/entry_list.h"
#include "reading/score_reading.h"

namespace scoredist {

// The streams a run talks to.
struct run_io {
  platform::file_handle keyboard = platform::standard_input();
  platform::file_handle screen = platform::standard_output();
  platform::file_handle errors = platform::standard_error();
};

// One run: kept inside the core, reached through the calls below.
struct run_session;
struct run_session_deleter {
  void operator()(run_session* s) const;
};
using session_ptr = std::unique_ptr<run_session, run_session_deleter>;

struct step_result {
  awaited next = awaited::nothing;
  // An answer's line ends at LF, at CR or at CR LF; a line that is waited for and dropped
  // ends only at LF.
  bool line_is_answer = false;
  // The bytes of an answer that count; a reader may drop the rest of a longer line.
  std::size_t keep = 0;
  run_end end = run_end::running;
  int exit_status = 0;  // once the run has ended: 0, or 2 after a fatal stop
  std::string report;   // after a fatal stop: what was written to standard error
};

// A run on these streams, not yet started.
session_ptr make_session(const run_io& io);

// Starts the run: the banner and the data file prompt on the screen.
step_result start_run(run_session& s);

// Hands the run one typed line, without its line end; an answer is cut to its first
// `keep` bytes and filled up as the run needs, a waited-for line is dropped. Every byte
// the step writes is handed to the operating system before it returns.
step_result give_line(run_session& s, std::string_view line);

// Tells the run that the keyboard input has ended, or that reading it failed with
// `read_error`: a fatal stop, whatever the run was waiting for.
step_result give_end_of_input(run_session& s, platform::os_error read_error = 0);

// What the run waits for now: nothing before it starts and once it has ended.
awaited run_waits_for(const run_session& s);

// Whether the scores are read: the counts, the statistics, every score's deviation
// value and the proposed range are set. Before, each of them reads as empty or 0.
bool run_scores_read(const run_session& s);

// Whether the block table and the whole-number chart are made.
bool run_blocks_made(const run_session& s);

const score_tally& run_counts(const run_session& s);
const summary& run_summary(const run_session& s);

// The range of the block table: the proposed one, then what the answer made of it.
const score_range& run_range(const run_session& s);

// The block table; for_each_block_row (analysis/block_table.h) gives every block of it.
const block_figures& run_blocks(const run_session& s);

// The whole-number chart: its rows from the top score down.
const score_chart& run_chart(const run_session& s);

// The stored scores in data-file order, and each one's deviation value.
std::span<const float> run_scores(const run_session& s);
std::span<const float> run_deviation_values(const run_session& s);

// The stored scores in ascending order (a NaN, which has no place among them, is left
// out).
std::vector<float> run_sorted_scores(const run_session& s);

// The median of the stored scores (median_of_sorted); NaN before they are read.
float run_median(const run_session& s);

// The data file's name as the run opened it (of a name typed in quotes, the name inside
// them), and the table file's; empty until the run got that far.
std::string_view run_data_file_name(const run_session& s);
std::string_view run_table_file_name(const run_session& s);

// The lines of the run's data file that its reading rejected, read again from the file
// by the name the run opened it by: as many as the run's error count, with the file's
// bytes they point into.
struct rejected_listing {
  question_failure failure = question_failure::answered;
  platform::os_error error = 0;  // with data_file_unreadable: why
  std::string data;
  std::vector<rejected_entry> entries;
};
rejected_listing run_rejected_lines(const run_session& s);

// The run's pictures as SVG, drawn from its records, once the blocks are made. The title
// is the data file's name as the run opened it.
std::optional<std::string> run_block_chart_svg(const run_session& s);
std::optional<std::string> run_score_histogram_svg(const run_session& s);

// What the reading makes of `cell` as the first line of a data file, and the score it
// gives when it is one.
struct cell_judgement {
  cell_reading reading = cell_reading::blank;
  float value = 0.0f;
};
cell_judgement judge_cell(std::string_view cell);

// What an answer typed at a question gives, as the run takes it: at score_range the range
// it sets, at block_count the block count; `kept_default` when the answer sets nothing
// and the proposed range, or 10 blocks, stays (a full-width "３０ ９０" among them).
struct answer_reading {
  bool kept_default = true;
  score_range range;            // at score_range, when not kept_default
  std::int32_t block_count = 0; // at block_count: the count the run takes
};
answer_reading read_answer(awaited question, std::string_view line);

// A figure as the run's outputs render it: right-aligned in `width` bytes (1 to 9),
// with `decimals` digits (0 to 3) after the point, rounded from its exact value half
// away from zero; too wide, asterisks. An integer the same way in `width` bytes (1 to 11).
std::string fixed_field_text(float value, int width, int decimals);
std::string integer_field_text(std::int32_t value, int width);

// The change from one run's figure to another's, `to - from` in single precision,
// rendered as fixed_field_text renders a figure: how the mean or the SD moved from one
// test to the next.
std::string change_field_text(float from, float to, int width, int decimals);

}  // namespace scoredist
