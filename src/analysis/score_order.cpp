#include "analysis/score_order.h"

#include <array>
#include <bit>

namespace scoredist {
namespace {

// A key whose unsigned order is the order of the floats: negatives reversed below the
// positives.
std::uint32_t sort_key(float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  return (bits >> 31) != 0 ? ~bits : bits | 0x80000000u;
}

float from_key(std::uint32_t key) {
  return std::bit_cast<float>((key >> 31) != 0 ? key & 0x7fffffffu : ~key);
}

}  // namespace

score_order sort_scores(std::span<const float> scores) {
  std::vector<std::uint32_t> keys;
  std::vector<std::int32_t> slots;
  keys.reserve(scores.size());
  slots.reserve(scores.size());
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const float x = scores[i];
    if (x != x) continue;  // NaN is in no block and on no chart row
    keys.push_back(sort_key(x));
    slots.push_back(static_cast<std::int32_t>(i));
  }

  // Least significant byte first, each pass stable, so ties keep their data order.
  // A pass whose byte is the same in every key moves nothing and is skipped.
  const std::size_t n = keys.size();
  std::vector<std::uint32_t> keys_aside(n);
  std::vector<std::int32_t> slots_aside(n);
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const std::uint32_t key : keys) ++start[((key >> shift) & 0xffu) + 1];
    bool trivial = false;
    for (std::size_t b = 1; b <= 256; ++b) trivial = trivial || start[b] == n;
    if (trivial) continue;
    for (std::size_t b = 1; b <= 256; ++b) start[b] += start[b - 1];
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = start[(keys[i] >> shift) & 0xffu]++;
      keys_aside[at] = keys[i];
      slots_aside[at] = slots[i];
    }
    keys.swap(keys_aside);
    slots.swap(slots_aside);
  }

  score_order order;
  order.values.reserve(n);
  for (const std::uint32_t key : keys) order.values.push_back(from_key(key));
  order.slots = std::move(slots);
  return order;
}

score_order order_scores(const run_state& st) {
  return sort_scores(std::span<const float>(st.xp.data() + 1, static_cast<std::size_t>(st.score_count)));
}

}  // namespace scoredist
