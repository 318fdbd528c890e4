// Reads the input as a data file, entry by entry, in ways that must agree: from
// memory; by the full rules alone, without the quick path for plain numbers; through
// a file read 2 or 3 bytes at a time (every look-ahead then meets a buffer boundary
// somewhere); and, with every CR removed, once with LF line ends and once with CR LF. Each reading must end, and only a value may write its slot.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "textio/entry_reader.h"

namespace {

using scoredist::byte_source;
using scoredist::entry_outcome;

// A slot pattern the reader never produces: a NaN with a payload of its own.
constexpr std::uint32_t untouched = 0x7fa1b2c3;

struct reading {
  std::vector<entry_outcome> outcomes;
  std::vector<std::uint32_t> values;  // the slot after each value outcome
  bool operator==(const reading&) const = default;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "read_entry: %s\n", what);
  std::abort();
}

// The two readings as plain functions of a source and a slot, at an entry's start.
entry_outcome read_by_rules_in_use(byte_source& src, float& slot) { return scoredist::read_entry(src, slot); }
entry_outcome read_by_full_rules(byte_source& src, float& slot) { return scoredist::read_entry_by_full_rules(src, slot); }

reading read_all(byte_source& src, std::size_t byte_count,
                 entry_outcome (*read)(byte_source&, float&) = read_by_rules_in_use) {
  reading r;
  // Every entry takes at least one byte.
  for (std::size_t calls = 0; calls <= byte_count + 1; ++calls) {
    float slot = std::bit_cast<float>(untouched);
    const entry_outcome outcome = read(src, slot);
    const std::uint32_t after = std::bit_cast<std::uint32_t>(slot);
    switch (outcome) {
      case entry_outcome::end_of_data: {
        float spare = std::bit_cast<float>(untouched);
        if (read(src, spare) != entry_outcome::end_of_data) fail("data came back after the end");
        if (std::bit_cast<std::uint32_t>(spare) != untouched) fail("the end of data wrote the slot");
        return r;
      }
      case entry_outcome::value:
        if (after == untouched) fail("a value outcome left the slot unwritten");
        r.values.push_back(after);
        break;
      case entry_outcome::empty:
      case entry_outcome::rejected:
        if (after != untouched) fail("an empty or rejected entry wrote the slot");
        break;
      default:
        fail("an outcome outside the four");
    }
    r.outcomes.push_back(outcome);
  }
  fail("no end of data");
}

reading read_from_memory(std::string_view bytes) {
  byte_source src = scoredist::make_memory_source(bytes);
  return read_all(src, bytes.size());
}

reading read_through_file(std::string_view bytes, std::size_t capacity) {
  static const int fd = memfd_create("read-entry-fuzz", MFD_CLOEXEC);
  if (fd < 0) fail("no memfd");
  if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    fail("cannot fill the memfd");
  }
  byte_source src = scoredist::make_file_source(fd, capacity);
  reading r = read_all(src, bytes.size());
  if (src.read_error != 0) fail("a read error on the memfd");
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const reading from_memory = read_from_memory(bytes);
  byte_source by_rules = scoredist::make_memory_source(bytes);
  if (read_all(by_rules, bytes.size(), read_by_full_rules) != from_memory) {
    fail("the quick path for plain numbers reads differently from the full rules");
  }
  if (read_through_file(bytes, 2 + size % 2) != from_memory) fail("a small buffer reads differently from memory");

  std::string lf;
  std::string crlf;
  for (const char c : bytes) {
    if (c == '\r') continue;
    lf += c;
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  if (read_from_memory(crlf) != read_from_memory(lf)) fail("CR LF reads differently from LF");
  return 0;
}
