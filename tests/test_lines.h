// Splitting rendered output into lines, for tests that check line by line.
#pragma once

#include <string>
#include <vector>

namespace scoredist {

// The lines of `bytes`, each without its LF; bytes after the last LF are not a line.
inline std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

}  // namespace scoredist
