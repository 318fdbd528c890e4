#include "textio/destination.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogue/stops.h"

namespace scoredist {
namespace {
constexpr std::size_t buffer_limit = 256 * 1024;
}

destination make_screen(int fd) {
  destination screen;
  screen.fd = fd;
  struct stat st {};
  screen.flush_each_record = !(fstat(fd, &st) == 0 && S_ISREG(st.st_mode));
  screen.label = "standard output";
  return screen;
}

destination make_table(int fd, std::string_view name, bool read_only) {
  destination table;
  table.fd = fd;
  table.read_only = read_only;
  table.label = "table file '";
  table.label.append(name);
  table.label.push_back('\'');
  return table;
}

char* destination_reserve(destination& to, std::size_t room) {
  if (to.read_only) fatal_stop("writing the first line of the table file", to.label, "Cannot write to file opened for READ");
  if (to.buffer.size() - to.used < room) to.buffer.resize(std::max(to.used + room, 2 * buffer_limit));
  return to.buffer.data() + to.used;
}

void destination_commit(destination& to, const char* end) {
  to.used = static_cast<std::size_t>(end - to.buffer.data());
  if (to.flush_each_record || to.used >= buffer_limit) destination_flush(to);
}

void destination_flush(destination& to) {
  std::size_t done = 0;
  while (done < to.used) {
    const ssize_t n = ::write(to.fd, to.buffer.data() + done, to.used - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      // What could not be written is gone; keep nothing that would be retried.
      to.used = 0;
      fatal_stop_errno("writing", to.label, error_number);
    }
    done += static_cast<std::size_t>(n);
    to.written += static_cast<std::size_t>(n);
  }
  to.used = 0;
}

}  // namespace scoredist
