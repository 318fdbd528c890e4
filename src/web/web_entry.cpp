// The page's way into the program: the worker lays out the run's folder, then either
// runs the console's loop over a keyboard known up front (window.scoredist.run), or
// drives the run step by step with the lines the teacher types. The run itself is the
// console program's, on the browser's platform (platform/platform_web.cpp). Beside the
// run, the page asks what the reader makes of a cell, which lines of the data file the
// run rejected, and the run's pictures.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/keyboard_loop.h"
#include "dialogue/session.h"
#include "platform/platform.h"
#include "platform/web_folder.h"
#include "reading/entry_list.h"
#include "report/picture.h"
#include "textio/destination.h"

namespace {

std::string_view bytes_at(const char* at, std::size_t size) { return {at, size}; }

// The run the teacher is typing into, what its last step returned, and how far it got:
// the scores are read once the range is asked for, the blocks made once the last
// Return is.
struct typed_run {
  std::unique_ptr<scoredist::run_session> session;
  scoredist::step_result last;
  bool scores_read = false;
  bool blocks_made = false;
};

typed_run& the_typed_run() {
  static typed_run run;
  return run;
}

int took(const scoredist::step_result& step) {
  typed_run& run = the_typed_run();
  run.last = step;
  if (step.next == scoredist::awaited::score_range) run.scores_read = true;
  if (step.next == scoredist::awaited::final_return) run.blocks_made = true;
  return static_cast<int>(step.next);
}

// The whole of a file of the folder, read by its name as the run opened it; false when
// it cannot be read.
bool read_whole(std::string_view name, std::string& into) {
  namespace platform = scoredist::platform;
  const platform::open_result opened = platform::open_for_reading(name);
  if (opened.status != scoredist::platform::open_status::opened) return false;
  into.clear();
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const platform::read_result got = platform::read_some(opened.handle, buffer, sizeof buffer);
    if (got.error != 0) ok = false;
    if (got.error != 0 || got.count == 0) break;
    into.append(buffer, got.count);
  }
  (void)platform::close_file(opened.handle);
  return ok;
}

// What the last question to the program gave: a judged cell's value, the rejected lines
// of the run's data file (a line number, its start and its length for each, and the
// file's bytes they point into), or a picture's text.
struct answers {
  float judged_value = 0.0f;
  std::string data;
  std::vector<std::uint32_t> rejected;  // three numbers per line
  std::string picture;
};

answers& the_answers() {
  static answers a;
  return a;
}

}  // namespace

