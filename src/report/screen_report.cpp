/*
 * Writes the dialogue's texts to the screen by pairing fixed line layouts with values from the
 * caller's records. The layouts are static locals, built on a function's first call and reused
 * afterwards. They go to write_record, whose values fill the number and name fields from left to
 * right. The functions share nothing but the destination they are given, so the caller's order of
 * calls is the order on the screen.
 */
#include "report/screen_report.h"

#include "textio/record_writer.h"

namespace scoredist {

void write_banner(destination& screen) {
  static constexpr std::string_view rule = " ------------------------------------";
  // Written in array order. A line_break inside a record starts a new line within it, so the first
  // element gives two line ends before the rule.
  static const field_list lines[] = {
      record({line_break(), line_break(), text(rule)}),
      record({text(" ■■  得点分布の作成を行います  ■■")}),
      record({text(rule)}),
      record({text(" v8.1 [170309] UTF-8")}),
      record({line_break(), text(" データは CSV 形式で各行１データです．")}),
      record({spaces(4), text("▽ 並べ替えの必要はありません")}),
      record({spaces(4), text("▽ 100点以上、小数点の取り扱いもOKです")}),
      record({line_break(), spaces(6), text("例："), spaces(3), text("23")}),
      record({spaces(13), text("63.3")}),
      record({spaces(13), text("120")}),
      record({spaces(13), text("73")}),
      record({spaces(13), text("...")}),
  };
  for (const field_list& line : lines) write_record(screen, line);
}

void write_data_file_prompt(destination& screen) {
  static const field_list question = prompt({line_break(), spaces(10), text("> データファイル名: ")});
  write_record(screen, question);
}

void write_no_dot_message(destination& screen) {
  static const field_list line1 =
      record({line_break(), text(" Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！")});
  static const field_list line2 = record({text(" Oh No> MS-DOSのようにドット\".\"を含む名前に変更してください．")});
  write_record(screen, line1);
  write_record(screen, line2);
}

void write_announcement(destination& screen, std::string_view table_file_name) {
  // whole_text takes its text from the value list, here the file name. The ten spaces after the
  // break indent the second half of the sentence.
  static const field_list announcement = record(
      {line_break(), text(" 得点分布は "), whole_text(), line_break(), spaces(10), text(" というファイルに書き出されます")});
  write_record(screen, announcement, {table_file_name});
}

void write_capacity_message(destination& screen, std::int32_t capacity) {
  // The capacity fills the one integer field, so the limit shown follows the caller's value and
  // not a number fixed in the text.
  static const field_list line1 =
      record({line_break(), line_break(), text(" ゲッ! データ数がメモリを超えたよ:"), integer_field(5)});
  static const field_list line2 = record({text(" こんな多のか… ソラキまで連絡して下さい．")});
  write_record(screen, line1, {capacity});
  write_record(screen, line2);
}

void write_screen_examinees(destination& screen, const score_tally& counts) {
  static const field_list line = record({line_break(), spaces(10), text("受験者数>"), integer_field(6)});
  write_record(screen, line, {counts.score_count});
}

void write_screen_errors(destination& screen, const score_tally& counts) {
  // The wording tells the user that this count is not part of the examinee count: the two figures
  // stand side by side, not as a total and its share.
  static const field_list line =
      record({spaces(10), text("エラー/欠席>"), integer_field(3), text(" (受験者数に含まない)")});
  // A count of 0 writes nothing at all, not even a blank line.
  if (counts.error_count > 0) write_record(screen, line, {counts.error_count});
}

void write_screen_summary(destination& screen, const summary& stats) {
  // Width 7 with one decimal and width 8 with two both leave five columns before the point (7-1-1
  // and 8-2-1), so the four decimal points line up.
  static const field_list lines[] = {
      record({spaces(10), text("最 高 点>"), fixed_field(7, 1)}),
      record({spaces(10), text("最 低 点>"), fixed_field(7, 1)}),
      record({spaces(10), text("平 均 点>"), fixed_field(8, 2)}),
      record({spaces(10), text("標準偏差>"), fixed_field(8, 2)}),
  };
  // In the order of the lines above: lines[i] is the label of figures[i]. A new figure needs an
  // entry in both arrays and a higher loop bound.
  const float figures[] = {stats.max, stats.min, stats.mean, stats.sd};
  for (std::size_t i = 0; i < 4; ++i) write_record(screen, lines[i], {figures[i]});
}

void write_range_question(destination& screen, const score_range& current) {
  static const field_list heading = record({line_break(), text(" ■ 得点幅の最小値と最大値を入力します．")});
  // The bounds are values and not text, so the line names whatever range `current` holds when the
  // question is asked.
  static const field_list keeps = record(
      {text("   リターンするとこの範囲になります："), fixed_field(5, 0), spaces(1), text("〜"), fixed_field(5, 0)});
  write_record(screen, heading);
  write_record(screen, keeps, {current.low, current.high});
}

void write_range_prompt(destination& screen) {
  static const field_list question = prompt({line_break(), spaces(10), text(" > 最小値, 最大値: ")});
  write_record(screen, question);
}

void write_range_echo(destination& screen, const score_range& taken) {
  // Zero decimals affect only what is shown; `taken` keeps any fraction it has.
  static const field_list echo = record({spaces(10), text("得点幅："), fixed_field(7, 0), text(" -"), fixed_field(7, 0)});
  write_record(screen, echo, {taken.low, taken.high});
}

void write_block_count_question(destination& screen) {
  static const field_list heading =
      record({line_break(), text(" ■ 分布をいくつのブロックに分けて求めるか分割数を入力します．")});
  static const field_list hint = record({text("   グラフがきれいな分布パターンになるまでmini mapを"), line_break(),
                                         text("   見ながら何度か繰り返す必要があるります．")});
  write_record(screen, heading);
  write_record(screen, hint);
}

void write_block_count_prompt(destination& screen) {
  // The default of 10 is plain text here, unlike the range question's bounds. If the default
  // changes, this text must change with it.
  static const field_list question = prompt({line_break(), spaces(10), text(" > 分割数 (リターンすると = 10)：")});
  write_record(screen, question);
}

void write_mini_map_heading(destination& screen, const star_scales& scales) {
  // One record gives both the scale line and the column names. Of the scales, only per_screen_star
  // is used.
  static const field_list heading =
      record({line_break(), spaces(3), text("おおよその分布   (* ="), fixed_field(5, 1), text(" 人)"), line_break(),
              spaces(10), text("Block  平均点  人数   mini map")});
  write_record(screen, heading, {scales.per_screen_star});
}

void write_mini_map_hints(destination& screen) {
  // A jagged graph calls for fewer blocks and a flat one for more. The breaks inside the one
  // record put each hint on its own line.
  static const field_list hints = record({line_break(), spaces(3),
                                          text("★きれいな分布なっていなければ分割数を変更してもう一度計算して下さい．"),
                                          line_break(), spaces(5), text("・グラフがギザギザしている → 分割数を減らす"),
                                          line_break(), spaces(5), text("・グラフがのっぺりしている → 分割数を増やす")});
  write_record(screen, hints);
}

void write_saved_message(destination& screen, std::string_view table_file_name) {
  static const field_list saved = record({line_break(), line_break(), text(" 得点分布は  "), whole_text(), line_break(),
                                          spaces(5), text("というファイルに保存しました． ")});
  static const field_list press_return = record({line_break(), spaces(30), text("★★よければリターンしてください★★")});
  write_record(screen, saved, {table_file_name});
  write_record(screen, press_return);
}

// Only writes the line; waiting for Return is left to the caller.
void write_close_window_prompt(destination& screen) {
  static const field_list line = record({line_break(), text(" リターンを押すとこのウィンドウを閉じます．")});
  write_record(screen, line);
}

}  // namespace scoredist
