#include "dialogue/files.h"

#include <string>

#include "dialogue/file_names.h"

namespace scoredist {
namespace {

using platform::open_status;

// The reason a file could not be opened, for the failures that both files share.
run_stop open_failed(std::string_view place, std::string_view target, const std::string& name,
                     const platform::open_result& failed) {
  const std::string quoted = "'" + name + "'";
  switch (failed.status) {
    case open_status::access_denied:
      return fatal_stop(place, target, "Permission denied trying to open file " + quoted);
    case open_status::is_directory:
      return fatal_stop(place, target, quoted + " is a directory");
    case open_status::opened:
    case open_status::missing:
    case open_status::read_only_file_system:
    case open_status::other:
      break;
  }
  return fatal_stop_os(place, target, failed.error);
}

}  // namespace

std::optional<run_stop> open_data_file(run_state& st) {
  constexpr std::string_view place = "データファイルを開くところ";
  const std::string typed = name_for_open(st.data_file_name);
  platform::open_result opened = platform::open_for_reading(typed);
  st.data_file_open_name = typed;
  // A pasted or dropped name in quotes that names no file as it stands is the name
  // inside them; when that names no file either, the report is for the name as typed.
  if (opened.status == open_status::missing) {
    if (const std::optional<std::string> inner = name_inside_quotes(typed)) {
      const platform::open_result inside = platform::open_for_reading(*inner);
      if (inside.status != open_status::missing) {
        opened = inside;
        st.data_file_open_name = *inner;
      }
    }
  }
  const std::string& name = st.data_file_open_name;
  // "does not exist" is the data file's own text; a table file whose path leads nowhere
  // gets the system's text like any other failure.
  if (opened.status == open_status::missing) {
    return fatal_stop(place, data_file_label(name), "File '" + name + "' does not exist");
  }
  if (opened.status != open_status::opened) return open_failed(place, data_file_label(name), name, opened);
  st.data_file = opened.handle;
  return std::nullopt;
}

void close_data_file(run_state& st) {
  if (st.data_file == platform::no_file) return;
  // Nothing was written to it, so closing it cannot lose anything.
  (void)platform::close_file(st.data_file);
  st.data_file = platform::no_file;
}

std::optional<run_stop> open_table_file(run_state& st) {
  const std::string& name = st.table_file_name;
  constexpr std::string_view place = "得点分布ファイルを開くところ";
  bool read_only = false;
  platform::open_result opened = platform::open_for_writing(name);
  if (opened.status == open_status::access_denied || opened.status == open_status::read_only_file_system) {
    // An existing file that may only be read is opened for reading; the run stops where
    // its first line is due, with its contents untouched.
    const platform::open_result for_reading = platform::open_for_reading(name);
    if (for_reading.status == open_status::opened) {
      opened = for_reading;
      read_only = true;
    }
  }
  if (opened.status != open_status::opened) return open_failed(place, table_file_label(name), name, opened);
  if (platform::same_file(opened.handle, st.data_file)) {
    (void)platform::close_file(opened.handle);
    return fatal_stop(place, table_file_label(name), "File already opened in another unit");
  }
  take_table_file(st.out, opened.handle, read_only);
  return std::nullopt;
}

std::optional<run_stop> cut_table_file(run_state& st) {
  if (const platform::os_error error = destination_flush(st.out.table); error != 0) {
    return fatal_stop_os("得点分布ファイルに書くところ", table_file_label(st.table_file_name), error);
  }
  if (!platform::is_regular_file(st.out.table.file)) return std::nullopt;  // only a regular file can be cut
  const platform::os_error error = platform::cut_file(st.out.table.file, st.out.table.written);
  if (error != 0) {
    return fatal_stop_os("得点分布ファイルを1行目のあとで切り詰めるところ", table_file_label(st.table_file_name), error);
  }
  return std::nullopt;
}

std::optional<run_stop> close_table_file(run_state& st) {
  if (!st.out.table_open) return std::nullopt;
  if (const platform::os_error error = destination_flush(st.out.table); error != 0) {
    return fatal_stop_os("得点分布ファイルに書くところ", table_file_label(st.table_file_name), error);
  }
  st.out.table_open = false;
  const platform::os_error error = platform::close_file(st.out.table.file);
  st.out.table.file = platform::no_file;
  if (error != 0) return fatal_stop_os("得点分布ファイルを閉じるところ", table_file_label(st.table_file_name), error);
  return std::nullopt;
}

}  // namespace scoredist
