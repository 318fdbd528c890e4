#include "report/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/number_render.h"
#include "textio/numeric.h"

namespace scoredist {
namespace {

// The plot area inside the picture.
constexpr float left = 64.0f;
constexpr float right = 24.0f;
constexpr float top = 56.0f;
constexpr float bottom = 72.0f;
constexpr float plot_width = picture_width - left - right;
constexpr float plot_height = picture_height - top - bottom;

// A coordinate or a length, one decimal, by the program's own renderer.
std::string number(float v) { return fixed_text(v, 1); }

// Text for an SVG element: the markup characters escaped, and every byte that does not
// belong to well-formed UTF-8, or is a control character, shown as U+FFFD, so that any
// name a teacher typed gives a picture that opens.
std::string xml_text(std::string_view bytes) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += (c < 0x20 || c == 0x7f) ? replacement : std::string_view(&bytes[i], 1);
      }
      ++i;
      continue;
    }
    // The length of the sequence a lead byte opens, and the range of its second byte
    // that keeps it shortest and off the surrogates.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    bool well_formed = length != 0 && i + length <= bytes.size();
    for (std::size_t k = 1; well_formed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      well_formed = k == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
    }
    if (well_formed) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += replacement;
      ++i;
    }
  }
  return out;
}

// A step for the count axis: 1, 2 or 5 times a power of ten, giving at most about five
// steps up to `largest`.
std::int64_t count_step(std::int64_t largest) {
  std::int64_t step = 1;
  for (;;) {
    for (const std::int64_t factor : {1, 2, 5}) {
      if (largest <= 5 * step * factor) return step * factor;
    }
    step *= 10;
  }
}

// The same for a score axis of `span` whole numbers, about ten steps.
std::int64_t score_step(float span) {
  std::int64_t step = 1;
  for (;;) {
    for (const std::int64_t factor : {1, 2, 5}) {
      if (span <= 10.0f * static_cast<float>(step * factor)) return step * factor;
    }
    step *= 10;
  }
}

void begin_picture(destination& to, std::string_view title, std::string_view what) {
  destination_append(to, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(picture_width) + "\" height=\"" +
                 number(picture_height) + "\" viewBox=\"0 0 " + number(picture_width) + " " + number(picture_height) +
                 "\" font-family=\"sans-serif\">\n");
  destination_append(to, "<title>" + xml_text(title) + " " + std::string(what) + "</title>\n");
  destination_append(to, "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
  destination_append(to, "<text class=\"title\" x=\"" + number(left) + "\" y=\"28\" font-size=\"18\">" + xml_text(title) + " " +
                 std::string(what) + "</text>\n");
}

void end_picture(destination& to) { destination_append(to, "</svg>\n"); }

// The count axis from 0 to `largest` (at least 1), its grid lines and labels; returns
// the count at the top of the axis.
std::int64_t count_axis(destination& to, std::int32_t largest) {
  const std::int64_t step = count_step(std::max<std::int64_t>(largest, 1));
  const std::int64_t axis_top = (std::max<std::int64_t>(largest, 1) + step - 1) / step * step;
  for (std::int64_t n = 0; n <= axis_top; n += step) {
    const float y = top + plot_height - static_cast<float>(n) / static_cast<float>(axis_top) * plot_height;
    destination_append(to, "<line class=\"grid\" x1=\"" + number(left) + "\" x2=\"" + number(left + plot_width) + "\" y1=\"" +
                   number(y) + "\" y2=\"" + number(y) + "\" stroke=\"#dddddd\"/>\n");
    destination_append(to, "<text class=\"count-label\" x=\"" + number(left - 8.0f) + "\" y=\"" + number(y + 4.0f) +
                   "\" font-size=\"12\" text-anchor=\"end\">" + integer_text(static_cast<std::int32_t>(n)) + "</text>\n");
  }
  destination_append(to, "<text x=\"16\" y=\"" + number(top + plot_height / 2.0f) +
                 "\" font-size=\"13\" transform=\"rotate(-90 16 " + number(top + plot_height / 2.0f) +
                 ")\" text-anchor=\"middle\">人数</text>\n");
  destination_append(to, "<text x=\"" + number(left + plot_width / 2.0f) + "\" y=\"" + number(picture_height - 14.0f) +
                 "\" font-size=\"13\" text-anchor=\"middle\">得点</text>\n");
  destination_append(to, "<line x1=\"" + number(left) + "\" x2=\"" + number(left + plot_width) + "\" y1=\"" +
                 number(top + plot_height) + "\" y2=\"" + number(top + plot_height) + "\" stroke=\"#000000\"/>\n");
  return axis_top;
}

void bar(destination& to, float x, float width, std::int32_t n, std::int64_t axis_top, std::string_view name,
         std::string_view tip) {
  const float height = static_cast<float>(n) / static_cast<float>(axis_top) * plot_height;
  destination_append(to, "<rect class=\"bar\" " + std::string(name) + " data-n=\"" + integer_text(n) + "\" x=\"" + number(x) +
                 "\" y=\"" + number(top + plot_height - height) + "\" width=\"" + number(width) + "\" height=\"" +
                 number(height) + "\" fill=\"#4a78b5\"><title>" + std::string(tip) + "</title></rect>\n");
}

// The mean and the mean plus and minus one standard deviation, where `x_of` puts them
// inside the plot; a figure that is not a number, or falls outside, is not marked.
template <typename X>
void mean_marks(destination& to, const summary& stats, X&& x_of) {
  struct mark {
    float value;
    const char* label;
    const char* dashes;
  };
  const float below = stats.mean - stats.sd;
  const float above = stats.mean + stats.sd;
  const mark marks[] = {{below, "−1SD", "6 4"}, {stats.mean, "平均", ""}, {above, "+1SD", "6 4"}};
  for (const mark& m : marks) {
    const float x = x_of(m.value);
    if (!(x >= left && x <= left + plot_width)) continue;
    destination_append(to, "<line class=\"mark\" data-mark=\"" + std::string(m.label) + "\" x1=\"" + number(x) + "\" x2=\"" +
                   number(x) + "\" y1=\"" + number(top - 6.0f) + "\" y2=\"" + number(top + plot_height) +
                   "\" stroke=\"#c0392b\"" +
                   (*m.dashes != '\0' ? " stroke-dasharray=\"" + std::string(m.dashes) + "\"" : std::string()) +
                   "/>\n");
    destination_append(to, "<text x=\"" + number(x) + "\" y=\"" + number(top - 10.0f) +
                   "\" font-size=\"11\" fill=\"#c0392b\" text-anchor=\"middle\">" + m.label + "</text>\n");
  }
  destination_append(to, "<text class=\"figures\" x=\"" + number(left + plot_width) + "\" y=\"28\" font-size=\"12\" "
                 "text-anchor=\"end\">平均点 " + fixed_text(stats.mean, 2) + " ／ 標準偏差 " + fixed_text(stats.sd, 2) +
                 "</text>\n");
}

// A bound as the table file shows it: truncated toward zero, or *** beyond the integers.
std::string bound_text(float bound) {
  const std::optional<std::int32_t> whole = truncate_to_int32(bound);
  return whole ? integer_text(*whole) : std::string("***");
}

}  // namespace

