// Prints how the entry reader reads each file given: one line per entry, the value's
// bits in hexadecimal, "empty" or "rejected", once with the quick paths and once by the
// full rules alone. Built natively and for the browser (run under node), so that the
// two builds' readings can be compared byte for byte.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "textio/byte_source.h"
#include "textio/entry_reader.h"
#include "textio/portable.h"

namespace {

void print_readings(const std::string& bytes, scoredist::entry_outcome (*read)(scoredist::byte_source&, float&, bool)) {
  scoredist::byte_source src = scoredist::make_memory_source(bytes);
  for (std::size_t calls = 0; calls <= bytes.size() + 1; ++calls) {
    float slot = 0.0f;
    switch (read(src, slot, false)) {
      case scoredist::entry_outcome::value:
        std::printf("value %08x\n", static_cast<unsigned>(scoredist::bit_cast<std::uint32_t>(slot)));
        break;
      case scoredist::entry_outcome::empty:
        std::printf("empty\n");
        break;
      case scoredist::entry_outcome::rejected:
        std::printf("rejected\n");
        break;
      case scoredist::entry_outcome::end_of_data:
        return;
    }
  }
  std::printf("no end of data\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("== %s: quick paths\n", argv[i]);
    print_readings(bytes, scoredist::read_entry);
    std::printf("== %s: full rules\n", argv[i]);
    print_readings(bytes, scoredist::read_entry_by_full_rules);
  }
  return 0;
}
