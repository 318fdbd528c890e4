#include "textio/line_reader.h"

#include <cerrno>
#include <unistd.h>

namespace scoredist {
namespace {

// Returns the next byte without taking it, or -1 at the end of input.
int peek(line_reader& in) {
  while (in.pos == in.end) {
    if (in.at_end) return -1;
    const ssize_t n = ::read(in.fd, in.buffer, sizeof in.buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) in.read_error = errno;
      in.at_end = true;
      return -1;
    }
    in.pos = 0;
    in.end = static_cast<std::size_t>(n);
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

line_reader make_line_reader(int fd) {
  line_reader in;
  in.fd = fd;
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
