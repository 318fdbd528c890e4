// The reading loop over whole data files, with the passes over runs of blank and
// rejected lines, in every line scan form this processor runs.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reading/score_reading.h"
#include "textio/byte_source.h"
#include "textio/line_scan.h"

namespace scoredist {
namespace {

struct file_case {
  std::string name;
  std::string data;
  std::vector<float> scores;  // what the slots from 1 on hold afterwards
  std::int32_t rejected = 0;
  std::size_t slot_count = 10001;
  bool full = false;
};

std::string repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

std::vector<file_case> file_cases() {
  return {
      {"junk_then_score", "85点\n70\n", {70.0f}, 1},
      // Fourteen digits about the point: the digits' integer must not wrap around 32 bits
      // (4294967301 would read as 5).
      {"many_digits_on_both_sides_of_the_point",
       "4294967.301\n1234567.1234567\n0000001.0000001\n9999999.0000000\n" + std::string(24, ' ') + "\n",
       {4294967.301f, 1234567.1234567f, 1.0000001f, 9999999.0f}},
      {"plain_lines_and_longer_numbers",
       "85\n90.5\r\n007\n100.\n12345678\n0.1234567\n00000000085\n1.5e2\n85点\n64\n7 \n3,4\n",
       {85.0f, 90.5f, 7.0f, 100.0f, 12345678.0f, 0.1234567f, 85.0f, 150.0f, 64.0f, 7.0f, 3.0f},
       1},
      {"words_and_a_blank_line", "欠席\nNA\n\n72\n", {72.0f}, 2},
      {"blanks_before_a_score_and_cr_lf", "  \t85\r\n", {85.0f}},
      {"signs_and_points", "-x\n+5\n.5\n.x\n", {5.0f, 0.5f}, 2},
      {"a_word_that_only_begins_like_inf", "inx\nnab\n3\n", {3.0f}, 2},
      // A comma opening a line is an empty entry that takes the line with it, unless
      // blank lines come just before.
      {"comma_line_after_a_rejected_line", "abc\n,5\n", {0.0f}, 1},
      {"comma_line_after_a_blank_line", "abc\n\n,5\n", {5.0f}, 1},
      {"comma_line_after_blank_lines_in_cr_lf", "abc\r\n\r\n  \r\n,5\r\n", {5.0f}, 1},
      {"a_lone_cr_inside_a_rejected_line", "x\r5\n6\n", {6.0f}, 1},
      {"nul_and_high_bytes", std::string("\0\n\x80\xff\n7\n", 7), {7.0f}, 2},
      {"many_rejected_lines_across_blocks", repeated("欠席\n", 200) + "\n" + repeated("NA\r\n", 50) + "9\n",
       {9.0f}, 250},
      {"blank_lines_across_blocks", repeated("   \t\n", 100) + ",4\n", {4.0f}},
      {"digits_that_run_on_into_letters_across_a_block_end", repeated("x", 60) + "\n" + repeated("1", 10) + "a\n2\n",
       {2.0f}, 2},
      // The capacity stop comes before the entry after the last slot is read.
      {"the_last_slot_taken", "1\nx\n2\n3\n", {1.0f, 2.0f}, 1, 3, true},
      {"junk_after_the_last_slot_is_not_read", "1\n2\nx\n", {1.0f, 2.0f}, 0, 3, true},
  };
}

// Data that ends in the digits of a score, after a rejected line of every length, so
// that the digits end at every place in a 64-byte block, the end of a block included.
std::vector<file_case> scores_at_the_end_of_the_data() {
  std::vector<file_case> cases;
  for (int length = 0; length <= 130; ++length) {
    const std::string first_line = repeated("x", length) + "\n";
    cases.push_back({"rejected_line_of_" + std::to_string(length), first_line + "85", {85.0f}, length == 0 ? 0 : 1});
  }
  return cases;
}

const char* form_name(line_scan_form form) {
  switch (form) {
    case line_scan_form::plain:
      return "plain";
    case line_scan_form::sse2:
      return "sse2";
    case line_scan_form::avx2:
      return "avx2";
    case line_scan_form::avx512:
      return "avx512";
    case line_scan_form::best:
      return "best";
  }
  return "?";
}

void expect_reading(const file_case& c) {
  for (const line_scan_form form :
       {line_scan_form::plain, line_scan_form::sse2, line_scan_form::avx2, line_scan_form::avx512, line_scan_form::best}) {
    if (!can_run(form)) continue;
    SCOPED_TRACE(std::string(form_name(form)) + " form, " + c.name);
    byte_source src = make_memory_source(c.data);
    std::vector<float> slots(c.slot_count, 0.0f);
    const score_tally tally = read_score_entries(src, slots, form);
    EXPECT_EQ(tally.score_count, static_cast<std::int32_t>(c.scores.size()));
    EXPECT_EQ(tally.error_count, c.rejected);
    EXPECT_EQ(tally.full, c.full);
    const std::vector<float> stored(slots.begin() + 1, slots.begin() + 1 + static_cast<std::ptrdiff_t>(c.scores.size()));
    EXPECT_EQ(stored, c.scores);
  }
}

TEST(ScoreReading, EveryFormReadsWholeFilesAsTheEntryRulesDo) {
  for (const file_case& c : file_cases()) expect_reading(c);
}

TEST(ScoreReading, AScoreThatEndsTheDataIsReadWhereverItsBlockEnds) {
  for (const file_case& c : scores_at_the_end_of_the_data()) expect_reading(c);
}

TEST(ScoreReading, LinesOfDecimalsOfEveryLengthReadAsTheStandardConversion) {
  // Up to nine digits on either side of the point, so past both the quick loop's limits
  // and what 32 bits hold; every line a score, each as the standard conversion gives it.
  std::uint32_t seed = 2024;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::string data;
  std::vector<float> expected;
  for (int line = 0; line < 3000; ++line) {
    std::string number;
    const std::uint32_t whole = 1 + next(9);
    for (std::uint32_t i = 0; i < whole; ++i) number += static_cast<char>('0' + next(10));
    const std::uint32_t fraction = next(11);  // 10: no point at all
    if (fraction != 10) {
      number += '.';
      for (std::uint32_t i = 0; i < fraction; ++i) number += static_cast<char>('0' + next(10));
    }
    float value = 0.0f;
    const std::string text = number.back() == '.' ? number + "0" : number;
    std::from_chars(text.data(), text.data() + text.size(), value);
    expected.push_back(value);
    data += number + (next(4) == 0 ? "\r\n" : "\n");
  }
  file_case c{"decimals", data, expected};
  expect_reading(c);
}

TEST(ScoreReading, TheBestFormIsTheFastestThisProcessorRuns) {
  const line_scan_form fastest_first[] = {line_scan_form::avx512, line_scan_form::avx2, line_scan_form::sse2,
                                          line_scan_form::plain};
  const auto* fastest = std::find_if(std::begin(fastest_first), std::end(fastest_first), can_run);
  ASSERT_NE(fastest, std::end(fastest_first));
  EXPECT_EQ(best_line_scan_form(), *fastest);
  EXPECT_TRUE(can_run(line_scan_form::plain));  // any processor
#if defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(can_run(line_scan_form::sse2));  // any x86-64 processor
#endif
}

}  // namespace
}  // namespace scoredist
