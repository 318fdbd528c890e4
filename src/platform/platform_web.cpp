// The platform seam in the browser. There is no operating system below the program:
// the run's folder is a tree in memory and the keyboard a byte buffer. Every write to
// the screen, standard error or a file, and every cut of a file, is told to the page as
// it happens (Module.journal), so that what was handed over survives when the page stops
// the worker in the middle of a run; the screen and standard error are kept nowhere else.
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/web_folder.h"

// The page's side of the journal; a program without one (a test under node) tells no one.
// clang-format off
EM_JS(void, scoredist_journal_write, (int target, const char* name, std::size_t name_size, double offset,
                                      const char* bytes, std::size_t size), {
  if (!Module.journal) return;
  Module.journal.write(target, UTF8ArrayToString(HEAPU8.subarray(name, name + name_size), 0),
                       offset, HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, scoredist_journal_cut, (const char* name, std::size_t name_size, double length), {
  if (!Module.journal) return;
  Module.journal.cut(UTF8ArrayToString(HEAPU8.subarray(name, name + name_size), 0), length);
});
EM_JS(void, scoredist_journal_full, (), {
  if (Module.journal) Module.journal.full();
});
// clang-format on

namespace scoredist::platform {
namespace {

enum class journal_target : int { screen = 1, errors = 2, file = 3 };

// The bytes of one file in pieces of a fixed size, so that a file that grows to the
// folder's limit never needs a second copy of itself while it moves.
struct file_bytes {
  static constexpr std::size_t piece_size = std::size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> pieces;
  std::uint64_t size = 0;

  void resize(std::uint64_t length) {
    const std::size_t needed = static_cast<std::size_t>((length + piece_size - 1) / piece_size);
    while (pieces.size() < needed) pieces.push_back(std::make_unique<char[]>(piece_size));  // zero-filled
    if (length < size) {
      pieces.resize(needed);
      // What lies beyond the end is zero again, as a file that grows back would read it.
      if (length % piece_size != 0) {
        const std::size_t from = static_cast<std::size_t>(length % piece_size);
        std::memset(pieces.back().get() + from, 0, piece_size - from);
      }
    }
    size = length;
  }

  void write(std::uint64_t at, const char* bytes, std::size_t count) {
    if (at + count > size) resize(at + count);
    while (count > 0) {
      char* piece = pieces[static_cast<std::size_t>(at / piece_size)].get();
      const std::size_t within = static_cast<std::size_t>(at % piece_size);
      const std::size_t n = std::min(count, piece_size - within);
      std::memcpy(piece + within, bytes, n);
      at += n;
      bytes += n;
      count -= n;
    }
  }

  std::size_t read(std::uint64_t at, char* into, std::size_t count) const {
    if (at >= size) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - at));
    std::size_t done = 0;
    while (done < count) {
      const char* piece = pieces[static_cast<std::size_t>(at / piece_size)].get();
      const std::size_t within = static_cast<std::size_t>(at % piece_size);
      const std::size_t n = std::min(count - done, piece_size - within);
      std::memcpy(into + done, piece + within, n);
      at += n;
      done += n;
    }
    return count;
  }
};

struct entry {
  bool is_folder = false;
  std::map<std::string, std::unique_ptr<entry>> children;  // a folder's
  file_bytes bytes;                                        // a file's
};

struct open_file {
  entry* file = nullptr;
  std::string name;  // from the folder's top, for the journal
  std::uint64_t position = 0;
};

// A file name's part may hold this many bytes, as on the common Linux file systems.
constexpr std::size_t longest_part = 255;

struct machine {
  entry top{true, {}, {}};
  std::uint64_t limit = web_folder_limit;
  std::uint64_t used = 0;  // bytes in all files
  bool was_full = false;
  std::string keyboard;
  std::size_t keyboard_read = 0;
  std::map<file_handle, open_file> open;
  file_handle next_handle = 3;
};

machine& the_machine() {
  static machine m;
  return m;
}

// A name split into its parts: "." and empty parts (from "//" or a leading or trailing
// "/") are dropped, ".." takes the part before it away; at the top the folder's top is
// its own parent, as "/" is. A name that ends in "/" or in a "." or ".." part denotes a
// folder.
struct resolved_name {
  std::vector<std::string> parts;
  bool names_folder = false;
  bool too_long = false;
};

resolved_name resolve(std::string_view name) {
  resolved_name r;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    const bool last = end == name.size();
    if (part.size() > longest_part) r.too_long = true;
    if (part == "..") {
      if (!r.parts.empty()) r.parts.pop_back();
      if (last) r.names_folder = true;
    } else if (part.empty() || part == ".") {
      if (last && !name.empty()) r.names_folder = true;
    } else {
      r.parts.emplace_back(part);
    }
    start = end + 1;
  }
  return r;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string name;
  for (const std::string& part : parts) {
    if (!name.empty()) name.push_back('/');
    name.append(part);
  }
  return name;
}

open_status status_of(os_error error) {
  switch (error) {
    case ENOENT:
      return open_status::missing;
    case EACCES:
      return open_status::access_denied;
    case EISDIR:
      return open_status::is_directory;
    default:
      return open_status::other;
  }
}

open_result failed(os_error error) { return {no_file, status_of(error), error}; }

file_handle hand_out(entry* file, std::string name) {
  machine& m = the_machine();
  const file_handle handle = m.next_handle++;
  m.open[handle] = open_file{file, std::move(name), 0};
  return handle;
}

// The entry a name denotes, made (with its folders when `make_folders`) when it is
// missing and `make` says what to make; the error otherwise.
struct lookup {
  entry* found = nullptr;
  os_error error = 0;
};

lookup find_or_make(const resolved_name& r, bool make_file, bool make_folders) {
  if (r.too_long) return {nullptr, ENAMETOOLONG};
  if (r.parts.empty()) return {&the_machine().top, 0};
  entry* folder = &the_machine().top;
  for (std::size_t i = 0; i + 1 < r.parts.size(); ++i) {
    auto found = folder->children.find(r.parts[i]);
    if (found == folder->children.end()) {
      if (!make_folders) return {nullptr, ENOENT};
      auto made = std::make_unique<entry>();
      made->is_folder = true;
      found = folder->children.emplace(r.parts[i], std::move(made)).first;
    }
    if (!found->second->is_folder) return {nullptr, ENOTDIR};
    folder = found->second.get();
  }
  const auto found = folder->children.find(r.parts.back());
  if (found != folder->children.end()) {
    if (r.names_folder && !found->second->is_folder) return {nullptr, ENOTDIR};
    return {found->second.get(), 0};
  }
  if (!make_file) return {nullptr, ENOENT};
  // A name that ends as a folder's cannot be made as a file.
  if (r.names_folder) return {nullptr, EISDIR};
  auto made = std::make_unique<entry>();
  entry* file = made.get();
  folder->children.emplace(r.parts.back(), std::move(made));
  return {file, 0};
}

void list_files(const entry& folder, const std::string& prefix, std::vector<web_file>& into) {
  for (const auto& [part, child] : folder.children) {
    const std::string name = prefix.empty() ? part : prefix + "/" + part;
    if (child->is_folder) {
      list_files(*child, name, into);
    } else {
      web_file file{name, std::string(static_cast<std::size_t>(child->bytes.size), '\0')};
      child->bytes.read(0, file.bytes.data(), file.bytes.size());
      into.push_back(std::move(file));
    }
  }
}

}  // namespace

