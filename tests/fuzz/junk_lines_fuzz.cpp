// The reading loop with its passes over blank and rejected lines must store, count and
// stop exactly as entry-by-entry reading by the full rules does, for every line scan
// form this processor runs, from memory and through files read in small buffers (so
// that lines and CR LF pairs straddle refills and blocks end inside lines), and with
// few slots (so that the capacity stop comes in the middle of the data).
//
// The first input byte picks the slot count, the buffer size and how the rest reads:
// as raw bytes, or each byte as one piece of a data file's typical lines, which gives
// long runs of junk, blanks, CRs, commas and numbers that raw mutation rarely builds.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "reading/score_reading.h"
#include "textio/entry_reader.h"
#include "textio/line_scan.h"

namespace {

using scoredist::byte_source;
using scoredist::entry_outcome;
using scoredist::line_scan_form;
using scoredist::score_tally;

// A slot pattern the reader never produces: a NaN with a payload of its own.
constexpr std::uint32_t untouched = 0x7fa1b2c3;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "junk lines: %s\n", what);
  std::abort();
}

struct outcome {
  score_tally tally;
  std::vector<std::uint32_t> slots;
  bool operator==(const outcome& other) const {
    return tally.score_count == other.tally.score_count && tally.error_count == other.tally.error_count &&
           tally.full == other.tally.full && slots == other.slots;
  }
};

std::vector<float> fresh_slots(std::size_t count) { return std::vector<float>(count, std::bit_cast<float>(untouched)); }

outcome seen(score_tally tally, const std::vector<float>& slots) {
  outcome o{tally, {}};
  for (const float f : slots) o.slots.push_back(std::bit_cast<std::uint32_t>(f));
  return o;
}

// The loop as the rules put it: one entry at a time, no passes over many lines.
outcome by_full_rules(std::string_view bytes, std::size_t slot_count) {
  byte_source src = scoredist::make_memory_source(bytes);
  std::vector<float> slots = fresh_slots(slot_count);
  const auto capacity = static_cast<std::int32_t>(slot_count - 1);
  score_tally tally;
  std::int32_t slot = 0;
  // Every entry takes at least one byte.
  for (std::size_t calls = 0;; ++calls) {
    if (calls > bytes.size() + 1) fail("no end of data by the full rules");
    ++slot;
    if (slot > capacity) {
      tally.full = true;
      break;
    }
    const entry_outcome o = scoredist::read_entry_by_full_rules(src, slots[static_cast<std::size_t>(slot)]);
    if (o == entry_outcome::end_of_data) break;
    if (o == entry_outcome::rejected) {
      --slot;
      ++tally.error_count;
    }
  }
  tally.score_count = slot - 1;
  return seen(tally, slots);
}

void describe(const char* name, const outcome& o) {
  std::fprintf(stderr, "%s: %d scores, %d rejected%s; slots", name, o.tally.score_count, o.tally.error_count,
               o.tally.full ? ", full" : "");
  // The slots a reading may have written, and one more.
  const auto shown = std::min(o.slots.size(), static_cast<std::size_t>(std::max(o.tally.score_count, 0)) + 2);
  for (std::size_t i = 0; i < shown; ++i) {
    const std::uint32_t bits = o.slots[i];
    if (bits == untouched) {
      std::fprintf(stderr, " -");
    } else {
      std::fprintf(stderr, " %g", static_cast<double>(std::bit_cast<float>(bits)));
    }
  }
  std::fprintf(stderr, "\n");
}

[[noreturn]] void differs(const char* what, line_scan_form form, const outcome& expected, const outcome& got) {
  std::fprintf(stderr, "line scan form %d:\n", static_cast<int>(form));
  describe("full rules", expected);
  describe("loop", got);
  fail(what);
}

outcome by_loop(byte_source& src, std::size_t slot_count, line_scan_form form) {
  std::vector<float> slots = fresh_slots(slot_count);
  const score_tally tally = scoredist::read_score_entries(src, slots, form);
  return seen(tally, slots);
}

outcome through_file(std::string_view bytes, std::size_t capacity, std::size_t slot_count, line_scan_form form) {
  static const int fd = memfd_create("junk-lines-fuzz", MFD_CLOEXEC);
  if (fd < 0) fail("no memfd");
  if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    fail("cannot fill the memfd");
  }
  byte_source src = scoredist::make_file_source(fd, capacity);
  outcome o = by_loop(src, slot_count, form);
  if (src.read_error != 0) fail("a read error on the memfd");
  return o;
}

using namespace std::string_view_literals;

// Pieces of the lines data files hold; one input byte picks one.
constexpr std::string_view pieces[] = {
    "\n", "\r\n", "\r", " ", "\t", ",", ";", "/", "*", "0", "7", "85", "100", "-", "+", ".", "e", "E5",
    "i", "inf", "INF", "n", "nan", "NaN", "a", "f", "d", "x", "NA", "欠席", "点", "８５", "3*", "2*4",
    "1e", "12.5", "-0", ".5", "+.", "..", "\0"sv, "\x80", "\xff", "  \n", "\t\r\n", ",\n", "85点\n",
};

std::string as_pieces(std::span<const std::uint8_t> data) {
  std::string out;
  for (const std::uint8_t b : data) out += pieces[b % std::size(pieces)];
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t buffer_sizes[] = {2, 3, 63, 64, 65, 130, 4096};
  const std::uint8_t choice = data[0];
  const std::size_t slot_count = (choice & 0x08) != 0 ? 2 + choice % 5 : 10001;
  const std::size_t buffer = buffer_sizes[(choice >> 4) % std::size(buffer_sizes)];
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string bytes = (choice & 0x80) != 0
                                ? as_pieces(rest)
                                : std::string(reinterpret_cast<const char*>(rest.data()), rest.size());

  const outcome expected = by_full_rules(bytes, slot_count);
  for (const line_scan_form form :
       {line_scan_form::plain, line_scan_form::sse2, line_scan_form::avx2, line_scan_form::avx512, line_scan_form::best}) {
    if (!scoredist::can_run(form)) continue;
    byte_source src = scoredist::make_memory_source(bytes);
    const outcome from_memory = by_loop(src, slot_count, form);
    if (from_memory != expected) differs("the loop from memory differs from the full rules", form, expected, from_memory);
    const outcome from_file = through_file(bytes, buffer, slot_count, form);
    if (from_file != expected) {
      differs("the loop through a small buffer differs from the full rules", form, expected, from_file);
    }
  }
  return 0;
}
