/*
 * Runs the program on small data files and compares its screen text and table file with rows
 * worked out by hand. In the table-driven test a run_case holds the data bytes, the typed answers
 * and the expected lines; one loop runs it in a scratch folder, cuts the block table out of the
 * table file and the mini map out of the screen, and takes the chart off the end of the table file
 * where one is given. Small helpers build the repetitive rows. The second test compares a whole
 * run with two stored files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "chart_lines.h"

namespace scoredist::e2e {
namespace {
namespace fs = std::filesystem;

const fs::path here = fs::path(SCOREDIST_SOURCE_DIR) / "tests" / "e2e";

// The lines with a line end between each two, none after the last.
std::string join(const std::vector<std::string>& lines) {
  std::string bytes;
  // The separator goes before a line and not after it, so an empty list gives an empty string.
  // Callers rely on the missing last line end, because the text cut out by `between` stops short
  // of it too.
  for (std::size_t i = 0; i < lines.size(); ++i) bytes += (i == 0 ? "" : "\n") + lines[i];
  return bytes;
}

// The bytes from the first `from` up to (not including) the next `to` after it.
std::string between(const std::string& bytes, const std::string& from, const std::string& to) {
  const auto start = bytes.find(from);
  // A missing start gives a marker text instead of an empty string, so the comparison fails and
  // its output shows which heading was not found.
  if (start == std::string::npos) return "<no " + from + ">";
  const auto end = bytes.find(to, start);
  return bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

using expected::chart_header;
using expected::chart_row;
using expected::chart_rule;

const std::string table_header = " Block\t P1\t P2\tP.AVE\t  STD\t D1\t D2\tD.AVE\t  N\tmini map";
const std::string map_columns = "          Block  平均点  人数   mini map";
const std::string first_hint = "\n\n   ★きれいな分布なっていなければ";

// One row of the table-driven test. The two row lists need a line for every block, since they are
// compared as one text; screen_has and table_has are pieces looked for anywhere, in no order.
struct run_case {
  const char* name;
  std::string data;          // the data file's bytes
  const char* range_answer;  // typed at the range prompt
  const char* block_answer;  // typed at the block prompt
  std::int32_t blocks;
  // The stars follow from the head count. Largest counts up to 13 give one star a head here; with
  // 43 as the largest the scale is 20 / 43, so 7 scores give 3.26, cut to 3 stars.
  std::vector<std::string> table_rows;
  // Head count that one star stands for, padded to five characters: 43 / 30 = 1.43 gives "  1.4".
  const char* per_star;  // the mini map heading's field
  // The same blocks with a scale of 30 / 43 instead of 20 / 43 in the crowded case, so 7 scores
  // give 4.88, cut to 4 stars. The mean has one decimal here: 142.75 reads 142.8.
  std::vector<std::string> screen_rows;
  // The header takes the largest count in one row, the scale 54 / largest and the number of
  // scores. With 5 as the largest the scale is 10.800, so a row of 4 gets 43.2, rounded to 43. A
  // row's last number counts scores from the top: 79 has 1 + 4 = 5. Scores are rounded to whole
  // rows, so 135.5 stands in row 136.
  std::vector<std::string> chart;  // header to closing rule; empty: not checked as a whole
  std::vector<std::string> screen_has;
  std::vector<std::string> table_has;
};

// The bounds come in already padded to three characters. A block without scores shows zeros, not
// NaN, and the row ends in a tab because the star column is empty.
std::string empty_row(int block, const char* p1, const char* p2) {
  return (block < 10 ? "  " : " ") + std::to_string(block) + "]\t" + p1 + "\t" + p2 +
         "\t  0.00\t  0.00\t  0.00\t  0.00\t 0.00\t  0\t";
}

// Unlike the table's row, this one stops right after the head count when there are no stars. A
// two-digit number takes one blank less, so the brackets line up.
std::string empty_map_row(int block) {
  return std::string(block < 10 ? "             " : "            ") + std::to_string(block) + "]     0.0     0";
}

// The 36 scores (and two rejected lines) that the rows below were worked out for.
std::string thirty_six_scores() { return read_file(here / "data" / "thirty_six.csv"); }

std::vector<std::string> empty_map_rows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back(empty_map_row(i));
  return rows;
}

std::string repeated(const std::string& line, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += line;
  return bytes;
}

// The default upper end is a multiple of 50 in these cases: 50 for no scores, 100 for 70, 150 for
// 150 and 500 for 2000000000. A score on an inner bound counts in the upper block, so 120 lies in
// 120-135, while 150 on the last bound still counts in 135-150. Printed bounds are cut to whole
// numbers: with 7 blocks on 0-100 the second one, 2 x 100 / 7 = 28.57, reads 28.
TEST(CompleteRun, BlockTableMiniMapAndChart) {
  // 43 scores from 70 to 79, 7 from 41 to 47 and one of 95.
  const std::string crowded = repeated("70\n71\n72\n73\n74\n75\n76\n77\n78\n79\n", 4) + "70\n71\n72\n" +
                              "41\n42\n43\n44\n45\n46\n47\n" + "95\n";
  // A block's STD divides by the head count: 135.5 and 150 give 7.25. The spread of all scores
  // divides by one less: for 120, 135.5, 150 and 99 it is the root of 1431.19 / 3, or 21.84. That
  // makes it 0 / 0 = NaN for one score and 0 / -1 = -0.00 for none. A deviation value is 50 + 10 x
  // (score - mean) / spread, so 150 gives 50 + 10 x 23.875 / 21.84 = 60.93.
  const run_case cases[] = {
      {"36 scores, default range, 10 blocks", thirty_six_scores(), "", "10", 10,
       {empty_row(1, "  0", " 10"), empty_row(2, " 10", " 20"), empty_row(3, " 20", " 30"), empty_row(4, " 30", " 40"),
        "  5]\t 40\t 50\t 47.00\t  1.00\t 29.63\t 31.23\t30.43\t  2\t**",
        "  6]\t 50\t 60\t 56.20\t  2.48\t 34.43\t 40.04\t37.79\t  5\t*****",
        "  7]\t 60\t 70\t 65.00\t  2.58\t 41.64\t 48.04\t44.84\t  9\t*********",
        "  8]\t 70\t 80\t 74.11\t  2.77\t 48.84\t 56.05\t52.14\t  9\t*********",
        "  9]\t 80\t 90\t 83.75\t  2.63\t 56.85\t 63.26\t59.85\t  8\t********",
        " 10]\t 90\t100\t 91.67\t  1.70\t 64.86\t 68.06\t66.19\t  3\t***"},
       "  1.0",
       {empty_map_row(1), empty_map_row(2), empty_map_row(3), empty_map_row(4),
        "             5]    47.0     2   **",
        "             6]    56.2     5   *****",
        "             7]    65.0     9   *********",
        "             8]    74.1     9   *********",
        "             9]    83.8     8   ********",  // 83.75 exactly: half away from zero
        "            10]    91.7     3   ***"},
       {},
       {"\n          受験者数>    36\n          エラー/欠席>  2 (受験者数に含まない)\n"
        "          最 高 点>   94.0\n          最 低 点>   46.0\n          平 均 点>   71.44\n"
        "          標準偏差>   12.49\n",
        "   リターンするとこの範囲になります：   0. 〜 100.\n"},
       {" 得点分布ファイル> scores.tbl.txt\n\n受験者数：\t    36\nエラー/欠席>\t   2\n最 高 点：\t 94.0\n"
        "最 低 点：\t 46.0\n平 均 点：\t 71.44\n標準偏差：\t 12.49\n\n",
        "\n" + chart_header("   1", "54.000", "  36") + "\n" + chart_rule + "\n" +
            chart_row("   94", 54, "   1  68.1    1") + "\n" + chart_row("   91", 54, "   1  65.7    2") + "\n",
        // 79 has the deviation value 56.0499..., below the half.
        chart_row("   79", 54, "   1  56.0   12") + "\n",
        chart_row("   46", 54, "   1  29.6   36") + "\n" + chart_rule + "\n"}},

      {"36 scores, 7 blocks", thirty_six_scores(), "", "7", 7,
       {empty_row(1, "  0", " 14"), empty_row(2, " 14", " 28"), empty_row(3, " 28", " 42"),
        "  4]\t 42\t 57\t 51.60\t  4.13\t 29.63\t 38.43\t34.11\t  5\t*****",
        "  5]\t 57\t 71\t 64.85\t  3.98\t 39.23\t 49.64\t44.72\t 13\t*************",
        "  6]\t 71\t 85\t 78.54\t  4.18\t 50.44\t 60.85\t55.68\t 13\t*************",
        "  7]\t 85\t100\t 90.00\t  2.45\t 62.46\t 68.06\t64.86\t  5\t*****"},
       "  1.0",
       {empty_map_row(1), empty_map_row(2), empty_map_row(3),
        "             4]    51.6     5   *****",
        "             5]    64.8    13   *************",  // 64.84615...
        "             6]    78.5    13   *************",
        "             7]    90.0     5   *****"},
       {},
       {},
       {}},

      {"a largest head count of 43: both star scales below 1", crowded, "", "10", 10,
       {empty_row(1, "  0", " 10"), empty_row(2, " 10", " 20"), empty_row(3, " 20", " 30"), empty_row(4, " 30", " 40"),
        "  5]\t 40\t 50\t 44.00\t  2.00\t 24.15\t 29.41\t26.78\t  7\t***",
        empty_row(6, " 50", " 60"), empty_row(7, " 60", " 70"),
        "  8]\t 70\t 80\t 74.26\t  2.92\t 49.55\t 57.44\t53.28\t 43\t********************",
        empty_row(9, " 80", " 90"),
        " 10]\t 90\t100\t 95.00\t  0.00\t 71.45\t 71.45\t71.45\t  1\t"},  // 1 x 20/43: no star
       "  1.4",
       {empty_map_row(1), empty_map_row(2), empty_map_row(3), empty_map_row(4),
        "             5]    44.0     7   ****",
        empty_map_row(6), empty_map_row(7),
        "             8]    74.3    43   *****************************",  // 29, not 30
        empty_map_row(9),
        "            10]    95.0     1"},
       {chart_header("   5", "10.800", "  51"), chart_rule,
        chart_row("   95", 11, "   1  71.5    1"),
        chart_row("   79", 43, "   4  57.4    5"),
        chart_row("   78", 43, "   4  56.6    9"),
        chart_row("   77", 43, "   4  55.7   13"),
        chart_row("   76", 43, "   4  54.8   17"),
        chart_row("   75", 43, "   4  53.9   21"),
        chart_row("   74", 43, "   4  53.1   25"),
        chart_row("   73", 43, "   4  52.2   29"),
        chart_row("   72", 54, "   5  51.3   34"),
        chart_row("   71", 54, "   5  50.4   39"),
        chart_row("   70", 54, "   5  49.6   44"),
        chart_row("   47", 11, "   1  29.4   45"),
        chart_row("   46", 11, "   1  28.5   46"),
        chart_row("   45", 11, "   1  27.7   47"),
        chart_row("   44", 11, "   1  26.8   48"),
        chart_row("   43", 11, "   1  25.9   49"),
        chart_row("   42", 11, "   1  25.0   50"),
        chart_row("   41", 11, "   1  24.2   51"),
        chart_rule},
       {},
       {}},

      {"no scores", "", "", "10", 10,
       {empty_row(1, "  0", "  5"), empty_row(2, "  5", " 10"), empty_row(3, " 10", " 15"), empty_row(4, " 15", " 20"),
        empty_row(5, " 20", " 25"), empty_row(6, " 25", " 30"), empty_row(7, " 30", " 35"), empty_row(8, " 35", " 40"),
        empty_row(9, " 40", " 45"), empty_row(10, " 45", " 50")},
       "  1.0",
       empty_map_rows(10),
       {chart_header("   0", "   Inf", "   0"), chart_rule, chart_rule},
       {"\n          受験者数>     0\n          最 高 点>    0.0\n          最 低 点>99999.0\n"
        "          平 均 点>     NaN\n          標準偏差>   -0.00\n",
        "   リターンするとこの範囲になります：   0. 〜  50.\n"},
       {"\n受験者数：\t     0\n最 高 点：\t  0.0\n最 低 点：\t*****\n平 均 点：\t   NaN\n標準偏差：\t -0.00\n"}},

      {"one score", "70\n", "", "10", 10,
       {empty_row(1, "  0", " 10"), empty_row(2, " 10", " 20"), empty_row(3, " 20", " 30"), empty_row(4, " 30", " 40"),
        empty_row(5, " 40", " 50"), empty_row(6, " 50", " 60"), empty_row(7, " 60", " 70"),
        // Its deviation value is NaN: it enters neither D1 nor D2, and D.AVE is NaN.
        "  8]\t 70\t 80\t 70.00\t  0.00\t  0.00\t  0.00\t  NaN\t  1\t*",
        empty_row(9, " 80", " 90"), empty_row(10, " 90", "100")},
       "  1.0",
       {empty_map_row(1), empty_map_row(2), empty_map_row(3), empty_map_row(4), empty_map_row(5), empty_map_row(6),
        empty_map_row(7), "             8]    70.0     1   *", empty_map_row(9), empty_map_row(10)},
       {chart_header("   1", "54.000", "   1"), chart_rule, chart_row("   70", 54, "   1   NaN    1"), chart_rule},
       {"          最 高 点>   70.0\n          最 低 点>   70.0\n          平 均 点>   70.00\n"
        "          標準偏差>     NaN\n"},
       {}},

      {"all scores equal", "49.5\n49.5\n49.5\n49.5\n", "", "10", 10,
       {empty_row(1, "  0", "  5"), empty_row(2, "  5", " 10"), empty_row(3, " 10", " 15"), empty_row(4, " 15", " 20"),
        empty_row(5, " 20", " 25"), empty_row(6, " 25", " 30"), empty_row(7, " 30", " 35"), empty_row(8, " 35", " 40"),
        empty_row(9, " 40", " 45"),
        " 10]\t 45\t 50\t 49.50\t  0.00\t  0.00\t  0.00\t  NaN\t  4\t****"},
       "  1.0",
       {empty_map_row(1), empty_map_row(2), empty_map_row(3), empty_map_row(4), empty_map_row(5), empty_map_row(6),
        empty_map_row(7), empty_map_row(8), empty_map_row(9), "            10]    49.5     4   ****"},
       // Whole-number score 50 lies above the mean 49.5 and the SD is 0: infinite.
       {chart_header("   4", "13.500", "   4"), chart_rule, chart_row("   50", 54, "   4   Inf    4"), chart_rule},
       {"          平 均 点>   49.50\n          標準偏差>    0.00\n"},
       {}},

      {"negative scores, range -10 to 0", "-10\n-7.5\n-3\n-1\n-2\n0\n", "-10,0", "10", 10,
       {"  1]\t-10\t -9\t-10.00\t  0.00\t 34.62\t 34.62\t34.62\t  1\t*",
        empty_row(2, " -9", " -8"),
        "  3]\t -8\t -7\t -7.50\t  0.00\t 40.94\t 40.94\t40.94\t  1\t*",
        empty_row(4, " -7", " -6"), empty_row(5, " -6", " -5"), empty_row(6, " -5", " -4"), empty_row(7, " -4", " -3"),
        "  8]\t -3\t -2\t -3.00\t  0.00\t 52.32\t 52.32\t52.32\t  1\t*",
        "  9]\t -2\t -1\t -2.00\t  0.00\t 54.85\t 54.85\t54.85\t  1\t*",
        // The last upper bound stays 0, so the score 0 lies in no block.
        " 10]\t -1\t  0\t -1.00\t  0.00\t 57.37\t 57.37\t57.37\t  1\t*"},
       "  1.0",
       {"             1]   -10.0     1   *", empty_map_row(2), "             3]    -7.5     1   *", empty_map_row(4),
        empty_map_row(5), empty_map_row(6), empty_map_row(7), "             8]    -3.0     1   *",
        "             9]    -2.0     1   *", "            10]    -1.0     1   *"},
       // Highest score 0.0: only row 0, holding -1 and 0; -2 and below count in no row.
       {chart_header("   2", "27.000", "   6"), chart_rule, chart_row("    0", 54, "   2  59.9    2"), chart_rule},
       // The echo continues the prompt's line.
       {"           > 最小値, 最大値: " + std::string(10, ' ') + "得点幅：   -10. -     0.\n",
        "          最 高 点>    0.0\n          最 低 点>  -10.0\n          平 均 点>   -3.92\n"},
       {}},

      {"scores above 100 widen the default range", "120\n135.5\n150\n99\n", "", "10", 10,
       {empty_row(1, "  0", " 15"), empty_row(2, " 15", " 30"), empty_row(3, " 30", " 45"), empty_row(4, " 45", " 60"),
        empty_row(5, " 60", " 75"), empty_row(6, " 75", " 90"),
        "  7]\t 90\t105\t 99.00\t  0.00\t 37.58\t 37.58\t37.58\t  1\t*",
        empty_row(8, "105", "120"),
        "  9]\t120\t135\t120.00\t  0.00\t 47.20\t 47.20\t47.20\t  1\t*",
        " 10]\t135\t150\t142.75\t  7.25\t 54.29\t 60.93\t57.61\t  2\t**"},
       "  1.0",
       {empty_map_row(1), empty_map_row(2), empty_map_row(3), empty_map_row(4), empty_map_row(5), empty_map_row(6),
        "             7]    99.0     1   *", empty_map_row(8), "             9]   120.0     1   *",
        "            10]   142.8     2   **"},
       {chart_header("   1", "54.000", "   4"), chart_rule, chart_row("  150", 54, "   1  60.9    1"),
        chart_row("  136", 54, "   1  54.5    2"), chart_row("  120", 54, "   1  47.2    3"),
        chart_row("   99", 54, "   1  37.6    4"), chart_rule},
       {"   リターンするとこの範囲になります：   0. 〜 150.\n", "          平 均 点>  126.13\n"},
       {"最 高 点：\t150.0\n最 低 点：\t 99.0\n平 均 点：\t126.13\n標準偏差：\t 21.84\n"}},

      {"a score of 2000000000", "2000000000\n", "", "10", 10,
       {empty_row(1, "  0", " 50"), empty_row(2, " 50", "100"), empty_row(3, "100", "150"), empty_row(4, "150", "200"),
        empty_row(5, "200", "250"), empty_row(6, "250", "300"), empty_row(7, "300", "350"), empty_row(8, "350", "400"),
        empty_row(9, "400", "450"), empty_row(10, "450", "500")},
       "  1.0",
       empty_map_rows(10),
       {chart_header("   1", "54.000", "   1"), chart_rule, chart_row("*****", 54, "   1   NaN    1"), chart_rule},
       {"          最 高 点>*******\n          最 低 点>99999.0\n          平 均 点>********\n"
        "          標準偏差>     NaN\n",
        "   リターンするとこの範囲になります：   0. 〜 500.\n"},
       {"最 高 点：\t*****\n最 低 点：\t*****\n平 均 点：\t******\n標準偏差：\t   NaN\n"}},
  };

  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    // The typed lines are the file name, the range, the block count and an empty line for the wait
    // at the end. An empty range_answer is a bare Return, which keeps the default range.
    const run_result r = run_to_end(dir, "scores.csv", c.data, std::string("scores.csv\n") + c.range_answer + "\n" + c.block_answer + "\n\n");
    const std::string table = dir.read("scores.tbl.txt");

    // The leading blank belongs to the text that `between` cuts out. The count is padded to four
    // characters: "   7" or "  10".
    const std::string heading = " 各ブロックごとの得点分布     [ブロック数 =" +
                                std::string(c.blocks < 10 ? "   " : "  ") + std::to_string(c.blocks) + "]\n";
    // The text marked ○ that follows the table stays out of the cut. The rows are compared as one
    // text, so a surplus or missing row fails too.
    EXPECT_SAME_TEXT(between(table, " 各ブロックごとの得点分布", "\n\n ○"), heading + table_header + "\n" + join(c.table_rows));
    EXPECT_SAME_TEXT(between(r.screen, "   おおよその分布", first_hint),
              "   おおよその分布   (* =" + std::string(c.per_star) + " 人)\n" + map_columns + "\n" + join(c.screen_rows));

    if (!c.chart.empty()) {
      // The chart is compared at the end of the file, together with the 72 dashes and the empty
      // lines before it, so nothing but one line end may follow its closing rule.
      const std::string tail = "\n\n" + std::string(72, '-') + "\n\n\n" + join(c.chart) + "\n";
      // Keeps the subtraction below from wrapping when the table is too short. ASSERT leaves the
      // whole test, so later cases do not run after such a failure.
      ASSERT_GE(table.size(), tail.size());
      EXPECT_SAME_TEXT(table.substr(table.size() - tail.size()), tail) << "the chart closes the table file";
    }
    for (const std::string& piece : c.screen_has) EXPECT_NE(r.screen.find(piece), std::string::npos) << piece;
    for (const std::string& piece : c.table_has) EXPECT_NE(table.find(piece), std::string::npos) << piece;
  }
}

// The whole screen and the whole table file of one run on five scores: the expected
// files hold the program's fixed texts and the figures of these scores worked out by
// hand (the same scores as the statistics tests' worked example).
TEST(CompleteRun, FiveScoresGoldenTranscript) {
  scratch_dir dir;
  const run_result r = run_to_end(dir, "five_scores.csv", "55\n72\n38\n90\n61\n", "five_scores.csv\n\n10\n\n");
  // A deliberate change to a fixed text or to the layout of a figure has to be carried into these
  // two files as well. Both texts contain the table file's name, so the data file must stay
  // five_scores.csv.
  EXPECT_SAME_TEXT(r.screen, read_file(here / "golden" / "five_scores.screen"));
  EXPECT_SAME_TEXT(dir.read("five_scores.tbl.txt"), read_file(here / "golden" / "five_scores.table"));
}

}  // namespace
}  // namespace scoredist::e2e
