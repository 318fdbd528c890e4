// The lines the reader rejects, listed one by one, and one cell judged as an entry: both
// by the reader's own rules, so that the list is as long as the run's error count.
#include "reading/entry_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "reading/score_reading.h"
#include "textio/byte_source.h"

namespace scoredist {
namespace {

struct listed {
  std::int64_t line_number;
  std::string text;
};

std::vector<listed> listed_lines(std::string_view data) {
  std::vector<listed> out;
  for (const rejected_entry& e : list_rejected_entries(data)) {
    out.push_back({e.line_number, std::string(data.substr(e.line_start, e.line_length))});
  }
  return out;
}

void expect_listed(std::string_view data, const std::vector<listed>& want) {
  const std::vector<listed> got = listed_lines(data);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "entry " << i + 1);
    EXPECT_EQ(got[i].line_number, want[i].line_number);
    EXPECT_EQ(got[i].text, want[i].text);
  }
}

// The error count of the run's own reading loop over the same bytes.
std::int32_t error_count_of(std::string_view data) {
  byte_source src = make_memory_source(data);
  std::vector<float> slots(static_cast<std::size_t>(score_capacity) + 1, 0.0f);
  return read_score_entries(src, slots, best_line_scan_form()).error_count;
}

TEST(RejectedEntries, EveryKindOfRejectedLineWithItsNumberAndText) {
  const std::string data =
      "\xEF\xBB\xBF"
      "85\n"          // 1: the byte-order mark spoils the first line
      "得点\n"        // 2: a header
      "72\n"
      "欠席\n"        // 4
      "NA\n"          // 5
      "8O\n"          // 6: a letter O for a zero
      "85点\n"        // 7: text right after the digits
      "８５\n"        // 8: full-width digits
      "+\n"           // 9: a lone sign
      "-\n"           // 10
      ".x\n"          // 11
      "1.2.3\n"       // 12: a second point
      "1e\n"          // 13: an exponent without digits
      "\n"            // 14: blank, skipped
      "*5\n"          // 15: an asterisk without a repeat count
      "+3*70\n"       // 16: a sign is no part of a repeat count
      "infinit\n"     // 17
      "nan(x\n"       // 18
      "\"85\",佐藤\n"  // 19: a quoted score
      "0*70\n"        // 20: a repeat count of 0 is rejected; the 70 after it is a score
      "  NA  \r\n"    // 21: CR LF, the CR not part of the text
      ",90\n"         // 22: an empty entry, a score of 0
      "abc";          // 23: the last line without a line end
  expect_listed(data, {{1, "\xEF\xBB\xBF" "85"},
                       {2, "得点"},
                       {4, "欠席"},
                       {5, "NA"},
                       {6, "8O"},
                       {7, "85点"},
                       {8, "８５"},
                       {9, "+"},
                       {10, "-"},
                       {11, ".x"},
                       {12, "1.2.3"},
                       {13, "1e"},
                       {15, "*5"},
                       {16, "+3*70"},
                       {17, "infinit"},
                       {18, "nan(x"},
                       {19, "\"85\",佐藤"},
                       {20, "0*70"},
                       {21, "  NA  "},
                       {23, "abc"}});
  EXPECT_EQ(error_count_of(data), 20);
}

TEST(RejectedEntries, ALoneCrEndsNoLine) {
  // Lines ended by CR alone are one line for the reader: its first entry counts, and
  // the line is listed whole.
  expect_listed("NA\r70\r80\r", {{1, "NA\r70\r80\r"}});
  expect_listed("70\rNA\r", {});
}

TEST(RejectedEntries, TheListStopsWhereTheReadingStops) {
  // At the 10000th score the reading stops: what follows is never read.
  std::string data;
  for (int i = 0; i < 10000; ++i) data += "70\n";
  data += "NA\n";
  EXPECT_TRUE(list_rejected_entries(data).empty());
  data = "NA\n" + data;
  EXPECT_EQ(list_rejected_entries(data).size(), 1u);
}

