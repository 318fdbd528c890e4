// The platform seam on POSIX systems.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errno_status.h"
#include "platform/platform.h"

namespace scoredist::platform {
namespace {

int fd_of(file_handle handle) { return static_cast<int>(handle); }

open_result open_retrying(std::string_view name, int flags, mode_t mode) {
  // A name holding a NUL byte cannot reach the system whole; cut short it would
  // open some other file, so it is a name that does not exist.
  if (name.find('\0') != std::string_view::npos) return {no_file, open_status::missing, ENOENT};
  const std::string path(name);
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error_number = errno;
    return {no_file, open_status_of(error_number), error_number};
  }
  return {fd, open_status::opened, 0};
}

}  // namespace

file_handle standard_input() { return STDIN_FILENO; }
file_handle standard_output() { return STDOUT_FILENO; }
file_handle standard_error() { return STDERR_FILENO; }

void begin_run() { ::signal(SIGPIPE, SIG_IGN); }

void end_run() {}

// A terminal belongs to the shell or the emulator that started the program and stays open.
bool console_window_of_its_own() { return false; }

read_result read_some(file_handle from, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_of(from), buffer, size);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, errno};
  }
}

read_result read_keyboard(file_handle from, void* buffer, std::size_t size) { return read_some(from, buffer, size); }

os_error write_all(file_handle to, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_of(to), bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress and no reason: nothing more will go
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

open_result open_for_reading(std::string_view name) {
  open_result opened = open_retrying(name, O_RDONLY, 0);
  if (opened.status != open_status::opened) return opened;
  struct stat st {};
  if (::fstat(fd_of(opened.handle), &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_of(opened.handle));
    return {no_file, open_status::is_directory, EISDIR};
  }
  return opened;
}

open_result open_for_writing(std::string_view name) { return open_retrying(name, O_WRONLY | O_CREAT, 0666); }

bool same_file(file_handle a, file_handle b) {
  struct stat st_a {};
  struct stat st_b {};
  return ::fstat(fd_of(a), &st_a) == 0 && ::fstat(fd_of(b), &st_b) == 0 && st_a.st_dev == st_b.st_dev &&
         st_a.st_ino == st_b.st_ino;
}

bool is_regular_file(file_handle handle) {
  struct stat st {};
  return ::fstat(fd_of(handle), &st) == 0 && S_ISREG(st.st_mode);
}

os_error cut_file(file_handle handle, std::uint64_t length) {
  while (::ftruncate(fd_of(handle), static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

os_error close_file(file_handle handle) {
  // After EINTR the descriptor is closed all the same on this system: never retry.
  if (::close(fd_of(handle)) != 0 && errno != EINTR) return errno;
  return 0;
}

std::string error_text(os_error error) { return ::strerror(error); }

}  // namespace scoredist::platform