void web_reset(std::uint64_t limit) {
  machine& m = the_machine();
  m = machine{};
  m.limit = limit;
}

os_error web_add_file(std::string_view name, std::string_view bytes) {
  const resolved_name r = resolve(name);
  if (r.parts.empty() || r.names_folder) return EISDIR;
  const lookup found = find_or_make(r, true, true);
  if (found.error != 0) return found.error;
  if (found.found->is_folder) return EISDIR;
  machine& m = the_machine();
  m.used -= found.found->bytes.size;
  found.found->bytes.resize(0);
  found.found->bytes.write(0, bytes.data(), bytes.size());
  m.used += bytes.size();
  return 0;
}

os_error web_add_folder(std::string_view name) {
  const resolved_name r = resolve(name);
  if (r.too_long) return ENAMETOOLONG;
  entry* folder = &the_machine().top;
  for (const std::string& part : r.parts) {
    auto found = folder->children.find(part);
    if (found == folder->children.end()) {
      auto made = std::make_unique<entry>();
      made->is_folder = true;
      found = folder->children.emplace(part, std::move(made)).first;
    }
    if (!found->second->is_folder) return ENOTDIR;
    folder = found->second.get();
  }
  return 0;
}

void web_set_keyboard(std::string_view bytes) {
  machine& m = the_machine();
  m.keyboard.assign(bytes);
  m.keyboard_read = 0;
}

std::vector<web_file> web_files() {
  std::vector<web_file> files;
  list_files(the_machine().top, "", files);
  return files;
}

bool web_folder_was_full() { return the_machine().was_full; }

file_handle standard_input() { return 0; }
file_handle standard_output() { return 1; }
file_handle standard_error() { return 2; }

void begin_run() {}
void end_run() {}

// The page shows the screen after the program has ended; nothing closes with it.
bool console_window_of_its_own() { return false; }

