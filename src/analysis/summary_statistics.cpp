#include "analysis/summary_statistics.h"

#include <cfloat>
#include <cmath>

#include "textio/record_writer.h"

// Every figure must be rounded to single precision after each operation.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use wider intermediates");

namespace scoredist {

summary summarize(std::span<const float> scores) {
  summary s;
  s.max = 0.0f;
  s.min = 99999.0f;
  float sum = 0.0f;
  for (const float x : scores) {
    if (x > s.max) s.max = x;
    if (x < s.min) s.min = x;
    sum = sum + x;
  }
  const auto count = static_cast<std::int32_t>(scores.size());
  s.mean = sum / static_cast<float>(count);

  float acc = 0.0f;
  for (const float x : scores) {
    const float d = x - s.mean;
    const float square = d * d;
    acc = acc + square;
  }
  // With one score this is 0/0 (NaN); with none, 0/-1 (negative zero).
  const float q = acc / static_cast<float>(count - 1);
  s.sd = std::sqrt(q);
  return s;
}

float deviation_value(float v, float mean, float sd) {
  const float difference = v - mean;
  const float scaled = difference * 10.0f;
  const float ratio = scaled / sd;
  return ratio + 50.0f;
}

void summarize_scores(run_state& st) {
  const summary s = summarize(std::span<const float>(st.xp.data() + 1, static_cast<std::size_t>(st.score_count)));
  st.score_max = s.max;
  st.score_min = s.min;
  st.score_mean = s.mean;
  st.score_sd = s.sd;
}

void write_summary(run_state& st) {
  static const field_list screen_lines[] = {
      record({spaces(10), text("最 高 点>"), fixed_field(7, 1)}),
      record({spaces(10), text("最 低 点>"), fixed_field(7, 1)}),
      record({spaces(10), text("平 均 点>"), fixed_field(8, 2)}),
      record({spaces(10), text("標準偏差>"), fixed_field(8, 2)}),
  };
  static const field_list table_lines[] = {
      record({text("最 高 点："), text(tab_separator), fixed_field(5, 1)}),
      record({text("最 低 点："), text(tab_separator), fixed_field(5, 1)}),
      record({text("平 均 点："), text(tab_separator), fixed_field(6, 2)}),
      record({text("標準偏差："), text(tab_separator), fixed_field(6, 2)}),
  };
  const float figures[] = {st.score_max, st.score_min, st.score_mean, st.score_sd};
  for (std::size_t i = 0; i < 4; ++i) write_record(st.screen, screen_lines[i], {figures[i]});
  for (std::size_t i = 0; i < 4; ++i) write_record(st.table, table_lines[i], {figures[i]});
}

void fill_deviation_values(run_state& st) {
  for (std::int32_t i = 1; i <= st.score_count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    st.sig[slot] = deviation_value(st.xp[slot], st.score_mean, st.score_sd);
  }
}

}  // namespace scoredist
