// The parts of the test fixture that the standard library does alike on every system.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "support/os_fixture.h"

namespace scoredist::test_os {
namespace fs = std::filesystem;

std::filesystem::path path_of(std::string_view utf8) {
  // char8_t: on Windows a path made from plain chars would pass through the ANSI code page.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

scratch_folder::scratch_folder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    path = fs::temp_directory_path() / ("scoredist-unit-" + std::to_string(random()));
    if (fs::create_directory(path)) break;
  }
  previous = fs::current_path();
  fs::current_path(path);
}

scratch_folder::~scratch_folder() {
  std::error_code ec;
  fs::current_path(previous, ec);
  // Make everything removable again, whatever a test did to the permissions.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
}

void scratch_folder::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path / path_of(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

std::string scratch_folder::read(std::string_view name) const {
  std::ifstream in(path / path_of(name), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << name;
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace scoredist::test_os