read_result read_some(file_handle from, void* buffer, std::size_t size) {
  machine& m = the_machine();
  if (from == standard_input()) {
    const std::size_t n = std::min(size, m.keyboard.size() - m.keyboard_read);
    std::memcpy(buffer, m.keyboard.data() + m.keyboard_read, n);
    m.keyboard_read += n;
    return {n, 0};
  }
  const auto found = m.open.find(from);
  if (found == m.open.end()) return {0, EBADF};
  open_file& f = found->second;
  const std::size_t n = f.file->bytes.read(f.position, static_cast<char*>(buffer), size);
  f.position += n;
  return {n, 0};
}

read_result read_keyboard(file_handle from, void* buffer, std::size_t size) { return read_some(from, buffer, size); }

os_error write_all(file_handle to, const char* bytes, std::size_t size) {
  machine& m = the_machine();
  if (to == standard_output() || to == standard_error()) {
    scoredist_journal_write(static_cast<int>(to == standard_output() ? journal_target::screen : journal_target::errors),
                            "", 0, 0, bytes, size);
    return 0;
  }
  const auto found = m.open.find(to);
  if (found == m.open.end()) return EBADF;
  open_file& f = found->second;
  // As on a disk that fills up: what fits is written, then the write fails.
  const std::uint64_t end = f.position + size;
  const std::uint64_t growth = end > f.file->bytes.size ? end - f.file->bytes.size : 0;
  std::size_t fitting = size;
  if (m.used + growth > m.limit) {
    const std::uint64_t room = m.limit > m.used ? m.limit - m.used : 0;
    const std::uint64_t up_to = std::max(f.file->bytes.size, f.position) + room;
    fitting = up_to > f.position ? static_cast<std::size_t>(std::min<std::uint64_t>(size, up_to - f.position)) : 0;
  }
  if (fitting > 0) {
    const std::uint64_t before = f.file->bytes.size;
    f.file->bytes.write(f.position, bytes, fitting);
    m.used += f.file->bytes.size - before;
    scoredist_journal_write(static_cast<int>(journal_target::file), f.name.data(), f.name.size(),
                            static_cast<double>(f.position), bytes, fitting);
    f.position += fitting;
  }
  if (fitting < size) {
    if (!m.was_full) scoredist_journal_full();
    m.was_full = true;
    return ENOSPC;
  }
  return 0;
}

open_result open_for_reading(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return failed(ENOENT);
  const resolved_name r = resolve(name);
  const lookup found = find_or_make(r, false, false);
  if (found.error != 0) return failed(found.error);
  if (found.found->is_folder) return {no_file, open_status::is_directory, EISDIR};
  return {hand_out(found.found, joined(r.parts)), open_status::opened, 0};
}

open_result open_for_writing(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return failed(ENOENT);
  const resolved_name r = resolve(name);
  if (r.too_long) return failed(ENAMETOOLONG);
  if (r.parts.empty()) return {no_file, open_status::is_directory, EISDIR};
  const lookup found = find_or_make(r, true, false);
  if (found.error != 0) return failed(found.error);
  if (found.found->is_folder) return {no_file, open_status::is_directory, EISDIR};
  const std::string full_name = joined(r.parts);
  // The page learns of a new file at once, even before anything is written to it.
  scoredist_journal_write(static_cast<int>(journal_target::file), full_name.data(), full_name.size(), 0, "", 0);
  return {hand_out(found.found, full_name), open_status::opened, 0};
}

bool same_file(file_handle a, file_handle b) {
  const machine& m = the_machine();
  const auto found_a = m.open.find(a);
  const auto found_b = m.open.find(b);
  return found_a != m.open.end() && found_b != m.open.end() && found_a->second.file == found_b->second.file;
}

bool is_regular_file(file_handle handle) {
  // The screen is kept like a file: written out before every question and in large
  // pieces between, so that a run of a million blocks hands the page few pieces.
  if (handle == standard_output()) return true;
  if (handle == standard_input() || handle == standard_error()) return false;
  return the_machine().open.contains(handle);
}

os_error cut_file(file_handle handle, std::uint64_t length) {
  machine& m = the_machine();
  const auto found = m.open.find(handle);
  if (found == m.open.end()) return EBADF;
  file_bytes& bytes = found->second.file->bytes;
  if (length > bytes.size && m.used + (length - bytes.size) > m.limit) return ENOSPC;
  m.used = m.used - bytes.size + length;
  bytes.resize(length);
  scoredist_journal_cut(found->second.name.data(), found->second.name.size(), static_cast<double>(length));
  return 0;
}

os_error close_file(file_handle handle) {
  machine& m = the_machine();
  if (handle == standard_input() || handle == standard_output() || handle == standard_error()) return 0;
  return m.open.erase(handle) == 1 ? 0 : EBADF;
}

std::string error_text(os_error error) { return ::strerror(error); }

bool processor_has_avx2() { return false; }

}  // namespace scoredist::platform
