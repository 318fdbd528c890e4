// Passes over the blank lines of the data file and the lines whose entry is rejected
// whatever else they hold, many lines at a time, and finds the first line that may
// give anything else: a number, an empty entry, an entry that only the full reading
// can judge. A line is rejected whole when its first non-blank byte can begin no
// entry (a letter other than i and n, a byte of Japanese text, "*"), or when the
// first bytes already break every form (“85点”, “NA”, “+x”, “.x”).
#pragma once

#include <cstdint>

namespace scoredist {

// The ways of scanning; they differ only in speed.
enum class line_scan_form : std::uint8_t {
  plain,  // line by line; any processor
  sse2,   // 64-byte blocks, 16 bytes at a time; any x86-64 processor
  avx2,   // 64-byte blocks, 32 bytes at a time; x86-64 processors with AVX2
  avx512, // 64-byte blocks at once, every line's first three bytes judged together;
          // x86-64 processors with AVX-512 BW, VL and VBMI
  best,   // the fastest of these this processor runs, found when a scan first goes on
          // past its first line: most data files hold no junk, and finding it asks the
          // processor, which costs microseconds a question on a virtual machine
};

// Whether this processor can run `form`.
bool can_run(line_scan_form form);

// The fastest form this processor can run.
line_scan_form best_line_scan_form();

// The form the data file is read with: `best`, unless a test or a benchmark chose
// another that the processor can run.
line_scan_form active_line_scan_form();
void choose_line_scan_form(line_scan_form form);

struct line_scan_result {
  const unsigned char* stop;  // the first non-blank byte of the line found, or the limit
  std::uint64_t rejected;     // the lines before it that are each one rejected entry
  bool after_line_end;        // the line just before `stop` is a blank line passed over
};

// Scans the lines from `begin`, which starts a line, up to `limit`. Every line in
// between ends with an LF, except that the data may end at `limit` itself.
// `after_line_end`: the line before `begin` was a blank line passed over.
line_scan_result scan_lines(line_scan_form form, const unsigned char* begin, const unsigned char* limit,
                            bool after_line_end);

}  // namespace scoredist
