// The distribution as pictures (SVG), drawn from the run's records: the block table as a
// column chart and the whole-number chart as a histogram, each with the mean and one
// standard deviation either side marked. A third writer beside the screen and the table
// file; a page shows the pictures and turns them into PNG.
#pragma once

#include <string_view>

#include "analysis/block_table.h"
#include "analysis/score_histogram.h"
#include "analysis/summary_statistics.h"
#include "textio/destination.h"

namespace scoredist {

// The picture's size in SVG units.
constexpr float picture_width = 800.0f;
constexpr float picture_height = 450.0f;

// N per block, over the score axis with the block bounds. `title` heads the picture (the
// data file's name, as typed); it is written as text, whatever bytes it holds.
void write_block_chart_svg(destination& to, std::string_view title, const block_figures& blocks, const summary& stats);

// The examinees per whole-number score, from 0 to the top score.
void write_score_histogram_svg(destination& to, std::string_view title, const score_chart& chart,
                               const summary& stats);

}  // namespace scoredist