// A data file of lines drawn from what teachers' files and the program's own checks hold:
// numbers of every form, junk, Japanese text, blank lines, empty entries, repeat forms,
// every kind of line end.
std::string generated_file(std::mt19937& rng) {
  static const char* const pieces[] = {
      "85", "72.5", "-3", "1e5", "1.5+3", "85-3", ".5", "5.", "3*70", "3*", "0*70", "200000001*5", "inf", "-Infinity",
      "NaN", "nan(x)", "欠席", "NA", "8O", "abc", "８５", "85点", "x", "-", "+", ".", "e5", "1e", "--5", "点数",
      "\xEF\xBB\xBF" "85", "1,2", "3**4", "*5", "2*", "0x10", "1_000", ",", ";", "/", ",85", "/85", "", "   ", "\t",
      "85 点", "85,佐藤", "\"85\"", "infinit", "nan(x", "1.2.3", "+3*70"};
  static const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\r", ""};
  std::string data;
  const std::size_t lines = rng() % 60;
  for (std::size_t i = 0; i < lines; ++i) {
    data += pieces[rng() % std::size(pieces)];
    if (rng() % 4 == 0) data += pieces[rng() % std::size(pieces)];
    data += ends[rng() % std::size(ends)];
  }
  return data;
}

TEST(RejectedEntries, AsManyAsTheErrorCountOfTheRun) {
  std::mt19937 rng(2026u);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::string data = generated_file(rng);
    ASSERT_EQ(static_cast<std::int64_t>(list_rejected_entries(data).size()), error_count_of(data)) << data;
  }
  // And over the fuzz targets' data files, where this build can reach them.
  const std::filesystem::path corpus = std::filesystem::path(SCOREDIST_SOURCE_DIR) / "tests" / "fuzz" / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no " << corpus;
  std::size_t files = 0;
  for (const char* target : {"read_entry_fuzz", "junk_lines_fuzz", "whole_run_fuzz"}) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus / target)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The whole run's inputs are the data file, then a NUL, then the keyboard; the
      // junk lines' start with a byte that chooses how they are read.
      if (std::string_view(target) == "whole_run_fuzz") bytes = bytes.substr(0, bytes.rfind('\0'));
      if (std::string_view(target) == "junk_lines_fuzz" && !bytes.empty()) bytes.erase(0, 1);
      SCOPED_TRACE(entry.path().string());
      EXPECT_EQ(static_cast<std::int64_t>(list_rejected_entries(bytes).size()), error_count_of(bytes));
      ++files;
    }
  }
  EXPECT_GT(files, 20u);
}

TEST(JudgeEntry, OneCellAsTheReaderTakesIt) {
  struct row {
    const char* cell;
    entry_outcome outcome;
    float value;
  };
  const row rows[] = {
      {"85", entry_outcome::value, 85.0f},     {" 72.5 ", entry_outcome::value, 72.5f},
      {"1e3", entry_outcome::value, 1000.0f},  {"3*70", entry_outcome::value, 70.0f},
      {"欠席", entry_outcome::rejected, 0.0f}, {"85点", entry_outcome::rejected, 0.0f},
      {"NA", entry_outcome::rejected, 0.0f},   {"\"85\"", entry_outcome::rejected, 0.0f},
      {",", entry_outcome::empty, 0.0f},       {"", entry_outcome::end_of_data, 0.0f},
      {"   ", entry_outcome::end_of_data, 0.0f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.cell);
    const entry_judgement j = judge_entry(r.cell);
    EXPECT_EQ(j.outcome, r.outcome);
    if (r.outcome == entry_outcome::value) {
      EXPECT_EQ(j.value, r.value);
    }
  }
  EXPECT_TRUE(std::isinf(judge_entry("inf").value));
}

}  // namespace
}  // namespace scoredist
