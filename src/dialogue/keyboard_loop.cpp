#include "dialogue/keyboard_loop.h"

#include <memory>
#include <string>

#include "report/screen_report.h"

namespace scoredist {

int run_from_keyboard(const run_io& io, line_reader& keyboard) {
  const std::unique_ptr<run_session> s = make_session(io);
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

int run_from_keyboard(const run_io& io) {
  line_reader keyboard = make_line_reader(io.keyboard);
  return run_from_keyboard(io, keyboard);
}

void wait_before_the_window_closes(const run_io& io, line_reader& keyboard) {
  destination screen = make_screen(io.screen, std::make_shared<output_fault>());
  write_close_window_prompt(screen);
  // The run is over: a screen that cannot be written or a keyboard that has ended only
  // means there is nobody to wait for.
  if (destination_flush(screen) != 0) return;
  (void)wait_for_lf(keyboard);
}

}  // namespace scoredist
