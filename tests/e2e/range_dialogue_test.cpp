#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace scoredist::e2e {
namespace {

const std::string ten_spaces(10, ' ');

// What every run with the data file scores.csv shows and writes before its counts.
const std::string announcement =
    "\n 得点分布は scores.tbl.txt\n" + ten_spaces + " というファイルに書き出されます\n";
const std::string table_first_line = " 得点分布ファイル> scores.tbl.txt\n";

// The four figures as their fields render them: screen widths 7, 7, 8, 8 and
// table-file widths 5, 5, 6, 6.
struct figures {
  const char* max;
  const char* min;
  const char* mean;
  const char* sd;
};

std::string screen_statistics(const figures& f) {
  return ten_spaces + "最 高 点>" + f.max + "\n" + ten_spaces + "最 低 点>" + f.min + "\n" + ten_spaces + "平 均 点>" +
         f.mean + "\n" + ten_spaces + "標準偏差>" + f.sd + "\n";
}

std::string table_statistics(const figures& f) {
  return std::string("最 高 点：\t") + f.max + "\n最 低 点：\t" + f.min + "\n平 均 点：\t" + f.mean + "\n標準偏差：\t" +
         f.sd + "\n";
}

// From the range heading to the range prompt, which stays open. `default_high` is the
// 5-wide field of the default upper end.
std::string range_question(const std::string& default_high) {
  return "\n ■ 得点幅の最小値と最大値を入力します．\n"
         "   リターンするとこの範囲になります：   0. 〜" +
         default_high + "\n\n" + ten_spaces + " > 最小値, 最大値: ";
}

// From the block heading to the block prompt, which stays open.
const std::string block_question =
    "\n ■ 分布をいくつのブロックに分けて求めるか分割数を入力します．\n"
    "   グラフがきれいな分布パターンになるまでmini mapを\n"
    "   見ながら何度か繰り返す必要があるります．\n"
    "\n" +
    ten_spaces + " > 分割数 (リターンすると = 10)：";

std::string echo(const std::string& low, const std::string& high) {
  return ten_spaces + "得点幅：" + low + " -" + high + "\n";
}

// The screen from the range heading up to the line end that opens the mini map heading.
std::string dialogue_part(const std::string& screen, std::size_t from) {
  const std::size_t end = screen.find("\n   おおよその分布", from);
  if (end == std::string::npos) {
    ADD_FAILURE() << "no mini map heading on the screen";
    return screen.substr(from);
  }
  return screen.substr(from, end - from);
}

const std::string end_of_file_reason = "scoredist: 実行時エラー: End of file\n";

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string many_lines(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

TEST(StatisticsLines, ScreenAndTableFileShowTheFourFigures) {
  struct row {
    const char* name;
    std::string data;
    std::string screen_counts;
    std::string table_counts;
    figures on_screen;
    figures in_table;
    std::string default_high;
  };
  const row rows[] = {
      {"worked example with one absentee",
       "55\n72\n欠席\n38\n90\n61\n",
       "\n" + ten_spaces + "受験者数>     5\n" + ten_spaces + "エラー/欠席>  1 (受験者数に含まない)\n",
       "\n受験者数：\t     5\nエラー/欠席>\t   1\n",
       {"   90.0", "   38.0", "   63.20", "   19.38"},
       {" 90.0", " 38.0", " 63.20", " 19.38"},
       " 100."},
      {"a NaN score",
       "50\nnan\n",
       "\n" + ten_spaces + "受験者数>     2\n",
       "\n受験者数：\t     2\n",
       {"   50.0", "   50.0", "     NaN", "     NaN"},
       {" 50.0", " 50.0", "   NaN", "   NaN"},
       "  50."},
      // The starting values stand; 99999.0 just fills the screen field and overflows the file's.
      {"no scores",
       "",
       "\n" + ten_spaces + "受験者数>     0\n",
       "\n受験者数：\t     0\n",
       {"    0.0", "99999.0", "     NaN", "   -0.00"},
       {"  0.0", "*****", "   NaN", " -0.00"},
       "  50."},
      {"scores of 1000 and more",
       "1000\n1200\n",
       "\n" + ten_spaces + "受験者数>     2\n",
       "\n受験者数：\t     2\n",
       {" 1200.0", " 1000.0", " 1100.00", "  141.42"},
       {"*****", "*****", "******", "141.42"},
       " 500."},
      {"all negative",
       "-5\n-3\n",
       "\n" + ten_spaces + "受験者数>     2\n",
       "\n受験者数：\t     2\n",
       {"    0.0", "   -5.0", "   -4.00", "    1.41"},
       {"  0.0", " -5.0", " -4.00", "  1.41"},
       "  50."},
      // The mean is 0.099990293, a little below 0.1, and still shows as 0.10.
      {"9999 scores of 0.1",
       many_lines("0.1\n", 9999),
       "\n" + ten_spaces + "受験者数>  9999\n",
       "\n受験者数：\t  9999\n",
       {"    0.1", "    0.1", "    0.10", "    0.00"},
       {"  0.1", "  0.1", "  0.10", "  0.00"},
       "  50."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    const run_result result = run_to_end(dir, "scores.csv", r.data, "scores.csv\n\n\n\n");

    const std::string head = banner_and_prompt() + announcement + r.screen_counts + screen_statistics(r.on_screen);
    ASSERT_SAME_TEXT(result.screen.substr(0, head.size()), head);
    EXPECT_SAME_TEXT(dialogue_part(result.screen, head.size()), range_question(r.default_high) + block_question);

    const std::string table_head = table_first_line + r.table_counts + table_statistics(r.in_table);
    const std::string table = dir.read("scores.tbl.txt");
    EXPECT_SAME_TEXT(table.substr(0, table_head.size()), table_head);
  }
}

const std::string example_data = "55\n72\n38\n90\n61\n";
const std::string example_head =
    banner_and_prompt() + announcement + "\n" + ten_spaces + "受験者数>     5\n" +
    screen_statistics({"   90.0", "   38.0", "   63.20", "   19.38"});
const std::string example_table = table_first_line + "\n受験者数：\t     5\n" +
                                  table_statistics({" 90.0", " 38.0", " 63.20", " 19.38"});

TEST(RangeDialogue, TwoOrMoreValuesReplaceTheRangeAndAreEchoed) {
  struct row {
    std::string range_answer;
    std::string block_answer;
    std::string shown_after_answer;  // empty: the defaults stay and nothing is echoed
  };
  const row rows[] = {
      {"", "", ""},
      {"80", "10", ""},  // a single value is dropped without a word
      {"0 100", "", echo("     0.", "   100.")},
      {"0, 100", "5 8", echo("     0.", "   100.")},
      {"0 , 100", "", echo("     0.", "     0.")},  // three fields: 0, 0 and 100
      {"100 0", "", echo("   100.", "     0.")},
      {"10 90 30", "3", echo("    10.", "    90.")},
      {"-20.5 60.5", "4", echo("   -21.", "    61.")},  // halves round away from zero
  };
  for (const row& r : rows) {
    SCOPED_TRACE("range \"" + r.range_answer + "\", blocks \"" + r.block_answer + "\"");
    scratch_dir dir;
    const run_result result = run_to_end(dir, "scores.csv", example_data, "scores.csv\n" + r.range_answer + "\n" + r.block_answer + "\n\n");
    ASSERT_SAME_TEXT(result.screen.substr(0, example_head.size()), example_head);
    EXPECT_SAME_TEXT(dialogue_part(result.screen, example_head.size()),
              range_question(" 100.") + r.shown_after_answer + block_question);
    // The dialogue writes nothing to the table file: the block table follows the statistics.
    EXPECT_SAME_TEXT(dir.read("scores.tbl.txt").substr(0, example_table.size()), example_table);
  }
}

TEST(RangeDialogue, EndOfInputAtEitherPromptIsFatal) {
  struct row {
    const char* name;
    std::string keyboard;
    std::string screen_after_statistics;
  };
  const row rows[] = {
      {"at the range prompt", "scores.csv\n", range_question(" 100.")},
      {"at the block prompt", "scores.csv\n\n", range_question(" 100.") + block_question},
      // An answer cut off by the end of input still counts; the next read meets the end.
      {"after an unfinished range answer", "scores.csv\n0 100",
       range_question(" 100.") + echo("     0.", "   100.") + block_question},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    dir.write("scores.csv", example_data);
    const run_result result = run_scoredist(dir, r.keyboard);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(ends_with(result.errors, end_of_file_reason)) << result.errors;
    EXPECT_SAME_TEXT(result.screen, example_head + r.screen_after_statistics);
    EXPECT_SAME_TEXT(dir.read("scores.tbl.txt"), example_table);
  }
}

}  // namespace
}  // namespace scoredist::e2e
