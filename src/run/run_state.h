// Everything one run knows: the scores, the records each phase returns, the names and
// the outputs. Owned by the dialogue; front ends see it only through the run's face
// (dialogue/session.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "analysis/block_table.h"
#include "analysis/range_and_blocks.h"
#include "analysis/score_histogram.h"
#include "analysis/summary_statistics.h"
#include "platform/platform.h"
#include "reading/score_reading.h"
#include "textio/destination.h"

namespace scoredist {

// The screen and the table file. They stop together at the first failed write, so that
// a stop leaves each as it stood then.
struct run_outputs {
  std::shared_ptr<output_gate> gate = std::make_shared<output_gate>();
  destination screen;
  destination table;
  bool table_open = false;
  // An existing table file that may only be read: it is kept open, and the run stops
  // before it would write the file's first line.
  bool table_read_only = false;
};

// The screen on `file`: flushed after every record unless it is a regular file.
run_outputs make_run_outputs(platform::file_handle screen);

// Takes `file` as the table file; buffered, and stopping with the screen.
void take_table_file(run_outputs& out, platform::file_handle file, bool read_only);

// Whether a write of the screen or the table file has failed, which stops both.
inline bool outputs_halted(const run_outputs& out) { return out.gate->closed; }

// Writes out every pending byte of the screen and, when open, the table file; returns
// the first failure's error, or 0.
platform::os_error flush_outputs(run_outputs& out);

struct run_state {
  // Scores and deviation values use slots 1 to score_count, in data-file order.
  // Every slot starts at 0.0: an empty entry stores 0 by leaving its slot alone.
  std::array<float, score_capacity + 1> xp{};
  std::array<float, score_capacity + 1> sig;  // written before it is read: never cleared

  // The records, each set once by its phase.
  score_tally counts;
  summary stats;
  score_range range;          // the default, then what the answer made of it
  block_figures blocks;
  score_chart chart;
  bool scores_read = false;   // counts, stats, sig and the default range are set
  bool blocks_made = false;   // blocks and chart are set

  std::string data_file_name;       // 256 bytes, blank-filled
  std::string data_file_open_name;  // the name the data file was opened by
  std::string table_file_name;

  platform::file_handle data_file = platform::no_file;  // open from its opening until the scores are read
  run_outputs out;
};

// The stored scores and their deviation values, slots 1 to score_count.
inline std::span<const float> stored_scores(const run_state& st) {
  return {st.xp.data() + 1, static_cast<std::size_t>(st.counts.score_count)};
}
inline std::span<const float> deviation_values(const run_state& st) {
  return {st.sig.data() + 1, static_cast<std::size_t>(st.counts.score_count)};
}

}  // namespace scoredist
