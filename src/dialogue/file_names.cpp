/*
 * Pads or cuts a typed line to a fixed-length name, then derives from such a name the table file's
 * name and the one to open.
 */
#include "dialogue/file_names.h"

namespace scoredist {

std::string make_data_file_name(std::string_view typed_line) {
  std::string name(data_file_name_length, ' ');
  typed_line.substr(0, data_file_name_length).copy(name.data(), data_file_name_length);
  return name;
}

std::int32_t find_dot_position(std::string_view data_file_name) {
  const std::size_t dot = data_file_name.find('.');
  // Counting from 1 makes the position also the length of the name through its dot: 7 for
  // "scores.csv".
  return dot == std::string_view::npos ? 0 : static_cast<std::int32_t>(dot + 1);
}

std::string make_table_file_name(std::string_view data_file_name) {
  // The first dot decides, so "a.b.csv" becomes "a.tbl.txt".
  std::string name(data_file_name.substr(0, static_cast<std::size_t>(find_dot_position(data_file_name))));
  name.append("tbl.txt");
  return name;
}

std::string name_for_open(std::string_view data_file_name) {
  const std::size_t last = data_file_name.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{} : data_file_name.substr(0, last + 1));
}

std::optional<std::string> name_inside_quotes(std::string_view name) {
  // Two quotes around one byte are the least; this also keeps a lone quote from pairing with
  // itself.
  if (name.size() < 3) return std::nullopt;
  const char quote = name.front();
  if ((quote != '"' && quote != '\'') || name.back() != quote) return std::nullopt;
  return std::string(name.substr(1, name.size() - 2));
}

}  // namespace scoredist
