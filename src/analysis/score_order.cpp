#include "analysis/score_order.h"

#include <array>
#include <algorithm>
#include <memory>

#include "textio/portable.h"

namespace scoredist {
namespace {

// A key whose unsigned order is the order of the floats: negatives reversed below the
// positives.
std::uint32_t sort_key(float x) {
  const auto bits = bit_cast<std::uint32_t>(x);
  return (bits >> 31) != 0 ? ~bits : bits | 0x80000000u;
}

float from_key(std::uint32_t key) {
  return bit_cast<float>((key >> 31) != 0 ? key & 0x7fffffffu : ~key);
}

}  // namespace

score_order sort_scores(std::span<const float> scores) {
  // Each score as one word: its key above, its slot below, moved together.
  std::vector<std::uint64_t> items;
  items.reserve(scores.size());
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const float x = scores[i];
    if (x != x) continue;  // NaN is in no block and on no chart row
    items.push_back(std::uint64_t{sort_key(x)} << 32 | static_cast<std::uint32_t>(i));
  }

  // Three passes over the key's 11, 11 and 10 bits, the least significant first, each
  // stable, so ties keep their data order. The counts of all three come from one read
  // of the keys; a pass whose digit is the same in every key moves nothing and is skipped.
  const std::size_t n = items.size();
  constexpr int digit_bits[] = {11, 11, 10};
  constexpr std::size_t buckets = std::size_t{1} << 11;
  std::vector<std::array<std::uint32_t, buckets>> starts(3);
  for (const std::uint64_t item : items) {
    ++starts[0][(item >> 32) & 0x7ffu];
    ++starts[1][(item >> 43) & 0x7ffu];
    ++starts[2][item >> 54];
  }
  // The passes move the words back and forth between the two buffers; the second is
  // written before it is read in every pass that runs.
  auto aside = make_unique_for_overwrite<std::uint64_t[]>(n);
  std::uint64_t* from = items.data();
  std::uint64_t* to = aside.get();
  int shift = 32;
  for (std::size_t pass = 0; pass < 3; shift += digit_bits[pass], ++pass) {
    std::array<std::uint32_t, buckets>& start = starts[pass];
    bool trivial = false;
    std::uint32_t sum = 0;
    for (std::uint32_t& bucket : start) {
      trivial = trivial || bucket == n;
      const std::uint32_t count = bucket;
      bucket = sum;
      sum += count;
    }
    if (trivial) continue;
    const std::uint64_t mask = (std::uint64_t{1} << digit_bits[pass]) - 1;
    for (std::size_t i = 0; i < n; ++i) to[start[static_cast<std::size_t>((from[i] >> shift) & mask)]++] = from[i];
    std::swap(from, to);
  }

  score_order order;
  order.values.reserve(n);
  order.slots.reserve(n);
  for (const std::uint64_t item : std::span<const std::uint64_t>(from, n)) {
    order.values.push_back(from_key(static_cast<std::uint32_t>(item >> 32)));
    order.slots.push_back(static_cast<std::int32_t>(item & 0xffffffffu));
  }
  return order;
}

}  // namespace scoredist
