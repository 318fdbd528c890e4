// The page's way into the program: the worker lays out the run's folder, then either
// runs the console's loop over a keyboard known up front (window.scoredist.run), or
// drives the run step by step with the lines the teacher types. The run itself is the
// console program's, on the browser's platform (platform/platform_web.cpp).
#include <emscripten.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "dialogue/keyboard_loop.h"
#include "dialogue/session.h"
#include "platform/web_folder.h"

namespace {

std::string_view bytes_at(const char* at, std::size_t size) { return {at, size}; }

// The run the teacher is typing into, and what its last step returned.
struct typed_run {
  std::unique_ptr<scoredist::run_session> session;
  scoredist::step_result last;
};

typed_run& the_typed_run() {
  static typed_run run;
  return run;
}

int took(const scoredist::step_result& step) {
  the_typed_run().last = step;
  return static_cast<int>(step.next);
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

}  // extern "C"
