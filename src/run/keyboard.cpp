/*
 * Reads from the keyboard in one pattern: flush the outputs, read, and make a failed read a fatal
 * stop through input_ended.
 */
#include "run/keyboard.h"

#include "textio/answer_parser.h"
#include "textio/record_writer.h"
#include "textio/stops.h"

namespace scoredist {
namespace {

constexpr std::string_view keyboard_label = "標準入力";

// A recorded read error is reported as such; only without one does the stop say "End of file".
[[noreturn]] void input_ended(const run_state& st, std::string_view place, std::string_view note = {}) {
  if (st.keyboard.read_error != 0) fatal_stop_os(place, keyboard_label, st.keyboard.read_error);
  fatal_stop(place, keyboard_label, "End of file", note);
}

}  // namespace

void flush_outputs(run_state& st) {
  destination_flush(st.screen);
  if (st.table_open) destination_flush(st.table);
}

void show_prompt(run_state& st, const field_list& question) {
  // Only the table is flushed here; the prompt itself goes out with the flush before the next
  // read.
  if (st.table_open) destination_flush(st.table);
  write_record(st.screen, question);
}

void read_keyboard_answer(run_state& st, std::size_t keep, std::string& line, std::string_view place) {
  flush_outputs(st);
  if (!read_answer(st.keyboard, keep, line)) input_ended(st, place);
}

std::string read_answer_line(run_state& st, std::string_view place) {
  std::string line;
  read_keyboard_answer(st, answer_line_length, line, place);
  // An empty answer becomes 80 spaces.
  line.resize(answer_line_length, ' ');
  return line;
}

void wait_for_line(run_state& st, std::string_view place, std::string_view note) {
  flush_outputs(st);
  if (!wait_for_lf(st.keyboard)) input_ended(st, place, note);
}

}  // namespace scoredist
