// The values a front end outside C++ (the page's script) reads by name: what a step
// waits for, how a run ended, what a cell reads as, and why a question about a run got
// no answer. The page's module of them is made from this file at build time, so each
// enum here stays a plain list: one enumerator a line, counted from 0 unless it says
// `= value`.
#pragma once

#include <cstdint>

namespace scoredist {

// What a run waits for between two steps.
enum class awaited : std::uint8_t {
  data_file_name,         // an answer: the data file's name
  return_after_no_dot,    // a line, dropped, after the stop for a name without a dot
  return_after_capacity,  // a line, dropped, after the stop for too many scores
  score_range,            // an answer: the range of the block table
  block_count,            // an answer: the number of blocks
  final_return,           // a line, dropped, after the table file is complete
  nothing,                // the run has ended
};

// How a run ended, once it has.
enum class run_end : std::uint8_t {
  running,           // not yet ended
  completed,         // the table file is complete and the last Return was given
  no_dot_stop,       // the data file's name had no dot
  capacity_stop,     // the data file held more scores than the run keeps
  fatal_stop,        // a file or stream failed, or the keyboard input ended; exit status 2
};

// What a cell reads as, taken as the first line of a data file.
enum class cell_reading : std::uint8_t {
  score,     // a number: the score it gives
  empty,     // an empty entry, which counts as a score of 0
  rejected,  // an entry the reading counts as an error
  blank,     // a blank line, where the data ends
};

// Why a question about a run has no answer; from 0 up, the answer.
enum class question_failure : std::int8_t {
  answered = 0,               // no failure: the question has its answer
  no_run = -1,                // no run has been started
  scores_not_read = -2,       // the run has not read its scores yet
  blocks_not_made = -3,       // the run has not made its block table yet
  data_file_unreadable = -4,  // the data file could not be read again; the error is kept
};

}  // namespace scoredist
