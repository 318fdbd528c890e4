// scoredist with the line scan form named by its first argument (plain, sse2, avx2 or
// avx512) instead of the best one, so that a benchmark can time each form on one machine.
#include <cstdio>
#include <cstring>

#include "dialogue/keyboard_loop.h"
#include "textio/line_scan.h"

int main(int argc, char** argv) {
  using scoredist::line_scan_form;
  const char* names[] = {"plain", "sse2", "avx2", "avx512"};
  const line_scan_form forms[] = {line_scan_form::plain, line_scan_form::sse2, line_scan_form::avx2,
                                  line_scan_form::avx512};
  for (int i = 0; i < 4; ++i) {
    if (argc == 2 && std::strcmp(argv[1], names[i]) == 0) {
      if (!scoredist::can_run(forms[i])) {
        std::fprintf(stderr, "scoredist_form: this processor cannot run the %s form\n", names[i]);
        return 3;
      }
      scoredist::choose_line_scan_form(forms[i]);
      return scoredist::run_from_keyboard(scoredist::run_io{});
    }
  }
  std::fprintf(stderr, "usage: scoredist_form plain|sse2|avx2|avx512\n");
  return 2;
}
