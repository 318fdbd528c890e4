// The test fixture's system calls on POSIX systems.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "support/os_fixture.h"

namespace scoredist::test_os {

platform::file_handle file_holding(std::string_view bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "scoredist-unit-XXXXXX").string();
  // mkstemp overwrites the X's in place, so pattern must be a writable string; afterwards it holds
  // the real name, which unlink needs.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    ADD_FAILURE() << "mkstemp failed";
    return platform::no_file;
  }
  ::unlink(pattern.c_str());
  // Writing moves the file offset to the end, so without the seek that follows a reader would find
  // no data.
  EXPECT_EQ(platform::write_all(fd, bytes.data(), bytes.size()), 0);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

pipe_ends make_pipe() {
  int fds[2] = {-1, -1};
  if (::pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
  // A write to a pipe without a reader must fail, not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  return {fds[0], fds[1]};
}

pipe_ends make_pipe_without_wait() {
  const pipe_ends ends = make_pipe();
  // The flag goes on the reading end alone; writes to the other end can still wait.
  if (::fcntl(static_cast<int>(ends.read_end), F_SETFL, O_NONBLOCK) != 0) ADD_FAILURE() << "O_NONBLOCK failed";
  return ends;
}

platform::file_handle pipe_holding(std::string_view bytes) {
  const pipe_ends ends = make_pipe();
  // Nothing reads yet, so the bytes must fit the pipe's buffer or this write waits forever.
  EXPECT_EQ(platform::write_all(ends.write_end, bytes.data(), bytes.size()), 0);
  platform::close_file(ends.write_end);
  return ends.read_end;
}

// A write returns this only because make_pipe ignores SIGPIPE.
platform::os_error closed_pipe_error() { return EPIPE; }

bool ignores_file_permissions() { return ::geteuid() == 0; }

bool has_device_names() { return false; }

}  // namespace scoredist::test_os
