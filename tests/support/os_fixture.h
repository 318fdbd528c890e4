// What the tests need from the operating system beyond the program's own seam: files
// and pipes holding given bytes, and a few facts about the system they run on. One
// source file per system implements it, as src/platform/ does for the program.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace scoredist::test_os {

// A temporary file holding `bytes`, open for reading from its start. It has no name
// left once it is open; closing the handle removes it.
platform::file_handle file_holding(std::string_view bytes);

// Both ends of a new pipe.
struct pipe_ends {
  platform::file_handle read_end = platform::no_file;
  platform::file_handle write_end = platform::no_file;
};

// A pipe whose reading end waits for data, as a pipe from another program does.
pipe_ends make_pipe();

// A pipe whose reading end never waits: a read with nothing there fails at once.
pipe_ends make_pipe_without_wait();

// The reading end of a pipe that holds `bytes` and whose writing end is closed.
platform::file_handle pipe_holding(std::string_view bytes);

// The error that writing to a pipe gives once its reader has gone.
platform::os_error closed_pipe_error();

// Whether this process may write any file, whatever its permissions say (root on a
// POSIX system); such a process cannot see a read-only file refused.
bool ignores_file_permissions();

// Whether a name such as nul.csv or COM1.tbl.txt names a device of the system
// (Windows) rather than a file in the folder.
bool has_device_names();

// The path of a file name given as UTF-8 bytes, the way the program passes names on.
std::filesystem::path path_of(std::string_view utf8);

// A fresh, empty folder for one test, removed with its contents at the end; the test
// runs with it as the current folder, so that relative names land there.
struct scratch_folder {
  std::filesystem::path path;
  std::filesystem::path previous;
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
};

}  // namespace scoredist::test_os
