/*
 * Runs the console program on data files of scores, junk and blank lines and pins how their
 * entries are counted. Runs below the limit are compared only at the head of the screen and of the
 * table file, up to the label after the counts. Runs that reach 10000 scores stop instead, and
 * there both texts are compared whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace scoredist::e2e {
namespace {

// Keyboard of a whole run: the data file name, Return at the range prompt, 10 blocks,
// Return at the end.
const std::string normal_keyboard = "scores.csv\n\n10\n\n";

const std::string announcement =
    "\n"
    " 得点分布は scores.tbl.txt\n"
    "           というファイルに書き出されます\n";
const std::string table_first_line = " 得点分布ファイル> scores.tbl.txt\n";

// What the screen and the table file show next, after the count lines.
const std::string screen_next = "          最 高 点>";
const std::string table_next = "最 高 点：";

std::string repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// Text shorter than `length` comes back whole, so output that breaks off early fails the
// comparison instead of throwing.
std::string head(const std::string& text, std::size_t length) { return text.substr(0, length); }

TEST(ScoreCounts, CountLinesOnTheScreenAndInTheTableFile) {
  struct row {
    const char* what;
    std::string data;
    std::string screen_counts;
    std::string table_counts;
  };
  // A blank line counts as nothing and a rejected line as an error, but a lone comma is an empty
  // entry that counts as a score: 55, 72, 38 and the comma make 4, 欠席 and NA the 2 errors. With no
  // errors the error line is left out. Its number has 3 places on the screen and 4 in the table
  // file, so 1234 shows as *** on the one and in full in the other.
  const row rows[] = {
      {"no errors", "55\n72\n38\n90\n61\n",
       "\n          受験者数>     5\n",
       "\n受験者数：\t     5\n"},
      {"empty file", "",
       "\n          受験者数>     0\n",
       "\n受験者数：\t     0\n"},
      {"blank lines only", "\n  \n\t\n",
       "\n          受験者数>     0\n",
       "\n受験者数：\t     0\n"},
      {"absent, junk and blank lines", "55\n欠席\n72\nNA\n\n38\n,\n",
       "\n          受験者数>     4\n          エラー/欠席>  2 (受験者数に含まない)\n",
       "\n受験者数：\t     4\nエラー/欠席>\t   2\n"},
      {"only rejected lines", "x\ny\n",
       "\n          受験者数>     0\n          エラー/欠席>  2 (受験者数に含まない)\n",
       "\n受験者数：\t     0\nエラー/欠席>\t   2\n"},
      {"999 errors", repeated("x\n", 999) + "70\n",
       "\n          受験者数>     1\n          エラー/欠席>999 (受験者数に含まない)\n",
       "\n受験者数：\t     1\nエラー/欠席>\t 999\n"},
      {"1234 errors: too wide for the screen", repeated("x\n", 1234) + "70\n",
       "\n          受験者数>     1\n          エラー/欠席>*** (受験者数に含まない)\n",
       "\n受験者数：\t     1\nエラー/欠席>\t1234\n"},
      {"10000 errors: too wide for the table file too", repeated("x\n", 10000) + "70\n",
       "\n          受験者数>     1\n          エラー/欠席>*** (受験者数に含まない)\n",
       "\n受験者数：\t     1\nエラー/欠席>\t****\n"},
      {"9999 scores among junk and blank lines",
       "oops\n" + repeated("70\n", 5000) + "\n\n欠席\n" + repeated("80\n", 4999) + "x\n\n",
       "\n          受験者数>  9999\n          エラー/欠席>  3 (受験者数に含まない)\n",
       "\n受験者数：\t  9999\nエラー/欠席>\t   3\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    const run_result result = run_to_end(dir, "scores.csv", r.data, normal_keyboard);
    // Ending on the next label makes a row fail when an error line appears that should not be
    // there.
    const std::string screen = banner_and_prompt() + announcement + r.screen_counts + screen_next;
    EXPECT_SAME_TEXT(head(result.screen, screen.size()), screen);
    const std::string table = table_first_line + r.table_counts + table_next;
    EXPECT_SAME_TEXT(head(dir.read("scores.tbl.txt"), table.size()), table);
  }
}

const std::string capacity_lines =
    "\n"
    "\n"
    " ゲッ! データ数がメモリを超えたよ:10000\n"
    " こんな多のか… ソラキまで連絡して下さい．\n";

TEST(CapacityStop, TheTenThousandthScoreStopsTheRun) {
  struct row {
    const char* what;
    std::string data;
  };
  // Blank and rejected lines do not bring the limit nearer, but an empty entry does: in the third
  // row it is score number 10000.
  const row rows[] = {
      {"exactly 10000 scores", repeated("70\n", 10000)},
      {"10000 scores, the last without a line end", repeated("70\n", 9999) + "70"},
      {"9999 scores and an empty entry", repeated("70\n", 9999) + ",\n"},
      {"more than 10000 scores, among junk", "x\n" + repeated("70\n\n", 10000) + "junk\n" + repeated("1\n", 50)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    const run_result result = run_to_end(dir, "scores.csv", r.data, "scores.csv\nbye\n");
    EXPECT_SAME_TEXT(result.screen, banner_and_prompt() + announcement + capacity_lines);
    // The stop comes before any count is written, so the table file holds its first line and
    // nothing more.
    EXPECT_SAME_TEXT(dir.read("scores.tbl.txt"), table_first_line);
  }
}

TEST(CapacityStop, EndOfInputDuringItsWaitIsFatal) {
  for (const std::string keyboard : {"scores.csv\n", "scores.csv\nno line end"}) {
    SCOPED_TRACE(keyboard);
    scratch_dir dir;
    dir.write("scores.csv", repeated("70\n", 10000));
    const run_result result = run_scoredist(dir, keyboard);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_SAME_TEXT(result.screen, banner_and_prompt() + announcement + capacity_lines);
    const std::string reason = "scoredist: 実行時エラー: End of file\n";
    EXPECT_TRUE(result.errors.ends_with(reason)) << result.errors;
    EXPECT_SAME_TEXT(dir.read("scores.tbl.txt"), table_first_line);
  }
}

}  // namespace
}  // namespace scoredist::e2e
