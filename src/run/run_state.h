// Everything one run knows, owned by the dialogue driver and handed to each phase.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "textio/destination.h"
#include "textio/line_reader.h"

namespace scoredist {

constexpr std::int32_t score_capacity = 10000;

struct run_state {
  // Scores and deviation values use slots 1 to score_count, in data-file order.
  // Every slot starts at 0.0: an empty entry stores 0 by leaving its slot alone.
  std::array<float, score_capacity + 1> xp{};
  std::array<float, score_capacity + 1> sig;  // written before it is read: never cleared
  std::int32_t score_count = 0;
  std::int32_t error_count = 0;

  float score_max = 0.0f;
  float score_min = 0.0f;
  float score_mean = 0.0f;
  float score_sd = 0.0f;

  float range_low = 0.0f;
  float range_high = 0.0f;
  float block_width = 0.0f;
  std::int32_t block_count = 0;

  std::string data_file_name;   // 256 bytes, blank-filled
  std::int32_t dot_position = 0;
  std::string table_file_name;
  std::string data_file_label;  // names the data file in a fatal-stop report

  platform::file_handle data_file = platform::no_file;  // open from its opening until the scores are read
  line_reader keyboard;
  destination screen;
  destination table;
  bool table_open = false;
};

}  // namespace scoredist
