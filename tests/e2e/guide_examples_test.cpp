// The examples of the teachers' guide (docs/guide-ja.md), each run the way the guide shows
// it. A failure here means the guide and the program disagree. Every expected figure was
// worked out by hand or by tests/e2e/data/figures.py, never taken from a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "chart_lines.h"

namespace scoredist::e2e {
namespace {
namespace fs = std::filesystem;

const fs::path examples = fs::path(SCOREDIST_SOURCE_DIR) / "examples";

bool has(const std::string& bytes, const std::string& piece) { return bytes.find(piece) != std::string::npos; }

std::string right(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The screen's count lines; without rejected lines the highest score follows directly.
std::string count_lines(int count, int errors) {
  std::string lines = "          受験者数>" + right(std::to_string(count), 6) + "\n";
  if (errors > 0)
    return lines + "          エラー/欠席>" + right(std::to_string(errors), 3) + " (受験者数に含まない)\n";
  return lines + "          最 高 点>";
}

// The N column of the block table, block by block.
std::vector<int> head_counts(const std::string& table) {
  std::vector<int> counts;
  std::size_t at = table.find("\tmini map\n");
  if (at == std::string::npos) return counts;
  at += 10;
  while (at < table.size() && table[at] != '\n') {
    const std::size_t end = table.find('\n', at);
    std::vector<std::string> fields;
    std::stringstream row(table.substr(at, end - at));
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    counts.push_back(fields.size() > 8 ? std::stoi(fields[8]) : -1);
    at = end + 1;
  }
  return counts;
}

std::string chart_row(int score, int stars, const std::string& rest) {
  return expected::chart_row(right(std::to_string(score), 5), stars, rest) + "\n";
}

const std::string chart_rule = expected::chart_rule + "\n";
const std::vector<int> sample_counts{0, 0, 0, 2, 3, 5, 8, 10, 8, 2};

// Runs the class sample, copied to scores.csv, with the given answers and a final Return.
struct sample_run {
  scratch_dir dir;
  run_result result;
  std::string table;
  sample_run(const std::string& range_answer, const std::string& block_answer) {
    dir.write("scores.csv", read_file(examples / "scores.csv"));
    result = run_scoredist(dir, "scores.csv\n" + range_answer + "\n" + block_answer + "\n\n");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    table = dir.read("scores.tbl.txt");
  }
};

// Chapter 2: the class sample as the guide walks through it, typed from the top of a clone.
TEST(GuideSamples, TheClassSampleFromTheTopOfAClone) {
  const std::string data = read_file(examples / "scores.csv");
  // What the guide says the file holds, as a spreadsheet saves it.
  EXPECT_TRUE(has(data, "\r\n欠席\r\n"));
  EXPECT_TRUE(has(data, "\r\n8O\r\n"));
  EXPECT_TRUE(has(data, "\r\n\r\n"));

  scratch_dir dir;
  fs::create_directory(dir / "examples");
  dir.write("examples/scores.csv", data);
  const run_result r = run_scoredist(dir, "examples/scores.csv\n\n\n\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(has(r.screen,
                  "          受験者数>    38\n"
                  "          エラー/欠席>  2 (受験者数に含まない)\n"
                  "          最 高 点>   95.0\n"
                  "          最 低 点>   31.0\n"
                  "          平 均 点>   67.84\n"
                  "          標準偏差>   15.31\n"));
  EXPECT_TRUE(has(r.screen,
                  "   おおよその分布   (* =  1.0 人)\n"
                  "          Block  平均点  人数   mini map\n"
                  "             1]     0.0     0\n"
                  "             2]     0.0     0\n"
                  "             3]     0.0     0\n"
                  "             4]    34.5     2   **\n"
                  "             5]    45.0     3   ***\n"
                  "             6]    54.2     5   *****\n"
                  "             7]    64.1     8   ********\n"
                  "             8]    73.7    10   **********\n"
                  "             9]    83.4     8   ********\n"
                  "            10]    93.0     2   **\n"));
  EXPECT_TRUE(r.screen.ends_with("\n\n 得点分布は  examples/scores.tbl.txt\n     というファイルに保存しました． \n\n" +
                                 std::string(30, ' ') + "★★よければリターンしてください★★\n"));

  const std::string table = dir.read("examples/scores.tbl.txt");
  EXPECT_TRUE(has(table,
                  " Block\t P1\t P2\tP.AVE\t  STD\t D1\t D2\tD.AVE\t  N\tmini map\n"
                  "  1]\t  0\t 10\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t\n"
                  "  2]\t 10\t 20\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t\n"
                  "  3]\t 20\t 30\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t\n"
                  "  4]\t 30\t 40\t 34.50\t  3.50\t 25.93\t 30.51\t28.22\t  2\t**\n"
                  "  5]\t 40\t 50\t 45.00\t  2.45\t 33.12\t 37.04\t35.08\t  3\t***\n"
                  "  6]\t 50\t 60\t 54.20\t  2.86\t 38.35\t 43.57\t41.09\t  5\t*****\n"
                  "  7]\t 60\t 70\t 64.13\t  3.02\t 44.88\t 50.10\t47.57\t  8\t********\n"
                  "  8]\t 70\t 80\t 73.70\t  2.37\t 51.41\t 56.64\t53.83\t 10\t**********\n"
                  "  9]\t 80\t 90\t 83.38\t  3.20\t 57.94\t 63.17\t60.15\t  8\t********\n"
                  " 10]\t 90\t100\t 93.00\t  2.00\t 65.13\t 67.74\t66.43\t  2\t**\n"));

  // Chapter 8.3: the notes that the guide corrects.
  EXPECT_TRUE(has(table, "\n    ただし，最後のブロックでは P2 の値は P2 = 1.01×最高点\n"));
  EXPECT_TRUE(has(table, "\n ○ D1 と D2 はそれぞれ P1 と P2 の偏差値．\n ○ D.Ave は平均偏差値．\n"));

  // Chapter 10: the chart's first rows, bars of 1, 2, 3 and 4 examinees at 13.5 stars each.
  const std::string chart_top =
      expected::chart_header("   4", "13.500", "  38") + "\n" + chart_rule +
      chart_row(95, 14, "   1  67.7    1") + chart_row(91, 14, "   1  65.1    2") +
      chart_row(88, 27, "   2  63.2    4") + chart_row(85, 14, "   1  61.2    5") +
      chart_row(84, 14, "   1  60.6    6") + chart_row(82, 14, "   1  59.2    7") +
      chart_row(80, 41, "   3  57.9   10") + chart_row(78, 14, "   1  56.6   11") +
      chart_row(76, 27, "   2  55.3   13") + chart_row(75, 14, "   1  54.7   14") +
      chart_row(74, 14, "   1  54.0   15") + chart_row(72, 54, "   4  52.7   19");
  EXPECT_TRUE(has(table, chart_top));
  EXPECT_TRUE(table.ends_with(chart_row(31, 14, "   1  25.9   38") + chart_rule));
}

// Chapter 2 and 8.2: the year group, whose header line is counted with the absentees and
// whose crowded blocks shrink the stars, down to none for a block of 3.
TEST(GuideSamples, TheYearGroupSample) {
  scratch_dir dir;
  dir.write("year.csv", read_file(examples / "year.csv"));
  const run_result r = run_scoredist(dir, "year.csv\n\n\n\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has(r.screen, count_lines(237, 4)));
  EXPECT_TRUE(has(r.screen, "   おおよその分布   (* =  2.1 人)\n"));
  EXPECT_TRUE(has(r.screen, "             3]    25.7     3   *\n"));
  EXPECT_TRUE(has(r.screen, "             6]    55.0    62   " + std::string(30, '*') + "\n"));
  const std::string table = dir.read("year.tbl.txt");
  EXPECT_TRUE(has(table, "  3]\t 20\t 30\t 25.67\t  2.49\t 23.50\t 27.61\t25.32\t  3\t\n"));
  EXPECT_TRUE(has(table, "  6]\t 50\t 60\t 54.98\t  2.76\t 42.00\t 48.17\t45.42\t 62\t" + std::string(20, '*') + "\n"));
  EXPECT_EQ(head_counts(table), (std::vector<int>{0, 0, 3, 12, 34, 62, 56, 43, 22, 5}));
}

// Chapter 3: what each kind of line or cell counts as.
TEST(GuideDataFile, LinesAndCellsAsTheGuideCountsThem) {
  const std::string bom = "\xEF\xBB\xBF";
  struct data_case {
    const char* what;
    std::string data;
    int count;
    int errors;
    std::string also;  // another piece of the screen, or empty
  };
  const data_case cases[] = {
      {"a number, then text right after it", "85\n85点\n70\n", 2, 1, ""},
      {"decimals and scores above 100", "63.3\r\n120\r\n", 2, 0,
       "          最 高 点>  120.0\n          最 低 点>   63.3\n"},
      {"the first entry of a line counts", "85\r\n85,佐藤\r\n85 点\r\n", 3, 0, "          平 均 点>   85.00\n"},
      {"lines that do not start with a number", "85点\r\nNA\r\n８５\r\n欠席\r\n70\r\n", 1, 4, ""},
      {"names in the first column", "佐藤,72\r\n鈴木,85\r\n高橋,64\r\n", 0, 3, ""},
      {"a blank cell in a one-column file is an empty line", "72\r\n\r\n64\r\n", 2, 0, ""},
      // (72 + 0 + 64) / 3 = 45.333...
      {"a blank score cell beside a name is a score of 0", "72,佐藤\r\n,鈴木\r\n64,高橋\r\n", 3, 0,
       "          最 低 点>    0.0\n          平 均 点>   45.33\n"},
      {"欠席 written in the blank cell", "72,佐藤\r\n欠席,鈴木\r\n64,高橋\r\n", 2, 1, ""},
      // After an empty line the comma is passed over and the name is read: rejected, not 0.
      {"a blank score cell right after an empty line", "72,佐藤\r\n\r\n,鈴木\r\n64,高橋\r\n", 2, 1, ""},
      {"a header line", "得点\r\n72\r\n85\r\n64\r\n", 3, 1, ""},
      {"a byte-order mark without a header: the first score is lost", bom + "72\r\n85\r\n64\r\n", 2, 1,
       "          最 高 点>   85.0\n"},
      {"a byte-order mark before a header", bom + "得点\r\n72\r\n85\r\n64\r\n", 3, 1, ""},
      {"a percent sign from a cell format", "85%\r\n70\r\n", 1, 1, ""},
  };
  for (const data_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    dir.write("t.csv", c.data);
    const run_result r = run_scoredist(dir, "t.csv\n\n\n\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has(r.screen, "\n" + count_lines(c.count, c.errors))) << r.screen;
    if (!c.also.empty()) {
      EXPECT_TRUE(has(r.screen, c.also)) << r.screen;
    }
  }
}

// The screen's count and statistics lines, each figure as the guide prints it.
std::string statistics_lines(int count, int errors, const std::string& highest, const std::string& lowest,
                             const std::string& mean, const std::string& sd) {
  std::string lines = "          受験者数>" + right(std::to_string(count), 6) + "\n";
  if (errors > 0) lines += "          エラー/欠席>" + right(std::to_string(errors), 3) + " (受験者数に含まない)\n";
  return lines + "          最 高 点>" + right(highest, 7) + "\n          最 低 点>" + right(lowest, 7) +
         "\n          平 均 点>" + right(mean, 8) + "\n          標準偏差>" + right(sd, 8) + "\n";
}

// Chapter 3.1, 3.9, 3.10 and 3.11: files whose first entries are no scores, and what the
// figures then show. With no score at all the searches keep their starting values, the
// mean is 0/0 and the standard deviation the root of 0/-1, a negative zero.
TEST(GuideDataFile, FilesThatGiveWrongOrNoFigures) {
  // A class of 40 with the student number first: 1 to 40 are read as the scores.
  std::string numbers_first = "番号,得点\r\n1,72\r\n2,85\r\n3,64\r\n";
  for (int i = 4; i <= 39; ++i) numbers_first += std::to_string(i) + "," + std::to_string(40 + i * 7 % 55) + "\r\n";
  numbers_first += "40,58\r\n";
  struct data_case {
    const char* what;
    std::string data;
    std::string screen;  // the count and statistics lines
  };
  const data_case cases[] = {
      // Mean 41/2; the deviations' squares add up to 40 (40^2 - 1) / 12 = 5330, and 5330/39 = 11.69^2.
      {"the student number in the first column", numbers_first,
       statistics_lines(40, 1, "40.0", "1.0", "20.50", "11.69")},
      {"names in the first column", "佐藤,72\r\n鈴木,85\r\n高橋,64\r\n",
       statistics_lines(0, 3, "0.0", "99999.0", "NaN", "-0.00")},
      {"quoted scores", "\"85\",\"佐藤\"\r\n\"72\",\"鈴木\"\r\n\"64\",\"高橋\"\r\n",
       statistics_lines(0, 3, "0.0", "99999.0", "NaN", "-0.00")},
      // (85 + 72) / 2; the deviations are 6.5 each way, 84.5 / 1 under the root.
      {"quoted names after the scores", "85,\"佐藤\"\r\n72,\"鈴木\"\r\n",
       statistics_lines(2, 0, "85.0", "72.0", "78.50", "9.19")},
      // A single score: its standard deviation is 0/0.
      {"CR-only line ends", "72\r85\r64\r", statistics_lines(1, 0, "72.0", "72.0", "72.00", "NaN")},
      {"CR-only line ends after a header", "得点\r72\r85\r64\r",
       statistics_lines(0, 1, "0.0", "99999.0", "NaN", "-0.00")},
      {"an empty file", "", statistics_lines(0, 0, "0.0", "99999.0", "NaN", "-0.00")},
      {"a file of blank lines", "\r\n\r\n  \r\n", statistics_lines(0, 0, "0.0", "99999.0", "NaN", "-0.00")},
  };
  for (const data_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    dir.write("t.csv", c.data);
    const run_result r = run_scoredist(dir, "t.csv\n\n\n\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(has(r.screen, "\n\n" + c.screen)) << r.screen;
  }

  // The signs of the student numbers: the range for a highest score of 40, and stars of
  // five numbers in each block of five, the last but one holding 40 alone.
  scratch_dir dir;
  dir.write("numbers.csv", numbers_first);
  const run_result r = run_scoredist(dir, "numbers.csv\n\n\n\n");
  EXPECT_TRUE(has(r.screen, "   リターンするとこの範囲になります：   0. 〜  50.\n"));
  EXPECT_TRUE(has(r.screen,
                  "             1]     2.5     4   ****\n"
                  "             2]     7.0     5   *****\n"
                  "             3]    12.0     5   *****\n"
                  "             4]    17.0     5   *****\n"
                  "             5]    22.0     5   *****\n"
                  "             6]    27.0     5   *****\n"
                  "             7]    32.0     5   *****\n"
                  "             8]    37.0     5   *****\n"
                  "             9]    40.0     1   *\n"
                  "            10]     0.0     0\n"))
      << r.screen;

  // An empty file runs to its end: every block empty, and the lowest score too wide for
  // the table file's field of 5.
  dir.write("empty.csv", "");
  ASSERT_EQ(run_scoredist(dir, "empty.csv\n\n\n\n").exit_status, 0);
  const std::string table = dir.read("empty.tbl.txt");
  EXPECT_TRUE(has(table, "\n最 低 点：\t*****\n")) << table;
  EXPECT_EQ(head_counts(table), std::vector<int>(10, 0));
}

// Chapter 4.1: blanks after the name are dropped, one before it is kept; a full-width dot is no dot.
TEST(GuidePrompts, DataFileNameAnswers) {
  scratch_dir dir;
  dir.write("scores.csv", "70\n80\n");
  run_result r = run_scoredist(dir, "scores.csv   \n\n\n\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has(r.screen, "\n 得点分布は scores.tbl.txt\n"));
  r = run_scoredist(dir, " scores.csv\n");
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_TRUE(has(r.errors, "File ' scores.csv' does not exist\n")) << r.errors;
  r = run_scoredist(dir, "scores．csv\n\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has(r.screen, " Oh No> データファイル名に拡張子を示すドット"));
}

// Chapter 4.1: a name pasted with Windows' "Copy as path" or dropped into a Linux terminal
// comes in quotes; the name inside them is used, for the table file's name too, and when
// that names no file either the stop names what was typed.
TEST(GuidePrompts, PastedAndDroppedNames) {
  scratch_dir dir;
  const std::string dropped = (dir.path / "成績.csv").string();
  dir.write("成績.csv", "70\n80\n");
  run_result r = run_scoredist(dir, "'" + dropped + "'\n\n\n\n");
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_TRUE(has(r.screen, "\n 得点分布は " + (dir.path / "成績.tbl.txt").string() + "\n")) << r.screen;
  EXPECT_TRUE(dir.exists("成績.tbl.txt"));
  if (!testing_windows_build()) {
    // The guide's Windows example on a system where that path is one file's name.
    const std::string copied = "C:\\Users\\sato\\Documents\\成績.csv";
    dir.write(copied, "70\n80\n");
    r = run_scoredist(dir, "\"" + copied + "\"\n\n\n\n");
    EXPECT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_TRUE(dir.exists("C:\\Users\\sato\\Documents\\成績.tbl.txt"));
  }
  r = run_scoredist(dir, "\"名簿.csv\"\n");
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_TRUE(has(r.errors, "File '\"名簿.csv\"' does not exist\n")) << r.errors;
}

// Chapter 4.2 and 5.2: range answers, the echo that tells one was taken, and the blocks.
TEST(GuidePrompts, RangeAnswers) {
  const std::vector<int> empty(10, 0);
  struct range_case {
    std::string typed;
    std::string blocks_typed;
    std::optional<std::string> echo;  // nullopt: no echo, the default stays
    std::optional<std::vector<int>> counts;
  };
  const range_case cases[] = {
      {"0 100", "", "     0. -   100.", sample_counts},
      {"0,100", "", "     0. -   100.", sample_counts},
      {"0, 100", "", "     0. -   100.", sample_counts},
      {"0，100", "", "     0. -   100.", sample_counts},
      {"0 100 3", "", "     0. -   100.", sample_counts},
      // 40 <= x < 80.08: the two below 40 and the seven above 80 are in no block.
      {"40 80", "4", "    40. -    80.", std::vector<int>{3, 5, 8, 13}},
      {"0 50.5", "", "     0. -    51.", std::nullopt},
      {"-10 0", "", "   -10. -     0.", std::nullopt},
      {"", "", std::nullopt, sample_counts},
      {"50", "", std::nullopt, sample_counts},
      {"abc", "", std::nullopt, sample_counts},
      {"０，１００", "", std::nullopt, sample_counts},
      {"０　１００", "", std::nullopt, sample_counts},
      {"0 , 100", "", "     0. -     0.", empty},
      {"100 0", "", "   100. -     0.", empty},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE("range answer '" + c.typed + "'");
    const sample_run run(c.typed, c.blocks_typed);
    const std::string prompt_end = " > 最小値, 最大値: ";
    if (c.echo) {
      EXPECT_TRUE(has(run.result.screen, prompt_end + "          得点幅：" + *c.echo + "\n"));
    } else {
      EXPECT_TRUE(has(run.result.screen, prompt_end + "\n ■ 分布をいくつ"));
      EXPECT_FALSE(has(run.result.screen, "得点幅："));
    }
    if (c.counts) {
      EXPECT_EQ(head_counts(run.table), *c.counts);
    }
  }
}

// Chapter 4.3: block-count answers.
TEST(GuidePrompts, BlockCountAnswers) {
  const std::pair<std::string, int> cases[] = {
      {"", 10},  {"3", 3},  {"3.9", 3}, {"10.7", 10}, {"20", 20},  {"5 8", 5},
      {"0", 10}, {"1", 10}, {"2", 10},  {"-3", 10},   {"abc", 10}, {"５", 10},
  };
  for (const auto& [typed, blocks] : cases) {
    SCOPED_TRACE("block answer '" + typed + "'");
    const sample_run run("", typed);
    EXPECT_TRUE(has(run.table, "[ブロック数 =" + right(std::to_string(blocks), 4) + "]\n"));
    EXPECT_EQ(head_counts(run.table).size(), static_cast<std::size_t>(blocks));
  }
}

// Chapter 8.2: bounds shown cut to whole numbers, a score on a bound in the upper block,
// the top of the range in the last block.
TEST(GuideBlockTable, BoundsAsTheTableShowsThem) {
  const sample_run seven("", "7");
  const char* bounds[] = {"  0\t 14", " 14\t 28", " 28\t 42", " 42\t 57", " 57\t 71", " 71\t 85", " 85\t100"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(has(seven.table, "  " + std::to_string(i + 1) + "]\t" + bounds[i] + "\t")) << bounds[i];
  }
  scratch_dir dir;
  dir.write("t.csv", "0\n70\n100\n");
  ASSERT_EQ(run_scoredist(dir, "t.csv\n\n\n\n").exit_status, 0);
  EXPECT_EQ(head_counts(dir.read("t.tbl.txt")), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
}

// Chapter 5.1: the default range from the highest score.
TEST(GuideRange, DefaultRangeLadder) {
  const std::pair<const char*, const char*> cases[] = {
      {"50", " 50."},  {"50.5", "100."}, {"94", "100."},  {"120", "150."}, {"180", "200."}, {"250", "250."},
      {"300", "300."}, {"350", "350."},  {"400", "400."}, {"450", "500."}, {"850", "500."},
  };
  for (const auto& [highest, top] : cases) {
    SCOPED_TRACE(std::string("highest score ") + highest);
    scratch_dir dir;
    dir.write("t.csv", std::string("30\n") + highest + "\n");
    const run_result r = run_scoredist(dir, "t.csv\n\n\n\n");
    EXPECT_TRUE(has(r.screen, std::string("   リターンするとこの範囲になります：   0. 〜 ") + top + "\n"));
  }
}

// Chapter 5.1: totals over nine subjects lie mostly above the default range.
TEST(GuideRange, TotalsAboveFiveHundred) {
  const std::string totals = "420\n515\n610\n780\n850\n";
  scratch_dir dir;
  dir.write("t.csv", totals);
  ASSERT_EQ(run_scoredist(dir, "t.csv\n\n\n\n").exit_status, 0);
  EXPECT_EQ(head_counts(dir.read("t.tbl.txt")), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
  ASSERT_EQ(run_scoredist(dir, "t.csv\n0 900\n9\n\n").exit_status, 0);
  EXPECT_EQ(head_counts(dir.read("t.tbl.txt")), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

// Chapter 6.2 and 6.3: the two planned stops.
TEST(GuideMessages, PlannedStops) {
  scratch_dir dir;
  dir.write("scores.csv", "70\n");
  run_result r = run_scoredist(dir, "scores\n\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(
      r.screen.ends_with(" Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！\n"
                         " Oh No> MS-DOSのようにドット\".\"を含む名前に変更してください．\n"));
  EXPECT_FALSE(dir.exists("scores.tbl.txt"));

  std::string many;
  for (int i = 0; i < 10000; ++i) many += "70\n";
  dir.write("many.csv", many);
  r = run_scoredist(dir, "many.csv\n\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(
      r.screen.ends_with(" ゲッ! データ数がメモリを超えたよ:10000\n"
                         " こんな多のか… ソラキまで連絡して下さい．\n"));
  EXPECT_EQ(dir.read("many.tbl.txt"), " 得点分布ファイル> many.tbl.txt\n");
}

// Chapter 7.1: where the table file goes.
TEST(GuideTableFile, NamedUpToTheFirstDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"scores.csv", "scores.tbl.txt"},
      {"results.xlsx.csv", "results.tbl.txt"},
      {"examples/scores.csv", "examples/scores.tbl.txt"},
      {"2024.1学期/1組.csv", "2024.tbl.txt"},
      {"./scores.csv", ".tbl.txt"},
      {"1組.old.csv", "1組.tbl.txt"},
  };
  for (const auto& [typed, table_name] : cases) {
    SCOPED_TRACE(typed);
    scratch_dir dir;
    fs::create_directory(dir / "examples");
    fs::create_directory(dir / "2024.1学期");
    dir.write(typed, "70\n");
    const run_result r = run_scoredist(dir, std::string(typed) + "\n\n\n\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(has(r.screen, std::string("\n 得点分布は  ") + table_name + "\n"));
    EXPECT_TRUE(dir.read(table_name).starts_with(std::string(" 得点分布ファイル> ") + table_name + "\n"));
  }
}

// Chapter 10: the cut between two chart rows lies at k + 0.495.
TEST(GuideChart, WholeNumberRows) {
  scratch_dir dir;
  dir.write("t.csv", "72.49\n72.495\n");
  ASSERT_EQ(run_scoredist(dir, "t.csv\n\n\n\n").exit_status, 0);
  const std::string table = dir.read("t.tbl.txt");
  const std::size_t row73 = table.find("\n   73 |");
  const std::size_t row72 = table.find("\n   72 |");
  ASSERT_NE(row73, std::string::npos);
  ASSERT_NE(row72, std::string::npos);
  EXPECT_LT(row73, row72);
}

// Chapter 6.4: a stop keeps what was written; at the final wait the table file is complete.
TEST(GuideMessages, StopsKeepWhatWasWritten) {
  scratch_dir dir;
  run_result r = run_scoredist(dir, "score.csv\n");
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_TRUE(has(r.errors, "File 'score.csv' does not exist\n")) << r.errors;

  dir.write("scores.csv", "70\n80\n");
  ASSERT_EQ(run_scoredist(dir, "scores.csv\n\n\n\n").exit_status, 0);
  const std::string complete = dir.read("scores.tbl.txt");
  fs::remove(dir / "scores.tbl.txt");
  r = run_scoredist(dir, "scores.csv\n\n\n");
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_TRUE(has(r.errors, "End of file\n")) << r.errors;
  EXPECT_EQ(dir.read("scores.tbl.txt"), complete);
}

// Chapter 6.4: the two report lines, as the guide's table gives them.
TEST(GuideFatalStops, TheReportNamesThePlaceAndTheReason) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "70\n";
  struct stop_case {
    const char* what;
    std::function<void(const scratch_dir&)> make;
    std::string keyboard;
    std::string first_line;  // after "scoredist: "
    std::string reason;
    run_options options{};
  };
  const auto scores = [](const scratch_dir& d) { d.write("scores.csv", "70\n80\n"); };
  const std::string stdin_name = "（標準入力）";
  const std::string table_name = "（得点分布ファイル 'scores.tbl.txt'）";
  run_options full_screen;
  full_screen.screen_path = "/dev/full";
  const stop_case cases[] = {
      {"nothing typed", scores, "", "データファイル名を読むところで止まりました" + stdin_name, "End of file"},
      {"missing data file", scores, "score.csv\n",
       "データファイルを開くところで止まりました（データファイル 'score.csv'）", "File 'score.csv' does not exist"},
      {"a folder as data file", [](const scratch_dir& d) { fs::create_directory(d / "box.d"); }, "box.d\n",
       "データファイルを開くところで止まりました（データファイル 'box.d'）", "'box.d' is a directory"},
      {"a data file that fails while read",
       [](const scratch_dir& d) { fs::create_symlink("/proc/self/mem", d / "mem.csv"); }, "mem.csv\n",
       "データファイルを読むところで止まりました（データファイル 'mem.csv'）", os_text("Input/output error")},
      {"a folder in the table file's place",
       [&](const scratch_dir& d) {
         scores(d);
         fs::create_directory(d / "scores.tbl.txt");
       },
       "scores.csv\n", "得点分布ファイルを開くところで止まりました" + table_name, "'scores.tbl.txt' is a directory"},
      {"the table file as data file", [](const scratch_dir& d) { d.write("scores.tbl.txt", "70\n"); },
       "scores.tbl.txt\n", "得点分布ファイルを開くところで止まりました" + table_name,
       "File already opened in another unit"},
      {"the table file's folder missing",
       [&](const scratch_dir& d) {
         scores(d);
         fs::create_symlink("missing/x.txt", d / "scores.tbl.txt");
       },
       "scores.csv\n", "得点分布ファイルを開くところで止まりました" + table_name, os_text("No such file or directory")},
      {"a full disk",
       [&](const scratch_dir& d) {
         scores(d);
         fs::create_symlink("/dev/full", d / "scores.tbl.txt");
       },
       "scores.csv\n\n\n\n", "得点分布ファイルに書くところで止まりました" + table_name, os_text("No space left on device")},
      {"a full screen", scores, "scores.csv\n\n\n\n", "画面に書くところで止まりました（標準出力）",
       os_text("No space left on device"), full_screen},
      {"no range answer", scores, "scores.csv\n", "得点幅の答えを読むところで止まりました" + stdin_name, "End of file"},
      {"no block answer", scores, "scores.csv\n\n", "分割数の答えを読むところで止まりました" + stdin_name,
       "End of file"},
      {"no Return after a name without a dot", scores, "scores\n",
       "ドットのない名前のあとでリターンを待つところで止まりました" + stdin_name, "End of file"},
      {"no Return after too many scores", [&](const scratch_dir& d) { d.write("many.csv", many); }, "many.csv\n",
       "データ数が多すぎたあとでリターンを待つところで止まりました" + stdin_name, "End of file"},
      {"no final Return", scores, "scores.csv\n\n\n",
       "最後のリターンを待つところで止まりました" + stdin_name +
           "。得点分布ファイル 'scores.tbl.txt' は書き終えています",
       "End of file"},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    c.make(dir);
    const run_result r = run_scoredist(dir, c.keyboard, c.options);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.errors, "scoredist: " + c.first_line + "\nscoredist: 実行時エラー: " + c.reason + "\n");
  }
}

}  // namespace
}  // namespace scoredist::e2e
