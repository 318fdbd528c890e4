// The data and table file names, as bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scoredist {

constexpr std::size_t data_file_name_length = 256;

// The first 256 bytes of the typed line, filled up with blanks.
std::string make_data_file_name(std::string_view typed_line);

// The 1-based position of the first ASCII "." in the name, 0 when there is none.
std::int32_t find_dot_position(std::string_view data_file_name);

// The name up to and including its first dot, then "tbl.txt". Only a name with a dot
// gets this far: the run stops before at a name without one.
std::string make_table_file_name(std::string_view data_file_name);

// The name given to the operating system: trailing blanks cut, leading blanks kept.
std::string name_for_open(std::string_view data_file_name);

// A name as a pasted or dropped path comes, between a pair of the same quote character
// ("C:\...\成績.csv" from Windows' Copy as path, '/home/.../成績.csv' from a Linux
// terminal): the name inside the pair, or nothing when the name is not so quoted or
// nothing stands between the quotes.
std::optional<std::string> name_inside_quotes(std::string_view name);

}  // namespace scoredist
