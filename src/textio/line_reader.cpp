#include "textio/line_reader.h"

namespace scoredist {
namespace {

// Returns the next byte without taking it, or -1 at the end of input.
int peek(line_reader& in) {
  if (in.pos == in.end) {
    if (in.at_end) return -1;
    const platform::read_result got = platform::read_keyboard(in.file, in.buffer, sizeof in.buffer);
    if (got.count == 0) {
      in.read_error = got.error;
      in.at_end = true;
      return -1;
    }
    in.pos = 0;
    in.end = got.count;
  }
  return static_cast<unsigned char>(in.buffer[in.pos]);
}

// Drops the LF of a CR LF pair whose CR ended the previous line.
void settle_line_end(line_reader& in) {
  if (!in.skip_lf) return;
  in.skip_lf = false;
  if (peek(in) == '\n') ++in.pos;
}

}  // namespace

line_reader make_line_reader(platform::file_handle file) {
  line_reader in;
  in.file = file;
  return in;
}

bool read_answer(line_reader& in, std::size_t keep, std::string& line) {
  line.clear();
  settle_line_end(in);
  if (peek(in) < 0) return false;
  for (;;) {
    const int c = peek(in);
    if (c < 0) return true;
    ++in.pos;
    if (c == '\n') return true;
    if (c == '\r') {
      in.skip_lf = true;
      return true;
    }
    if (line.size() < keep) line.push_back(static_cast<char>(c));
  }
}

bool wait_for_lf(line_reader& in) {
  settle_line_end(in);
  for (;;) {
    const int c = peek(in);
    if (c < 0) return false;
    ++in.pos;
    if (c == '\n') return true;
  }
}

}  // namespace scoredist
