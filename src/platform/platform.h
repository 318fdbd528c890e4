// Every call the program makes into the operating system. One source file per system
// implements this header; nothing else in the program includes a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scoredist::platform {

// An open file or stream: a file descriptor, or a handle where the system has those.
using file_handle = std::intptr_t;
constexpr file_handle no_file = -1;

// An error number of the operating system; 0 is no error.
using os_error = int;

file_handle standard_input();
file_handle standard_output();
file_handle standard_error();

// Prepares the process for a run: a closed pipe on the screen becomes a write error
// instead of ending the process, and the console (where there is one) talks UTF-8.
void begin_run();

// Puts back what begin_run changed in the console.
void end_run();

// Whether the program talks to a console window of its own that closes when the program
// ends (Windows, started by a double-click), rather than to a shell's console or
// terminal, or with a stream redirected.
bool console_window_of_its_own();

struct read_result {
  std::size_t count = 0;  // 0 with no error: the end of the data
  os_error error = 0;
};

// Reads up to `size` bytes, whatever is there; retries when interrupted.
read_result read_some(file_handle from, void* buffer, std::size_t size);

// The same for the keyboard. A console that delivers its lines in another encoding
// is read as UTF-8 bytes; a file or a pipe is read as it is.
read_result read_keyboard(file_handle from, void* buffer, std::size_t size);

// Writes every byte; returns the error that stopped it, or 0.
os_error write_all(file_handle to, const char* bytes, std::size_t size);

enum class open_status : std::uint8_t {
  opened,
  missing,                // no such file, or no such folder on the way to it
  access_denied,          // the file or a folder on the way may not be used so
  read_only_file_system,  // writing is refused for the whole volume
  is_directory,           // the name denotes a folder
  other,                  // anything else; `error` says what
};

struct open_result {
  file_handle handle = no_file;
  open_status status = open_status::other;
  os_error error = 0;
};

// Opens an existing file for reading only. A folder is refused as is_directory.
open_result open_for_reading(std::string_view name);

// Opens a file for writing from its start without cutting it, or creates it with read
// and write permission for everyone, less what the process's creation mask takes away.
open_result open_for_writing(std::string_view name);

// Whether two open handles are the same file, under whatever names they were opened.
bool same_file(file_handle a, file_handle b);

// Whether the handle is a file on a disk, as opposed to a terminal, a pipe or a device.
bool is_regular_file(file_handle handle);

// Cuts a regular file to `length` bytes; returns the error, or 0.
os_error cut_file(file_handle handle, std::uint64_t length);

// Closes a handle; returns the error, or 0.
os_error close_file(file_handle handle);

// The system's own text for an error number.
std::string error_text(os_error error);

}  // namespace scoredist::platform
