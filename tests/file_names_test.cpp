/*
 * Checks the steps from a typed file name to the names used on disk. make_data_file_name turns the
 * text into a field of exactly 256 bytes, and that field is what the dot search, the table name
 * and the name for opening are tested on. The quote check stands apart and takes its text
 * directly, without the fill. Each table-driven test runs its rows through one loop.
 */
#include "dialogue/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace scoredist {
namespace {

TEST(DataFileName, FirstBytesOfTheLineFilledWithBlanks) {
  struct row {
    std::string typed;
    std::string expected;
  };
  const row rows[] = {
      {"", std::string(256, ' ')},
      {"scores.csv", "scores.csv" + std::string(246, ' ')},
      {" a b ", " a b " + std::string(251, ' ')},
      {std::string(256, 'x'), std::string(256, 'x')},
      {std::string(255, 'x') + ".csv", std::string(255, 'x') + "."},
  };
  for (const row& r : rows) {
    // A failed EXPECT_EQ does not stop the loop, so the trace tells which typed text a failure
    // belongs to.
    SCOPED_TRACE(r.typed);
    EXPECT_EQ(make_data_file_name(r.typed), r.expected);
  }
}

TEST(DotPosition, FirstAsciiDotOfTheFirst256Bytes) {
  struct row {
    std::string typed;
    std::int32_t expected;
  };
  const row rows[] = {
      {"scores.csv", 7},
      {"results.xlsx.csv", 8},
      {"./scores.csv", 1},
      {"old.data/scores.csv", 4},
      {".csv", 1},
      {"  a.b", 4},              // leading blanks count
      {"得点.csv", 7},           // positions count bytes: each of 得点 is three
      {"scores．csv", 0},        // the full-width dot is no dot
      {"scores．csv.x", 13},     // 6 + 3 bytes of "．" + 3, then the dot
      {"", 0},
      {"    ", 0},
      {"scores", 0},
      {std::string(255, 'a') + ".csv", 256},
      {std::string(256, 'a') + ".csv", 0},  // beyond byte 256: not seen
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Positions count from 1, which leaves 0 free to mean that no dot was found. The search knows
    // nothing of directories: in "old.data/scores.csv" the dot at 4 wins.
    EXPECT_EQ(find_dot_position(make_data_file_name(r.typed)), r.expected);
  }
}

TEST(TableFileName, UpToTheFirstDotThenTblTxt) {
  struct row {
    std::string typed;
    std::string expected;
  };
  const row rows[] = {
      {"scores.csv", "scores.tbl.txt"},
      {"results.xlsx.csv", "results.tbl.txt"},
      {"./scores.csv", ".tbl.txt"},
      {"old.data/scores.csv", "old.tbl.txt"},
      {" scores.csv", " scores.tbl.txt"},
      {"my scores.csv   ", "my scores.tbl.txt"},
      {"得点.csv", "得点.tbl.txt"},
      {"scores.", "scores.tbl.txt"},
      {"scores.tbl.txt", "scores.tbl.txt"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    // The blanks typed after "my scores.csv" and the fill both lie behind the dot, so they vanish
    // with the extension, while blanks before the dot stay.
    const std::string name = make_data_file_name(r.typed);
    EXPECT_EQ(make_table_file_name(name), r.expected);
  }
}

TEST(TableFileName, ADotNearByte256GivesANameBeyond256Bytes) {
  // The suffix has 8 bytes and replaces the dot and all after it, so the result has dot - 1 + 8
  // bytes: 257 for a dot at 250, the first length over 256, and 263 for a dot at 256, the last
  // byte searched.
  for (std::size_t dot = 250; dot <= 256; ++dot) {
    SCOPED_TRACE(dot);
    const std::string before(dot - 1, 'n');
    // The 20 extra bytes take even the shortest text to 273 bytes, so each round also goes through
    // the cut at 256.
    const std::string name = make_data_file_name(before + ".csv" + std::string(20, 'z'));
    // ASSERT ends the test here, since the checks below mean nothing if the dot is elsewhere.
    ASSERT_EQ(find_dot_position(name), static_cast<std::int32_t>(dot));
    const std::string table = make_table_file_name(name);
    EXPECT_EQ(table, before + ".tbl.txt");
    EXPECT_EQ(table.size(), dot + 7);
  }
}

TEST(NameForOpen, TrailingBlanksCutLeadingKept) {
  struct row {
    std::string typed;
    std::string expected;
  };
  const row rows[] = {
      {"scores.csv", "scores.csv"},
      {"scores.csv   ", "scores.csv"},
      {"  scores.csv  ", "  scores.csv"},
      {"my scores.csv", "my scores.csv"},
      {"scores.csv\t", "scores.csv\t"},  // only blanks are cut
      {"", ""},
      {"     ", ""},
      {std::string(256, 'x') + "yz", std::string(256, 'x')},
      {std::string(250, 'x') + "      yz", std::string(250, 'x')},  // blanks up to byte 256, the rest dropped
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    EXPECT_EQ(name_for_open(make_data_file_name(r.typed)), r.expected);
  }
}

TEST(NameInsideQuotes, APairOfTheSameQuoteAroundSomething) {
  struct row {
    std::string name;
    // nullopt means no quoted name was found; an empty string is not expected in any row.
    std::optional<std::string> inner;
  };
  const row rows[] = {
      {"\"C:\\Users\\先生\\成績.csv\"", "C:\\Users\\先生\\成績.csv"},  // Windows' Copy as path
      {"'/home/sensei/成績.csv'", "/home/sensei/成績.csv"},              // dropped into a Linux terminal
      {"\"x\"", "x"},
      {"\"a\"b\"", "a\"b"},           // only the outer pair goes
      {"'it''s.csv'", "it''s.csv"},
      {"\"\"", std::nullopt},           // nothing between them
      {"''", std::nullopt},
      {"\"", std::nullopt},
      {"\"scores.csv'", std::nullopt},   // not the same quote
      {"'scores.csv\"", std::nullopt},
      {" \"scores.csv\"", std::nullopt},  // a leading blank is part of the name
      {"scores.csv", std::nullopt},
      {"`scores.csv`", std::nullopt},
      {"「scores.csv」", std::nullopt},   // full-width brackets are no quotes
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(name_inside_quotes(r.name), r.inner);
  }
}

}  // namespace
}  // namespace scoredist