// clang-format off
EM_JS(void, scoredist_tell_file, (const char* name, std::size_t name_size, const char* bytes, std::size_t size), {
  Module.journal.file(UTF8ArrayToString(HEAPU8.subarray(name, name + name_size), 0),
                      HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE void scoredist_web_reset(double limit) {
  scoredist::platform::web_reset(static_cast<std::uint64_t>(limit));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_add_file(const char* name, std::size_t name_size, const char* bytes,
                                                std::size_t size) {
  return scoredist::platform::web_add_file(bytes_at(name, name_size), bytes_at(bytes, size));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_add_folder(const char* name, std::size_t name_size) {
  return scoredist::platform::web_add_folder(bytes_at(name, name_size));
}

EMSCRIPTEN_KEEPALIVE void scoredist_web_set_keyboard(const char* bytes, std::size_t size) {
  scoredist::platform::web_set_keyboard(bytes_at(bytes, size));
}

// Tells the page every file of the folder, as the run will find them.
EMSCRIPTEN_KEEPALIVE void scoredist_web_tell_files() {
  for (const auto& file : scoredist::platform::web_files()) {
    scoredist_tell_file(file.name.data(), file.name.size(), file.bytes.data(), file.bytes.size());
  }
}

// The whole run on the keyboard laid out before, read as the console reads standard
// input; the exit status.
EMSCRIPTEN_KEEPALIVE int scoredist_web_run() { return scoredist::run_from_keyboard(scoredist::run_io{}); }

// The run step by step. Each call returns what the run now waits for (the numbers of
// scoredist::awaited; `nothing` once it has ended); the getters tell the rest.
EMSCRIPTEN_KEEPALIVE int scoredist_web_start() {
  typed_run& run = the_typed_run();
  run = typed_run{};
  run.session = scoredist::make_session(scoredist::run_io{});
  return took(scoredist::start_run(*run.session));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_give_line(const char* line, std::size_t size) {
  return took(scoredist::give_line(*the_typed_run().session, bytes_at(line, size)));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_give_end_of_input() {
  return took(scoredist::give_end_of_input(*the_typed_run().session));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_exit_status() { return the_typed_run().last.exit_status; }
EMSCRIPTEN_KEEPALIVE int scoredist_web_line_is_answer() { return the_typed_run().last.line_is_answer ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int scoredist_web_keep() { return static_cast<int>(the_typed_run().last.keep); }

// What the reader makes of `cell` as the first line of a data file: the number of its
// entry_outcome (value, empty, rejected, or end_of_data for a blank cell); the value of
// a number then comes from scoredist_web_judged_value.
EMSCRIPTEN_KEEPALIVE int scoredist_web_judge(const char* cell, std::size_t size) {
  const scoredist::entry_judgement judged = scoredist::judge_entry(bytes_at(cell, size));
  the_answers().judged_value = judged.value;
  return static_cast<int>(judged.outcome);
}
EMSCRIPTEN_KEEPALIVE float scoredist_web_judged_value() { return the_answers().judged_value; }

// The lines of the typed run's data file that its reading rejected, read again from the
// folder by the name the run opened it by: how many (as many as the run's error count),
// or -1 when the run has read no scores. The table of line numbers, starts and lengths
// and the file's bytes stay until the next question.
EMSCRIPTEN_KEEPALIVE int scoredist_web_list_rejected() {
  typed_run& run = the_typed_run();
  answers& a = the_answers();
  a.rejected.clear();
  if (!run.session || !run.scores_read || !read_whole(run.session->st->data_file_open_name, a.data)) return -1;
  for (const scoredist::rejected_entry& entry : scoredist::list_rejected_entries(a.data)) {
    a.rejected.push_back(static_cast<std::uint32_t>(entry.line_number));
    a.rejected.push_back(static_cast<std::uint32_t>(entry.line_start));
    a.rejected.push_back(static_cast<std::uint32_t>(entry.line_length));
  }
  return static_cast<int>(a.rejected.size() / 3);
}
// The name the typed run opened its data file by.
EMSCRIPTEN_KEEPALIVE const char* scoredist_web_data_file_name() {
  const typed_run& run = the_typed_run();
  return run.session ? run.session->st->data_file_open_name.data() : "";
}
EMSCRIPTEN_KEEPALIVE int scoredist_web_data_file_name_size() {
  const typed_run& run = the_typed_run();
  return run.session ? static_cast<int>(run.session->st->data_file_open_name.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* scoredist_web_rejected_table() { return the_answers().rejected.data(); }
EMSCRIPTEN_KEEPALIVE const char* scoredist_web_rejected_data() { return the_answers().data.data(); }

// A picture of the typed run as SVG (0: the block table, 1: the whole-number chart),
// drawn from its records once the blocks are made: its length, or -1 before; the text
// from scoredist_web_picture_text. The title is the data file's name as the run opened it.
EMSCRIPTEN_KEEPALIVE int scoredist_web_picture(int which) {
  typed_run& run = the_typed_run();
  answers& a = the_answers();
  a.picture.clear();
  if (!run.session || !run.blocks_made) return -1;
  const scoredist::run_state& st = *run.session->st;
  scoredist::destination to = scoredist::make_memory_destination();
  if (which == 0) {
    scoredist::write_block_chart_svg(to, st.data_file_open_name, st.blocks, st.stats);
  } else {
    scoredist::write_score_histogram_svg(to, st.data_file_open_name, st.chart, st.stats);
  }
  a.picture = destination_pending(to);
  return static_cast<int>(a.picture.size());
}
EMSCRIPTEN_KEEPALIVE const char* scoredist_web_picture_text() { return the_answers().picture.data(); }

}  // extern "C"
