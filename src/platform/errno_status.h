// What an open that failed with an errno value means to the program, for the systems
// whose errors are errno values: POSIX, and the browser's folder in memory.
#pragma once

#include <cerrno>

#include "platform/platform.h"

namespace scoredist::platform {

inline open_status open_status_of(os_error error) {
  switch (error) {
    case ENOENT:
      return open_status::missing;
    case EACCES:
    case EPERM:
      return open_status::access_denied;
    case EROFS:
      return open_status::read_only_file_system;
    case EISDIR:
      return open_status::is_directory;
    default:
      return open_status::other;
  }
}

}  // namespace scoredist::platform
