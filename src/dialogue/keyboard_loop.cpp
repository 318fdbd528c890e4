#include "dialogue/keyboard_loop.h"

#include <memory>
#include <string>

#include "report/screen_report.h"
#include "textio/line_reader.h"

namespace scoredist {
namespace {

int run_with(const run_io& io, line_reader& keyboard) {
  const session_ptr s = make_session(io);
  std::string line;
  step_result step = start_run(*s);
  while (step.next != awaited::nothing) {
    const bool got = step.line_is_answer ? read_answer(keyboard, step.keep, line) : wait_for_lf(keyboard);
    if (!got) {
      step = give_end_of_input(*s, keyboard.read_error);
    } else {
      step = give_line(*s, step.line_is_answer ? std::string_view(line) : std::string_view());
    }
  }
  return step.exit_status;
}

void wait_before_the_window_closes(const run_io& io, line_reader& keyboard) {
  destination screen = make_file_destination(io.screen, false, std::make_shared<output_gate>());
  write_close_window_prompt(screen);
  // The run is over: a screen that cannot be written or a keyboard that has ended only
  // means there is nobody to wait for.
  if (destination_flush(screen) != 0) return;
  (void)wait_for_lf(keyboard);
}

}  // namespace

int run_from_keyboard(const run_io& io) {
  line_reader keyboard = make_line_reader(io.keyboard);
  return run_with(io, keyboard);
}

int run_console(const run_io& io) {
  // One reader for the run and the wait after it: what it has read ahead belongs to both.
  line_reader keyboard = make_line_reader(io.keyboard);
  const int status = run_with(io, keyboard);
  if (status == 2 && platform::console_window_of_its_own()) wait_before_the_window_closes(io, keyboard);
  return status;
}

}  // namespace scoredist
