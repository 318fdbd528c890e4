#include "analysis/range_and_blocks.h"

#include <optional>

#include "run/keyboard.h"
#include "textio/numeric.h"
#include "textio/record_writer.h"

namespace scoredist {

float default_range_high(float score_max) {
  for (float high = 50.0f; high <= 400.0f; high += 50.0f) {
    if (score_max <= high) return high;
  }
  return 500.0f;
}

std::int32_t block_count_from_answer(const answer_split& answer) {
  const std::optional<std::int32_t> count = truncate_to_int32(answer.values[0]);
  if (!count || *count <= 2) return 10;
  return *count;
}

float compute_block_width(float low, float high, std::int32_t count) {
  const float span = high - low;
  return span / static_cast<float>(count);
}

void choose_default_range(run_state& st) {
  st.range_low = 0.0f;
  st.range_high = default_range_high(st.score_max);
}

void ask_score_range(run_state& st) {
  static const field_list heading = record({line_break(), text(" ■ 得点幅の最小値と最大値を入力します．")});
  static const field_list current = record(
      {text("   リターンするとこの範囲になります："), fixed_field(5, 0), spaces(1), text("〜"), fixed_field(5, 0)});
  static const field_list question = prompt({line_break(), spaces(10), text(" > 最小値, 最大値: ")});
  static const field_list echo =
      record({spaces(10), text("得点幅："), fixed_field(7, 0), text(" -"), fixed_field(7, 0)});
  write_record(st.screen, heading);
  write_record(st.screen, current, {st.range_low, st.range_high});
  show_prompt(st, question);
  const answer_split answer = alan(read_answer_line(st, "得点幅の答えを読むところ"));
  if (answer.count >= 2) {
    st.range_low = answer.values[0];
    st.range_high = answer.values[1];
    write_record(st.screen, echo, {st.range_low, st.range_high});
  }
}

void ask_block_count(run_state& st) {
  static const field_list heading =
      record({line_break(), text(" ■ 分布をいくつのブロックに分けて求めるか分割数を入力します．")});
  static const field_list hint = record({text("   グラフがきれいな分布パターンになるまでmini mapを"), line_break(),
                                         text("   見ながら何度か繰り返す必要があるります．")});
  static const field_list question = prompt({line_break(), spaces(10), text(" > 分割数 (リターンすると = 10)：")});
  write_record(st.screen, heading);
  write_record(st.screen, hint);
  show_prompt(st, question);
  st.block_count = block_count_from_answer(alan(read_answer_line(st, "分割数の答えを読むところ")));
  st.block_width = compute_block_width(st.range_low, st.range_high, st.block_count);
}

}  // namespace scoredist
