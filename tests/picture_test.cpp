// The pictures as SVG text, written into memory: one bar per block with members and per
// whole-number score, as tall as its count against the axis, the bounds under the axis,
// the mean and one standard deviation either side marked, and any title safe as text.
#include "report/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "textio/destination.h"

namespace scoredist {
namespace {

// Renders into memory and returns a string of its own, so the result outlives the local
// destination.
std::string block_svg(std::string_view title, const block_figures& blocks, const summary& stats) {
  destination to = make_memory_destination();
  write_block_chart_svg(to, title, blocks, stats);
  return std::string(destination_pending(to));
}

std::string histogram_svg(std::string_view title, const score_chart& chart, const summary& stats) {
  destination to = make_memory_destination();
  write_score_histogram_svg(to, title, chart, stats);
  return std::string(destination_pending(to));
}

// The numbers of one bar as read back from the SVG text: n from data-n, height and x from the
// attributes of those names.
struct drawn_bar {
  int n;
  float height;
  float x;
};

// The bars by their key attribute (data-block or data-score).
std::map<int, drawn_bar> bars(const std::string& svg, const std::string& key) {
  std::map<int, drawn_bar> out;
  // The attributes must stand in exactly this order. A height that is negative or not a number
  // does not match, so such a bar is missing from the map and the size checks notice it.
  const std::regex rect("<rect class=\"bar\" " + key +
                        "=\"(-?[0-9]+)\" data-n=\"([0-9]+)\" x=\"([-0-9.]+)\" y=\"[-0-9.]+\" width=\"[0-9.]+\" "
                        "height=\"([0-9.]+)\"");
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
    // Group 4 is the height and group 3 the x, swapped here to suit the field order of drawn_bar.
    // A second bar with the same key replaces the first, so the size of the map counts distinct
    // keys.
    out[std::stoi((*it)[1])] = {std::stoi((*it)[2]), std::stof((*it)[4]), std::stof((*it)[3])};
  }
  return out;
}

// Gives the texts in document order, with entities left as written. The class has to be the first
// attribute and match cls in full.
std::vector<std::string> texts_of_class(const std::string& svg, const std::string& cls) {
  std::vector<std::string> out;
  const std::regex text("<text class=\"" + cls + "\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

// 322, the height of a bar whose count equals the top of the axis. With the axis up to 5, a count
// of 2 stands 128.8 high.
constexpr float plot_height = 450.0f - 56.0f - 72.0f;

TEST(Picture, ABarPerBlockWithMembersAsTallAsItsCount) {
  // Counts 1, 2, 0, 1 and 5 in blocks 1, 2, 4 and 10 of ten; the axis goes up to 5.
  const std::vector<float> scores = {5.0f, 15.0f, 15.5f, 35.0f, 95.0f, 96.0f, 97.0f, 98.0f, 100.0f};
  const std::vector<float> deviations(scores.size(), 50.0f);
  // 100 lies on the upper bound of the tenth block and still counts there, which makes five with
  // 95, 96, 97 and 98.
  const block_figures blocks = compute_block_figures(scores, deviations, block_rule{0.0f, 10.0f, 10});
  const std::string svg = block_svg("scores.csv", blocks, summary{100.0f, 5.0f, 61.83f, 20.0f});
  ASSERT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\""));
  ASSERT_TRUE(svg.ends_with("</svg>\n"));

  const std::map<int, drawn_bar> drawn = bars(svg, "data-block");
  const std::map<int, int> want = {{1, 1}, {2, 2}, {4, 1}, {10, 5}};
  // Equal sizes, together with the lookups below, rule out a bar for an empty block such as the
  // third.
  ASSERT_EQ(drawn.size(), want.size());
  for (const auto& [block, n] : want) {
    SCOPED_TRACE(block);
    ASSERT_TRUE(drawn.contains(block));
    EXPECT_EQ(drawn.at(block).n, n);
    // The tolerance leaves room for a height written with one decimal, which can be off by 0.05.
    EXPECT_NEAR(drawn.at(block).height, plot_height * static_cast<float>(n) / 5.0f, 0.06f);
  }
  EXPECT_LT(drawn.at(1).x, drawn.at(2).x);
  EXPECT_EQ(texts_of_class(svg, "bound"),
            (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
  EXPECT_EQ(texts_of_class(svg, "count-label"), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  for (const char* mark : {"data-mark=\"平均\"", "data-mark=\"−1SD\"", "data-mark=\"+1SD\""}) {
    EXPECT_NE(svg.find(mark), std::string::npos) << mark;
  }
  EXPECT_EQ(texts_of_class(svg, "figures"), (std::vector<std::string>{"平均点 61.83 ／ 標準偏差 20.00"}));
  // A mark beyond the axis is left out.
  const std::string wide = block_svg("scores.csv", blocks, summary{100.0f, 5.0f, 61.83f, 40.0f});
  // 61.83 + 40 is 101.83, past the end of the axis at 100, while 61.83 - 40 is 21.83 and keeps its
  // mark.
  EXPECT_EQ(wide.find("data-mark=\"+1SD\""), std::string::npos);
  EXPECT_NE(wide.find("data-mark=\"−1SD\""), std::string::npos);
}

TEST(Picture, ManyBlocksLabelAboutTenBoundsAndDrawOnlyTheBlocksWithMembers) {
  const std::vector<float> scores = {0.5f, 50.25f, 99.99f};
  const std::vector<float> deviations(scores.size(), 50.0f);
  // Blocks of 1/16, exact in single precision, so that the bounds reach 100.
  const block_figures blocks = compute_block_figures(scores, deviations, block_rule{0.0f, 0.0625f, 1600});
  const std::string svg = block_svg("big.csv", blocks, summary{99.99f, 0.5f, 50.25f, 49.7f});
  EXPECT_EQ(bars(svg, "data-block").size(), 3u);
  const std::vector<std::string> bounds = texts_of_class(svg, "bound");
  // 1600 blocks have 1601 bounds. Only eleven are labelled, and both ends of the axis must be
  // among them.
  EXPECT_EQ(bounds.size(), 11u);
  EXPECT_EQ(bounds.front(), "0");
  EXPECT_EQ(bounds.back(), "100");
}

TEST(Picture, FiguresThatAreNotNumbersAreNotMarked) {
  // One score: the standard deviation is not a number, so only the mean has a mark; no
  // scores at all: no bar and no mark.
  const block_figures one = compute_block_figures(std::vector<float>{70.0f}, std::vector<float>{NAN}, {0.0f, 10.0f, 10});
  const std::string svg = block_svg("one.csv", one, summary{70.0f, 70.0f, 70.0f, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_NE(svg.find("data-mark=\"平均\""), std::string::npos);
  EXPECT_EQ(svg.find("data-mark=\"+1SD\""), std::string::npos);
  const block_figures none = compute_block_figures({}, {}, {0.0f, 10.0f, 10});
  // The figures for no scores: a highest of 0 below a lowest of 99999, and a mean and deviation
  // that are not numbers. None of them may turn into a mark.
  const std::string empty = block_svg("none.csv", none, summary{0.0f, 99999.0f, NAN, NAN});
  EXPECT_TRUE(bars(empty, "data-block").empty());
  EXPECT_EQ(empty.find("data-mark"), std::string::npos);
}

TEST(Picture, TheHistogramHasAColumnPerWholeNumberScore) {
  // 72 and 72.4 share the column for 72, the only one with a count of 2.
  const std::vector<float> scores = {55.0f, 72.0f, 72.4f, 100.0f, 38.0f, 90.0f, 61.0f};
  const score_chart chart = compute_score_chart(scores, 100.0f, 69.77f, 21.0f);
  const std::string svg = histogram_svg("five.csv", chart, summary{100.0f, 38.0f, 69.77f, 21.0f});
  const std::map<int, drawn_bar> drawn = bars(svg, "data-score");
  ASSERT_EQ(drawn.size(), chart.rows.size());
  for (const chart_row& row : chart.rows) {
    SCOPED_TRACE(row.score);
    ASSERT_TRUE(drawn.contains(row.score));
    EXPECT_EQ(drawn.at(row.score).n, row.count);
    // The divisor 2 is the largest count, which sets the top of the axis, so a column with one
    // score is half the plot high, 161.
    EXPECT_NEAR(drawn.at(row.score).height, plot_height * static_cast<float>(row.count) / 2.0f, 0.06f);
  }
  EXPECT_EQ(drawn.at(72).n, 2);
  EXPECT_LT(drawn.at(38).x, drawn.at(100).x);
  const std::vector<std::string> labels = texts_of_class(svg, "score-label");
  ASSERT_FALSE(labels.empty());
  // The axis starts at 0 although the lowest score is 38.
  EXPECT_EQ(labels.front(), "0");
  EXPECT_EQ(labels.back(), "100");
}

TEST(Picture, AnyTitleIsWrittenAsText) {
  const block_figures none = compute_block_figures({}, {}, {0.0f, 10.0f, 10});
  // Covers the five characters that XML escapes, a control byte, a byte that never occurs in
  // UTF-8, and a three-byte character cut off after two bytes. Each of the four bad bytes gets a
  // replacement character of its own, so the cut character yields two.
  const std::string svg = block_svg("<a & \"b\"'s\x01\xff\xe6\x88.csv>", none, summary{});
  EXPECT_NE(svg.find("&lt;a &amp; &quot;b&quot;&apos;s\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.csv&gt;"),
            std::string::npos)
      << svg.substr(0, 400);
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
  // Well-formed UTF-8 has to pass through unchanged, with the heading text following the title.
  const std::string japanese = block_svg("2024年/1組.csv", none, summary{});
  EXPECT_NE(japanese.find("2024年/1組.csv ブロックごとの人数"), std::string::npos);
}

}  // namespace
}  // namespace scoredist
