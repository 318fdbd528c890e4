// The screen's and the table file's writers, each a function of a record and a
// destination, written into memory and read back as text.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "report/screen_report.h"
#include "report/table_report.h"
#include "test_lines.h"
#include "textio/destination.h"

namespace scoredist {
namespace {

// Runs `write` on a fresh memory destination and returns the text left pending in it. The text is
// copied into a string because `memory` ends with this call.
std::string written(const std::function<void(destination&)>& write) {
  destination memory = make_memory_destination();
  write(memory);
  return std::string(destination_pending(memory));
}

// The left margin of the screen's lines. Being a std::string, it lets + join the literals on both
// sides.
const std::string tens(10, ' ');

TEST(Report, CountLinesFollowTheTally) {
  struct row {
    const char* name;
    score_tally counts;
    std::string screen;
    std::string table;
  };
  // The tally's first number goes to the examinee line, the second to the error line, which is
  // left out at 0. The error field has 3 columns on the screen and 4 in the table, so 1000 fits
  // only the latter.
  const row rows[] = {
      {"no rejected entry: no error lines", {38, 0, false, 0}, "\n" + tens + "受験者数>    38\n", "\n受験者数：\t    38\n"},
      {"two rejected entries", {38, 2, false, 0},
       "\n" + tens + "受験者数>    38\n" + tens + "エラー/欠席>  2 (受験者数に含まない)\n",
       "\n受験者数：\t    38\nエラー/欠席>\t   2\n"},
      {"1000 rejected entries: too wide for the screen's field, not for the table's", {0, 1000, false, 0},
       "\n" + tens + "受験者数>     0\n" + tens + "エラー/欠席>*** (受験者数に含まない)\n",
       "\n受験者数：\t     0\nエラー/欠席>\t1000\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // One destination takes both writers, so the order of the lines is checked too.
    EXPECT_SAME_TEXT(written([&](destination& to) {
                       write_screen_examinees(to, r.counts);
                       write_screen_errors(to, r.counts);
                     }),
                     r.screen);
    EXPECT_SAME_TEXT(written([&](destination& to) {
                       write_table_examinees(to, r.counts);
                       write_table_errors(to, r.counts);
                     }),
                     r.table);
  }
}

TEST(Report, SummaryOnTheScreenAndInTheTableFile) {
  // Highest and lowest keep one place, mean and deviation two: 68.44737 becomes 68.45 and 15.7284
  // becomes 15.73. The screen has two more blanks in front of the numbers.
  const summary stats{95.0f, 24.0f, 68.44737f, 15.7284f};
  EXPECT_SAME_TEXT(written([&](destination& to) { write_screen_summary(to, stats); }),
                   tens + "最 高 点>   95.0\n" + tens + "最 低 点>   24.0\n" + tens + "平 均 点>   68.45\n" + tens +
                       "標準偏差>   15.73\n");
  EXPECT_SAME_TEXT(written([&](destination& to) { write_table_summary(to, stats); }),
                   "最 高 点：\t 95.0\n最 低 点：\t 24.0\n平 均 点：\t 68.45\n標準偏差：\t 15.73\n");
  // One score: the standard deviation is not a number.
  const summary one{70.0f, 70.0f, 70.0f, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_SAME_TEXT(written([&](destination& to) { write_table_summary(to, one); }),
                   "最 高 点：\t 70.0\n最 低 点：\t 70.0\n平 均 点：\t 70.00\n標準偏差：\t   NaN\n");
}

TEST(Report, RangeQuestionPromptAndEcho) {
  // The prompt ends without a line break, so the answer is typed on its line.
  EXPECT_SAME_TEXT(written([](destination& to) {
                     write_range_question(to, {0.0f, 100.0f});
                     write_range_prompt(to);
                   }),
                   "\n ■ 得点幅の最小値と最大値を入力します．\n   リターンするとこの範囲になります：   0. 〜 100.\n\n" +
                       tens + " > 最小値, 最大値: ");
  // With no decimals -0.4 rounds to zero but keeps its sign, "-0."; "1234567." needs eight
  // characters and the field has seven, hence the asterisks.
  EXPECT_SAME_TEXT(written([](destination& to) { write_range_echo(to, {-0.4f, 1234567.0f}); }),
                   tens + "得点幅：    -0. -*******\n");
}

TEST(Report, MiniMapHeadingShowsExamineesPerStar) {
  star_scales scales;
  // 43 / 30 is 1.433..., which the heading rounds to 1.4.
  scales.per_screen_star = 43.0f / 30.0f;
  EXPECT_SAME_TEXT(written([&](destination& to) { write_mini_map_heading(to, scales); }),
                   "\n   おおよその分布   (* =  1.4 人)\n" + tens + "Block  平均点  人数   mini map\n");
}

}  // namespace
}  // namespace scoredist
