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

#include "platform/errno_status.h"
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

// Where a name leads, walked part by part as a file system walks it: each part before
// the last must be a folder that is there ("" and "." stay where they are, ".." goes
// back up); above the top, and from the root ("/..."), is outside the run's world, where
// nothing is.
struct walked {
  entry* folder = nullptr;  // the folder that holds the last part
  std::string last;         // the last part; empty when the name ends as a folder's ("a/", "..")
  std::string path;         // the folder's name from the top, "" for the top itself
  entry* target = nullptr;  // what the name denotes, when it is there
  os_error error = 0;
};

std::string path_of(const std::string& folder, const std::string& part) {
  return folder.empty() ? part : folder + "/" + part;
}

walked walk(std::string_view name, bool make_folders) {
  walked w;
  struct place {
    entry* folder;
    std::string path;
  };
  std::vector<place> down{{&the_machine().top, ""}};
  // Above the top, and at the root that a name starting with "/" means: nothing is there.
  bool outside = name.starts_with('/');
  std::size_t start = outside ? 1 : 0;
  for (;;) {
    std::size_t end = name.find('/', start);
    const bool is_last = end == std::string_view::npos;
    if (is_last) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.size() > longest_part) return {nullptr, {}, {}, nullptr, ENAMETOOLONG};
    const bool stays = part.empty() || part == "." || part == "..";
    if (outside && !stays) return {nullptr, {}, {}, nullptr, make_folders ? EACCES : ENOENT};
    if (outside) {
      // The folders out there are there, and hold nothing the run knows of.
    } else if (part == "..") {
      if (down.size() == 1) {
        outside = true;
      } else {
        down.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      entry* folder = down.back().folder;
      const auto found = folder->children.find(std::string(part));
      if (is_last) {
        w.folder = folder;
        w.last = part;
        w.path = down.back().path;
        w.target = found == folder->children.end() ? nullptr : found->second.get();
        return w;
      }
      entry* next = found == folder->children.end() ? nullptr : found->second.get();
      if (next == nullptr) {
        if (!make_folders) return {nullptr, {}, {}, nullptr, ENOENT};
        auto made = std::make_unique<entry>();
        made->is_folder = true;
        next = folder->children.emplace(std::string(part), std::move(made)).first->second.get();
      }
      if (!next->is_folder) return {nullptr, {}, {}, nullptr, ENOTDIR};
      down.push_back({next, path_of(down.back().path, std::string(part))});
    }
    if (is_last) break;
    start = end + 1;
  }
  // The name ends as a folder's: "a/", ".", "..".
  if (outside) {
    static entry out_there{true, {}, {}};
    w.folder = w.target = &out_there;
    return w;
  }
  w.folder = down.back().folder;
  w.path = down.back().path;
  w.target = down.back().folder;
  return w;
}

// A file made under the name's last part.
entry* make_file(const walked& w) {
  auto made = std::make_unique<entry>();
  entry* file = made.get();
  w.folder->children.emplace(w.last, std::move(made));
  return file;
}

open_result failed(os_error error) { return {no_file, open_status_of(error), error}; }

file_handle hand_out(entry* file, std::string name) {
  machine& m = the_machine();
  const file_handle handle = m.next_handle++;
  m.open[handle] = open_file{file, std::move(name), 0};
  return handle;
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
  const walked w = walk(name, true);
  if (w.error != 0) return w.error;
  if (w.last.empty() || (w.target != nullptr && w.target->is_folder)) return EISDIR;
  entry* file = w.target != nullptr ? w.target : make_file(w);
  machine& m = the_machine();
  m.used -= file->bytes.size;
  file->bytes.resize(0);
  file->bytes.write(0, bytes.data(), bytes.size());
  m.used += bytes.size();
  return 0;
}

os_error web_add_folder(std::string_view name) {
  const walked w = walk(name, true);
  if (w.error != 0) return w.error;
  if (w.target != nullptr) return w.target->is_folder ? 0 : ENOTDIR;
  auto made = std::make_unique<entry>();
  made->is_folder = true;
  w.folder->children.emplace(w.last, std::move(made));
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
  const walked w = walk(name, false);
  if (w.error != 0) return failed(w.error);
  if (w.target == nullptr) return failed(ENOENT);
  if (w.target->is_folder) return {no_file, open_status::is_directory, EISDIR};
  return {hand_out(w.target, path_of(w.path, w.last)), open_status::opened, 0};
}

open_result open_for_writing(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return failed(ENOENT);
  const walked w = walk(name, false);
  if (w.error != 0) return failed(w.error);
  if (w.last.empty() || (w.target != nullptr && w.target->is_folder)) {
    return {no_file, open_status::is_directory, EISDIR};
  }
  entry* file = w.target != nullptr ? w.target : make_file(w);
  const std::string full_name = path_of(w.path, w.last);
  // The page learns of a new file at once, even before anything is written to it.
  scoredist_journal_write(static_cast<int>(journal_target::file), full_name.data(), full_name.size(), 0, "", 0);
  return {hand_out(file, full_name), open_status::opened, 0};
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

}  // namespace scoredist::platform
