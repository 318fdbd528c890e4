// Every 4 bytes of the input are one bit pattern, rendered in each fixed-point field
// and each integer field the program writes, and compared with the slow digit-string
// rendering. The fast cut-off expansion that the exhaustive sweep relies on is checked
// against the complete expansion on the way.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../reference_render.h"
#include "../support/render_support.h"
#include "textio/number_render.h"

namespace {

namespace ref = scoredist::reference;

[[noreturn]] void mismatch(const char* what, std::uint32_t bits, int width, int decimals, const std::string& expected,
                           const std::string& got) {
  std::fprintf(stderr, "%s: bits %08x width %d decimals %d: expected [%s], got [%s]\n", what, bits, width, decimals,
               expected.c_str(), got.c_str());
  std::abort();
}

void check_fixed(std::uint32_t bits) {
  const auto value = std::bit_cast<float>(bits);
  for (const ref::fixed_shape shape : ref::used_fixed_shapes) {
    std::string got = "#";  // append, not assign: the prefix must stay
    scoredist::append_fixed(got, value, shape.width, shape.decimals);
    const std::string expected = "#" + ref::render_fixed(value, shape.width, shape.decimals);
    if (got != expected) mismatch("append_fixed", bits, shape.width, shape.decimals, expected, got);
  }

  if ((bits & 0x7f800000u) == 0x7f800000u) return;
  const float magnitude = std::bit_cast<float>(bits & 0x7fffffffu);
  const ref::decimal_digits full = ref::exact_expansion(value);
  // glibc prints the exact binary value of a double; a float widens to it exactly.
  char printed[400];
  std::snprintf(printed, sizeof printed, "%.160f", static_cast<double>(magnitude));
  const std::string exact = full.whole + "." + full.fraction + std::string(160 - full.fraction.size(), '0');
  if (exact != printed) mismatch("exact_expansion", bits, 0, 160, printed, exact);

  // The sweep expands only magnitudes below 1e9, with four places.
  if (magnitude >= 1e9f) return;
  const ref::decimal_digits cut = ref::truncated_expansion(value, 4);
  std::string full_fraction = full.fraction.substr(0, 4);
  full_fraction.resize(4, '0');
  if (full.whole != cut.whole || full_fraction != cut.fraction || full.negative != cut.negative) {
    mismatch("truncated_expansion", bits, 0, 4, full.whole + "." + full_fraction, cut.whole + "." + cut.fraction);
  }
}

void check_integer(std::uint32_t bits) {
  const auto value = static_cast<std::int32_t>(bits);
  for (const int width : ref::used_integer_widths) {
    std::string got = "#";
    scoredist::append_integer(got, value, width);
    const std::string expected = "#" + ref::render_integer(value, width);
    if (got != expected) mismatch("append_integer", bits, width, 0, expected, got);
  }
}

// A reference that got the worked examples wrong would only hide faults.
void check_reference_once() {
  static const bool checked = [] {
    if (const scoredist::examples::fixed_example* row = ref::first_wrong_example()) {
      mismatch("reference", std::bit_cast<std::uint32_t>(row->value), row->width, row->decimals, row->expected,
               ref::render_fixed(row->value, row->width, row->decimals));
    }
    return true;
  }();
  (void)checked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_reference_once();
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + at, 4);
    check_fixed(bits);
    check_integer(bits);
  }
  return 0;
}
