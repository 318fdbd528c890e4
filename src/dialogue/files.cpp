#include "dialogue/files.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogue/file_names.h"
#include "dialogue/stops.h"

namespace scoredist {
namespace {

// A name holding a NUL byte cannot reach the operating system whole; it would open
// some other file, so it is treated as a name that does not exist.
bool has_nul(const std::string& name) { return name.find('\0') != std::string::npos; }

[[noreturn]] void open_failed(std::string_view step, std::string_view stream, const std::string& name, int error_number) {
  const std::string quoted = "'" + name + "'";
  switch (error_number) {
    case ENOENT:
      fatal_stop(step, stream, "File " + quoted + " does not exist");
    case EACCES:
    case EPERM:
      fatal_stop(step, stream, "Permission denied trying to open file " + quoted);
    case EISDIR:
      fatal_stop(step, stream, quoted + " is a directory");
    default:
      fatal_stop_errno(step, stream, error_number);
  }
}

int open_retrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

void open_data_file(run_state& st) {
  const std::string name = name_for_open(st.data_file_name);
  constexpr std::string_view step = "opening the data file";
  const std::string stream = "data file '" + name + "'";
  if (has_nul(name)) open_failed(step, stream, name, ENOENT);
  const int fd = open_retrying(name.c_str(), O_RDONLY);
  if (fd < 0) open_failed(step, stream, name, errno);
  struct stat st_data {};
  if (fstat(fd, &st_data) == 0 && S_ISDIR(st_data.st_mode)) {
    ::close(fd);
    open_failed(step, stream, name, EISDIR);
  }
  st.data_fd = fd;
}

void open_table_file(run_state& st) {
  const std::string& name = st.table_file_name;
  constexpr std::string_view step = "opening the table file";
  const std::string stream = "table file '" + name + "'";
  if (has_nul(name)) open_failed(step, stream, name, ENOENT);
  bool read_only = false;
  int fd = open_retrying(name.c_str(), O_WRONLY | O_CREAT, 0666);
  if (fd < 0) {
    const int error_number = errno;
    // An existing file that may only be read is opened for reading; the first line
    // written to it then stops the run with its contents untouched.
    if (error_number == EACCES || error_number == EPERM || error_number == EROFS) {
      fd = open_retrying(name.c_str(), O_RDONLY);
      read_only = fd >= 0;
    }
    if (fd < 0) open_failed(step, stream, name, error_number);
  }
  struct stat st_table {};
  struct stat st_data {};
  if (fstat(fd, &st_table) == 0 && fstat(st.data_fd, &st_data) == 0 && st_table.st_dev == st_data.st_dev &&
      st_table.st_ino == st_data.st_ino) {
    ::close(fd);
    fatal_stop(step, stream, "File already opened in another unit");
  }
  st.table_fd = fd;
  st.table = make_table(fd, name, read_only);
  st.table_open = true;
}

void cut_table_file(run_state& st) {
  destination_flush(st.table);
  struct stat st_table {};
  if (fstat(st.table_fd, &st_table) != 0 || !S_ISREG(st_table.st_mode)) return;  // only a regular file can be cut
  if (::ftruncate(st.table_fd, static_cast<off_t>(st.table.written)) != 0) {
    fatal_stop_errno("cutting the table file after its first line", st.table.label, errno);
  }
}

void close_table_file(run_state& st) {
  if (!st.table_open) return;
  destination_flush(st.table);
  st.table_open = false;
  if (::close(st.table_fd) != 0 && errno != EINTR) {
    fatal_stop_errno("closing the table file", st.table.label, errno);
  }
  st.table_fd = -1;
}

}  // namespace scoredist
