// Renders every one of the 2^32 float bit patterns in each of the ten fixed-point
// fields the program writes and compares append_fixed with the digit-string reference.
// One cut-off expansion (integer part and four places) serves all ten fields; a
// magnitude of 1e9 or more is all asterisks in every one of them.
//
//   render_sweep STATE_FOLDER [THREADS [FIRST_CHUNK [CHUNK_COUNT]]]
//
// The patterns are cut into 4096 chunks of 2^20. A chunk that has passed leaves an
// empty file chunk-NNNN in STATE_FOLDER, and a rerun skips it, so an interrupted
// sweep goes on where it stopped. The first mismatch is printed and ends the sweep
// with exit status 1.
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../reference_render.h"
#include "../support/render_support.h"
#include "textio/number_render.h"

namespace {

namespace ref = scoredist::reference;
namespace fs = std::filesystem;

constexpr std::uint32_t chunk_count = 4096;
constexpr std::uint32_t chunk_size = 1u << 20;
constexpr std::size_t shape_count = std::size(ref::used_fixed_shapes);

std::atomic<bool> failed{false};
std::mutex report_lock;

fs::path chunk_file(const fs::path& state, std::uint32_t chunk) {
  char name[32];
  std::snprintf(name, sizeof name, "chunk-%04u", chunk);
  return state / name;
}

void report_mismatch(std::uint32_t bits, const ref::fixed_shape& shape, const std::string& expected,
                     const std::string& got) {
  const std::lock_guard<std::mutex> hold(report_lock);
  if (failed.exchange(true)) return;
  std::printf("MISMATCH bits %08x (%.9g) width %d decimals %d: expected [%s], append_fixed gave [%s]\n", bits,
              static_cast<double>(std::bit_cast<float>(bits)), shape.width, shape.decimals, expected.c_str(),
              got.c_str());
  std::fflush(stdout);
}

// Checks one chunk; false at the first mismatch.
bool check_chunk(std::uint32_t chunk) {
  std::string got;
  got.reserve(16);
  std::string asterisks[shape_count];
  for (std::size_t i = 0; i < shape_count; ++i) asterisks[i] = std::string(static_cast<std::size_t>(ref::used_fixed_shapes[i].width), '*');

  const std::uint32_t first = chunk * chunk_size;
  for (std::uint32_t offset = 0; offset < chunk_size; ++offset) {
    if ((offset & 0xffffu) == 0 && failed.load(std::memory_order_relaxed)) return false;
    const std::uint32_t bits = first + offset;
    const auto value = std::bit_cast<float>(bits);
    const bool special = (bits & 0x7f800000u) == 0x7f800000u;
    const bool huge = !special && std::bit_cast<float>(bits & 0x7fffffffu) >= 1e9f;
    ref::decimal_digits digits;
    if (!special && !huge) digits = ref::truncated_expansion(value, 4);

    for (std::size_t i = 0; i < shape_count; ++i) {
      const ref::fixed_shape& shape = ref::used_fixed_shapes[i];
      std::string expected;
      if (special) {
        ref::render_special(value, shape.width, expected);
      } else if (huge) {
        expected = asterisks[i];
      } else {
        expected = ref::render_digits(digits, shape.width, shape.decimals);
      }
      got.clear();
      scoredist::append_fixed(got, value, shape.width, shape.decimals);
      if (got != expected) {
        report_mismatch(bits, shape, expected, got);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_sweep STATE_FOLDER [THREADS [FIRST_CHUNK [CHUNK_COUNT]]]\n");
    return 2;
  }
  if (const scoredist::examples::fixed_example* row = ref::first_wrong_example()) {
    std::fprintf(stderr, "the reference renders %.9g (width %d, decimals %d) wrongly; expected [%s]\n",
                 static_cast<double>(row->value), row->width, row->decimals, row->expected);
    return 2;
  }
  const fs::path state = argv[1];
  fs::create_directories(state);
  unsigned threads = std::thread::hardware_concurrency();
  if (argc > 2) threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  if (threads == 0) threads = 1;
  const auto first_chunk = argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 0u;
  std::uint32_t count = argc > 4 ? static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)) : chunk_count;
  if (first_chunk >= chunk_count) return 2;
  if (count > chunk_count - first_chunk) count = chunk_count - first_chunk;

  std::vector<std::uint32_t> todo;
  for (std::uint32_t c = first_chunk; c < first_chunk + count; ++c) {
    if (!fs::exists(chunk_file(state, c))) todo.push_back(c);
  }
  std::printf("%zu of %u chunks to check on %u threads (%u already done)\n", todo.size(), count, threads,
              count - static_cast<std::uint32_t>(todo.size()));
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finished{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < todo.size();) {
      if (!check_chunk(todo[i])) return;
      std::ofstream(chunk_file(state, todo[i])).close();
      const std::size_t done = finished.fetch_add(1) + 1;
      if (done % 128 == 0 || done == todo.size()) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const std::lock_guard<std::mutex> hold(report_lock);
        std::printf("%zu / %zu chunks, %.1f s\n", done, todo.size(), elapsed.count());
        std::fflush(stdout);
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();

  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (failed) return 1;
  std::printf("%zu chunks (%zu bit patterns) agree in all %zu fields, %.1f s\n", todo.size(),
              todo.size() * chunk_size, shape_count, elapsed.count());
  return 0;
}
