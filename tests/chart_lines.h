// The table file's chart lines as a test expects them: the rule above and below the
// rows (the closing one is the last line of every complete table file), the header and
// a row, each without its line end.
#pragma once

#include <cstddef>
#include <string>

namespace scoredist::expected {

// 6 blanks, then 62 "-": from one vertical bar of the rows to the other.
inline const std::string chart_rule = std::string(6, ' ') + std::string(62, '-');

// The header, with its three fields as they are written.
inline std::string chart_header(const std::string& largest, const std::string& scale, const std::string& total) {
  return "      Max number =" + largest + "    Scale =" + scale + "     Total =" + total +
         "                N   D    Acc";
}

// A row: the score field, the bar of `stars` stars filled up to 60, then the count, the
// deviation value and the running total fields.
inline std::string chart_row(const std::string& score, int stars, const std::string& rest) {
  return score + " |" + std::string(static_cast<std::size_t>(stars), '*') +
         std::string(static_cast<std::size_t>(60 - stars), ' ') + "|" + rest;
}

}  // namespace scoredist::expected
