// Splitting rendered output into lines, and comparing texts so that a failure shows
// the differing lines as readable UTF-8 with their numbers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

namespace test_text {

// Every line of `bytes`, the last one too when it has no line end (marked so).
inline std::vector<std::string> all_lines(const std::string& bytes) {
  std::vector<std::string> lines = split_lines(bytes);
  const std::size_t last_lf = bytes.rfind('\n');
  const std::size_t tail_start = last_lf == std::string::npos ? 0 : last_lf + 1;
  if (tail_start < bytes.size()) lines.push_back(bytes.substr(tail_start) + "  (no line end)");
  return lines;
}

// A line as it is, with TABs, CRs and the end made visible; Japanese text stays text.
inline std::string shown(const std::string& line) {
  std::string out = "\"";
  for (const char c : line) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace test_text

// For EXPECT_PRED_FORMAT2: equal texts, or the first differing lines of both, numbered.
inline ::testing::AssertionResult same_text(const char* actual_expr, const char* expected_expr,
                                            const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const std::vector<std::string> got = test_text::all_lines(actual);
  const std::vector<std::string> want = test_text::all_lines(expected);
  std::size_t first = 0;
  while (first < got.size() && first < want.size() && got[first] == want[first]) ++first;
  auto result = ::testing::AssertionFailure();
  result << actual_expr << " differs from " << expected_expr << " from line " << first + 1 << " on ("
         << got.size() << " lines against " << want.size() << "):\n";
  const std::size_t from = first == 0 ? 0 : first - 1;
  const std::size_t to = std::max(got.size(), want.size());
  for (std::size_t i = from; i < to && i < first + 4; ++i) {
    const std::string a = i < got.size() ? test_text::shown(got[i]) : "(none)";
    const std::string b = i < want.size() ? test_text::shown(want[i]) : "(none)";
    if (a == b) {
      result << "  " << i + 1 << "    same: " << a << "\n";
    } else {
      result << "  " << i + 1 << "  actual: " << a << "\n  " << i + 1 << "  wanted: " << b << "\n";
    }
  }
  return result;
}

}  // namespace scoredist

// Compares two texts byte for byte; a failure prints the differing lines as text.
#define EXPECT_SAME_TEXT(actual, expected) EXPECT_PRED_FORMAT2(::scoredist::same_text, actual, expected)
#define ASSERT_SAME_TEXT(actual, expected) ASSERT_PRED_FORMAT2(::scoredist::same_text, actual, expected)
