#include "reading/entry_list.h"

#include "reading/score_reading.h"

namespace scoredist {

std::vector<rejected_entry> list_rejected_entries(std::string_view data) {
  std::vector<rejected_entry> rejected;
  byte_source src = make_memory_source(data);
  const auto* const first = reinterpret_cast<const unsigned char*>(data.data());
  // The reading loop of the run, entry by entry with the full rules, which the quick paths
  // give the same results as.
  std::size_t scores = 0;
  std::size_t counted_to = 0;     // line ends are counted up to here
  std::int64_t line_number = 1;   // of the byte at counted_to
  std::size_t line_start = 0;     // of the line holding counted_to
  for (;;) {
    if (scores == static_cast<std::size_t>(score_capacity)) break;  // the capacity stop: the reading goes no further
    float slot = 0.0f;
    const entry_outcome outcome = read_entry_by_full_rules(src, slot);
    if (outcome == entry_outcome::end_of_data) break;
    if (outcome != entry_outcome::rejected) {
      ++scores;
      continue;
    }
    // The entry broke the rules at the last byte it took, on the line that holds it.
    const std::size_t taken = static_cast<std::size_t>(src.pos - first);
    const std::size_t last = taken == 0 ? 0 : taken - 1;
    for (; counted_to < last; ++counted_to) {
      if (data[counted_to] == '\n') {
        ++line_number;
        line_start = counted_to + 1;
      }
    }
    const std::size_t line_feed = data.find('\n', line_start);
    const std::size_t line_end = line_feed == std::string_view::npos ? data.size() : line_feed;
    std::size_t length = line_end - line_start;
    if (line_feed != std::string_view::npos && length > 0 && data[line_end - 1] == '\r') --length;  // CR LF
    rejected.push_back({line_number, line_start, length});
  }
  return rejected;
}

entry_judgement judge_entry(std::string_view line) {
  byte_source src = make_memory_source(line);
  entry_judgement judgement;
  judgement.outcome = read_entry_by_full_rules(src, judgement.value);
  return judgement;
}

}  // namespace scoredist