void write_block_chart_svg(destination& to, std::string_view title, const block_figures& blocks, const summary& stats) {
  begin_picture(to, title, "ブロックごとの人数");
  const block_rule& rule = blocks.rule;
  const std::int64_t axis_top = count_axis(to, blocks.scales.largest_head_count);
  if (rule.block_count < 1) {
    end_picture(to);
    return;
  }
  const float block_span = plot_width / static_cast<float>(rule.block_count);

  // The bounds under the axis: every one for a few blocks, about ten for many.
  const std::int32_t every = rule.block_count <= 20 ? 1 : (rule.block_count + 9) / 10;
  std::vector<std::pair<std::int32_t, float>> labels;  // the bound's place in blocks, its value
  for_each_block_row(blocks, [&](const block_row& row) {
    const std::int32_t at = row.number - 1;
    if (at % every == 0) labels.emplace_back(at, row.p1);
    if (row.number == rule.block_count) labels.emplace_back(rule.block_count, row.p2);
  });
  for (const auto& [at, value] : labels) {
    const float x = left + static_cast<float>(at) * block_span;
    destination_append(to, "<line x1=\"" + number(x) + "\" x2=\"" + number(x) + "\" y1=\"" + number(top + plot_height) +
                   "\" y2=\"" + number(top + plot_height + 5.0f) + "\" stroke=\"#000000\"/>\n");
    destination_append(to, "<text class=\"bound\" x=\"" + number(x) + "\" y=\"" + number(top + plot_height + 20.0f) +
                   "\" font-size=\"12\" text-anchor=\"middle\">" + bound_text(value) + "</text>\n");
  }

  for (const block_row& row : blocks.rows) {
    const float x = left + static_cast<float>(row.number - 1) * block_span;
    const float width = std::max(block_span * 0.84f, 0.6f);
    const std::string tip = "ブロック " + integer_text(row.number) + "（" + bound_text(row.p1) + "〜" + bound_text(row.p2) +
                            "）：" + integer_text(row.n) + " 人";
    bar(to, x + (block_span - width) / 2.0f, width, row.n, axis_top, "data-block=\"" + integer_text(row.number) + "\"", tip);
  }
  // Between two bounds a score lies as far along as it stands between them.
  mean_marks(to, stats, [&](float v) {
    if (!(rule.block_width > 0.0f) || !std::isfinite(rule.range_low)) return -1.0f;
    return left + (v - rule.range_low) / rule.block_width * block_span;
  });
  end_picture(to);
}

void write_score_histogram_svg(destination& to, std::string_view title, const score_chart& chart,
                               const summary& stats) {
  begin_picture(to, title, "得点ごとの人数");
  const std::int64_t axis_top = count_axis(to, chart.largest_score_count);
  // The whole numbers 0 to the top score, each a column; a column k holds the scores from
  // k - 0.505 up to k + 0.495.
  const float span = static_cast<float>(std::max(chart.top_score, 0)) + 1.0f;
  const float column = plot_width / span;
  const std::int64_t step = score_step(span);
  for (std::int64_t k = 0; static_cast<float>(k) < span; k += step) {
    const float x = left + (static_cast<float>(k) + 0.5f) * column;
    destination_append(to, "<line x1=\"" + number(x) + "\" x2=\"" + number(x) + "\" y1=\"" + number(top + plot_height) +
                   "\" y2=\"" + number(top + plot_height + 5.0f) + "\" stroke=\"#000000\"/>\n");
    destination_append(to, "<text class=\"score-label\" x=\"" + number(x) + "\" y=\"" + number(top + plot_height + 20.0f) +
                   "\" font-size=\"12\" text-anchor=\"middle\">" + integer_text(static_cast<std::int32_t>(k)) + "</text>\n");
  }
  for (const chart_row& row : chart.rows) {
    const float width = std::max(column * 0.84f, 0.6f);
    const float x = left + static_cast<float>(row.score) * column + (column - width) / 2.0f;
    bar(to, x, width, row.count, axis_top, "data-score=\"" + integer_text(row.score) + "\"",
        integer_text(row.score) + " 点：" + integer_text(row.count) + " 人");
  }
  mean_marks(to, stats, [&](float v) { return left + (v + 0.505f) * column; });
  end_picture(to);
}

}  // namespace scoredist
