// What the browser's platform adds to the seam: the run's folder lives in memory and the
// keyboard is a byte buffer. The page lays out the folder and the keyboard before a run;
// what the run writes to the screen, standard error and the files reaches the page as it
// is written (platform_web.cpp). Only the browser build has an implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace scoredist::platform {

// All files of the folder together may hold this many bytes; a write past it fails as
// on a full disk.
constexpr std::uint64_t web_folder_limit = 256u * 1024 * 1024;

// Empties the folder and the keyboard and closes every file; sets the limit of the
// folder's bytes.
void web_reset(std::uint64_t limit = web_folder_limit);

// Puts a file into the folder under `name` (folders on the way are made), or a folder
// alone; 0, or the error that a name which cannot be laid out so gives.
os_error web_add_file(std::string_view name, std::string_view bytes);
os_error web_add_folder(std::string_view name);

// What standard input gives, after which it is at its end.
void web_set_keyboard(std::string_view bytes);

struct web_file {
  std::string name;  // from the folder's top, folders joined by "/"
  std::string bytes;
};

// Every file of the folder and its subfolders, by name.
std::vector<web_file> web_files();

// Whether a write has failed since web_reset for lack of room.
bool web_folder_was_full();

// Where a write that the page is told of went. The page's module of shared values is
// made from this list at build time, so it stays one enumerator a line.
enum class journal_target : std::uint8_t {
  screen = 1,  // standard output
  errors = 2,  // standard error
  file = 3,    // a file of the folder
};

}  // namespace scoredist::platform
