#include "textio/entry_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/os_fixture.h"

namespace scoredist {
namespace {

// One outcome of read_entry as a row expects it; for a value, the bits of the slot.
struct step {
  entry_outcome kind;
  std::uint32_t bits = 0;
  bool any_nan = false;  // the reader promises a NaN, not which one
};

step v(float f) { return {entry_outcome::value, std::bit_cast<std::uint32_t>(f)}; }
step bits(std::uint32_t b) { return {entry_outcome::value, b}; }
const step E{entry_outcome::empty};
const step R{entry_outcome::rejected};
const step nan_score{entry_outcome::value, 0, true};

constexpr std::uint32_t plus_inf = 0x7f800000;
constexpr std::uint32_t minus_inf = 0xff800000;
constexpr std::uint32_t minus_zero = 0x80000000;

std::string describe(const step& s) {
  switch (s.kind) {
    case entry_outcome::empty:
      return "empty";
    case entry_outcome::rejected:
      return "rejected";
    case entry_outcome::end_of_data:
      return "end";
    case entry_outcome::value:
      break;
  }
  if (s.any_nan) return "nan";
  char text[48];
  std::snprintf(text, sizeof text, "%.9g(%08x)", static_cast<double>(std::bit_cast<float>(s.bits)), s.bits);
  return text;
}

std::string describe(const std::vector<step>& steps) {
  std::string out;
  for (const step& s : steps) out += describe(s) + " ";
  return out;
}

// The two readings as plain functions of a source and a slot, at an entry's start.
entry_outcome read_by_rules_in_use(byte_source& src, float& slot) { return scoredist::read_entry(src, slot); }
entry_outcome read_by_full_rules(byte_source& src, float& slot) { return scoredist::read_entry_by_full_rules(src, slot); }

// Reads the whole source the way read_scores does: slots start at 0.0 and a rejected
// entry leaves its slot to the next entry. Returns what came, up to the end of data.
std::string read_all(byte_source& src, std::size_t byte_count,
                     entry_outcome (*read)(byte_source&, float&) = read_by_rules_in_use) {
  std::vector<float> slots(1, 0.0f);
  std::vector<step> got;
  // Every entry takes at least one byte, so more calls than bytes means a loop.
  for (std::size_t calls = 0; calls <= byte_count + 1; ++calls) {
    float& slot = slots.back();
    const std::uint32_t before = std::bit_cast<std::uint32_t>(slot);
    const entry_outcome outcome = read(src, slot);
    const std::uint32_t after = std::bit_cast<std::uint32_t>(slot);
    if (outcome == entry_outcome::end_of_data) {
      float spare = 0.0f;
      EXPECT_EQ(read(src, spare), entry_outcome::end_of_data) << "the end of data must stay the end";
      return describe(got);
    }
    if (outcome != entry_outcome::value) {
      EXPECT_EQ(after, before) << "only a value may write the slot";
    }
    if (outcome == entry_outcome::value) {
      got.push_back(std::isnan(slot) ? nan_score : bits(after));
    } else {
      got.push_back({outcome});
    }
    if (outcome != entry_outcome::rejected) slots.push_back(0.0f);
  }
  ADD_FAILURE() << "read_entry never reached the end of data";
  return describe(got);
}

// The first bytes of a file, with line ends and other bytes escaped, for the trace.
std::string shown(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < 80; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return text.size() > 80 ? out + "..." : out;
}

struct row {
  std::string text;
  std::vector<step> expected;
};

// Every row is read from memory, with and without the quick path for plain numbers,
// and through files with buffers of 2 and 3 bytes, so that every look-ahead also meets
// a buffer boundary. A row without CR is read once
// more with every LF turned into CR LF, which must change nothing.
void check(const std::vector<row>& rows, bool small_buffers = true) {
  for (const row& r : rows) {
    const std::string expected = describe(r.expected);
    std::vector<std::string> variants{r.text};
    if (r.text.find('\r') == std::string::npos && r.text.find('\n') != std::string::npos) {
      std::string crlf;
      for (const char c : r.text) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
      variants.push_back(crlf);
    }
    for (const std::string& text : variants) {
      SCOPED_TRACE(::testing::Message() << "file \"" << shown(text) << "\" (" << text.size() << " bytes)");
      byte_source memory = make_memory_source(text);
      EXPECT_EQ(read_all(memory, text.size()), expected) << "from memory";
      byte_source by_rules = make_memory_source(text);
      EXPECT_EQ(read_all(by_rules, text.size(), read_by_full_rules), expected) << "by the full rules only";
      if (!small_buffers) continue;
      for (const std::size_t capacity : {std::size_t{2}, std::size_t{3}}) {
        const platform::file_handle file_handle = test_os::file_holding(text);
        byte_source file = make_file_source(file_handle, capacity);
        EXPECT_EQ(read_all(file, text.size()), expected) << "through a buffer of " << capacity << " bytes";
        platform::close_file(file_handle);
      }
    }
  }
}

TEST(ReadEntry, DecimalNumbersAndExponents) {
  check({
      {"85\n", {v(85.0f)}},
      {" 85\n", {v(85.0f)}},
      {"85 \n", {v(85.0f)}},
      {"+85\n", {v(85.0f)}},
      {"\t 85\t\n", {v(85.0f)}},
      {"-5\n", {v(-5.0f)}},
      {"007\n", {v(7.0f)}},
      {"63.3\n", {v(63.3f)}},
      {".5\n", {v(0.5f)}},
      {"-.5\n", {v(-0.5f)}},
      {"5.\n", {v(5.0f)}},
      {"0.1\n", {bits(0x3dcccccd)}},
      {"1e3\n", {v(1000.0f)}},
      {"1E+3\n", {v(1000.0f)}},
      {"1d3\n", {v(1000.0f)}},
      {"1D-3\n", {v(0.001f)}},
      {"2e0003\n", {v(2000.0f)}},
      {"1.e3\n", {v(1000.0f)}},
      {"+5.e2\n", {v(500.0f)}},
      {"12.5e1\n", {v(125.0f)}},
      {"1.5+3\n", {v(1500.0f)}},
      {"85-3\n", {v(0.085f)}},
      {"1.5-3\n", {v(0.0015f)}},
      {"85+0\n", {v(85.0f)}},
      {"1e50\n", {bits(plus_inf)}},
      // What follows a number after a separator is not read.
      {"85,90\n", {v(85.0f)}},
      {"85 90\n", {v(85.0f)}},
      {"85;x\n", {v(85.0f)}},
      {"85/\n", {v(85.0f)}},
      {"85/\n90\n", {v(85.0f), v(90.0f)}},
      {"85 ,90\n", {v(85.0f)}},
      {"85, \n90\n", {v(85.0f), v(90.0f)}},
      {"85 点\n", {v(85.0f)}},
      {"85,abc\n", {v(85.0f)}},
      {"1\n2\n3\n", {v(1.0f), v(2.0f), v(3.0f)}},
  });
}

TEST(ReadEntry, BrokenTextsAreRejectedWithTheRestOfTheirLine) {
  check({
      {"1.2.3\n90\n", {R, v(90.0f)}},
      {"85abc 90\n90\n", {R, v(90.0f)}},
      {"85点\n", {R}},
      {"1e\n", {R}},
      {"1e+\n", {R}},
      {"1E+-3\n", {R}},
      {"1ee3\n", {R}},
      {"1e3.5\n", {R}},
      {"1e3e3\n", {R}},
      {"85-3-3\n", {R}},
      {"1+x\n", {R}},
      {"+\n", {R}},
      {"-\n", {R}},
      {"+-5\n", {R}},
      {"e5\n", {R}},
      {"NA\n", {R}},
      {"*\n", {R}},
      {"*70\n", {R}},  // no repeat count before the "*": the line goes with it
      // A mantissa without a single digit.
      {".\n", {R}},
      {"+.\n", {R}},
      {"-.\n", {R}},
      {".e5\n", {R}},
      {"-.e5\n", {R}},
      // A break at the line end itself keeps the next line.
      {"1e\n90\n", {R, v(90.0f)}},
      {"1+\n90\n", {R, v(90.0f)}},
      {".\n90\n", {R, v(90.0f)}},
      {"1.2.3 x\n\n90\n", {R, v(90.0f)}},
      // Bytes of other scripts never start a number.
      {"欠席\n", {R}},
      {"\xef\xbc\x98\xef\xbc\x95\n", {R}},  // full-width 85
      {"\xef\xbb\xbf" "85\n90\n", {R, v(90.0f)}},
  });
}

TEST(ReadEntry, RepeatFormsStoreTheirValueOnce) {
  check({
      {"3*70\n", {v(70.0f)}},
      {"3*70\n80\n", {v(70.0f), v(80.0f)}},
      {"0000000003*5\n", {v(5.0f)}},
      {"3*-5\n", {v(-5.0f)}},
      {"3*+5\n", {v(5.0f)}},
      {"2*1e2\n", {v(100.0f)}},
      {"3*.5\n", {v(0.5f)}},
      {"3*-0\n", {bits(minus_zero)}},
      {"3*inf\n", {bits(plus_inf)}},
      {"3*-Infinity\n", {bits(minus_inf)}},
      {"3*nan(q)\n", {nan_score}},
      {"3*70 abc\n", {v(70.0f)}},
      {"200000000*5\n", {v(5.0f)}},
      {".5*70\n", {v(70.0f)}},
      {".123*70\n", {v(70.0f)}},
      {".*70\n", {v(70.0f)}},
      // Nothing after the "*": an empty entry.
      {"3*\n", {E}},
      {"3*\n90\n", {E, v(90.0f)}},
      {"3* 5\n", {E}},
      {"3*,5\n", {E}},
      {".*\n", {E}},
      {"3*", {E}},
      // A count out of range is rejected at its "*", and the text after it is the next entry.
      {"0*70\n", {R, v(70.0f)}},
      {"00*70\n", {R, v(70.0f)}},
      {"0*\n", {R}},
      {"200000001*5\n", {R, v(5.0f)}},
      {"99999999999999999999*5\n", {R, v(5.0f)}},
      {"0*0*70\n", {R, R, v(70.0f)}},
      // Anything else around the "*" breaks the entry and loses its line.
      {"+3*70\n", {R}},
      {"-3*70\n", {R}},
      {"5.*70\n", {R}},
      {"0.5*70\n", {R}},
      {"1e2*70\n", {R}},
      {"3**70\n", {R}},
      {"3*3*70\n", {R}},
      {"3*70abc\n", {R}},
      {"3*.\n", {R}},
      {"3*.\n90\n", {R, v(90.0f)}},
      {"3*+.\n", {R}},
      {"3*.e5\n", {R}},
  });
}

TEST(ReadEntry, SpecialWordsInAnyCase) {
  check({
      {"inf\n", {bits(plus_inf)}},
      {"INF\n", {bits(plus_inf)}},
      {"+Inf\n", {bits(plus_inf)}},
      {"-inf\n", {bits(minus_inf)}},
      {"infinity\n", {bits(plus_inf)}},
      {"-Infinity\n", {bits(minus_inf)}},
      {"iNfInItY,5\n", {bits(plus_inf)}},
      {"nan\n", {nan_score}},
      {"NaN\n", {nan_score}},
      {"-nan\n", {nan_score}},
      {"+NAN\n", {nan_score}},
      {"nan(x)\n", {nan_score}},
      {"NAN(0x7fc00001)\n", {nan_score}},
      {"nan()\n", {nan_score}},
      {"nan(()\n", {nan_score}},
      {"nan(x) 5\n", {nan_score}},
      {"nan(x)", {nan_score}},
      {"infinit\n", {R}},
      {"infinit\n90\n", {R, v(90.0f)}},  // broken at the line end
      {"infinityy\n", {R}},
      {"infx\n", {R}},
      {"inf5\n", {R}},
      {"info\n", {R}},
      {"in\n", {R}},
      {"na\n", {R}},
      {"nana\n", {R}},
      {"nan(x\n", {R}},
      {"nan(x\n90\n", {R, v(90.0f)}},
      {"nan(x", {R}},
      {"nan(x y)\n90\n", {R, v(90.0f)}},
      {"nan(x,y)\n", {R}},
      {"nan(a)b)\n", {R}},  // the first ")" closes
      {"nan())\n", {R}},
      {"inf(x)\n", {R}},
      {"infinity(x)\n", {R}},
  });
}

TEST(ReadEntry, EmptyEntriesAndBlankLines) {
  check({
      {"", {}},
      {"   \t ", {}},
      {"\n\n\n", {}},
      {" \t\n  \n", {}},
      {",", {E}},
      {",85\n", {E}},
      {" ;85\n", {E}},
      {"/85\n", {E}},
      {"/\n90\n", {E, v(90.0f)}},
      {",  \n90\n", {E, v(90.0f)}},
      {"85\n\n\n90\n", {v(85.0f), v(90.0f)}},
      {"  \n85\n", {v(85.0f)}},
      // Directly after a value line a separator starts an empty entry.
      {"90\n,85\n", {v(90.0f), E}},
      {"90\n;85\n", {v(90.0f), E}},
      {"90\n/85\n", {v(90.0f), E}},
      {"90\n,\n", {v(90.0f), E}},
      {"90\n;\n", {v(90.0f), E}},
      {"90\n/\n", {v(90.0f), E}},
      {"90\n,\n70\n", {v(90.0f), E, v(70.0f)}},
      // After skipped blank lines a leading comma or slash is passed over.
      {"\n,85\n", {v(85.0f)}},
      {"90\n\n,85\n", {v(90.0f), v(85.0f)}},
      {"\n \n\t\n  ,  85\n", {v(85.0f)}},
      {"\n/85\n", {v(85.0f)}},
      {"\n/\n", {E}},
      {"\n,\n", {}},  // a comma line after a blank line is skipped like a blank line
      {"\n,\n,85\n", {v(85.0f)}},
      {"\n, \n\n85\n", {v(85.0f)}},
      {"\n,,85\n", {E}},
      {"\n;85\n", {E}},
      {"\n/,85\n", {E}},
      {"\n,x\n90\n", {R, v(90.0f)}},
  });
}

TEST(ReadEntry, LineEndsAndTheEndOfTheFile) {
  check({
      // CR LF reads as LF, even where a lone CR would read otherwise.
      {"85\r\n", {v(85.0f)}},
      {"  \r\n85\r\n", {v(85.0f)}},
      {"85,\r\n,90\r\n", {v(85.0f), E}},
      {"85,\r\n,\r\n", {v(85.0f), E}},
      {"\r\n,85\r\n", {v(85.0f)}},
      {"3*\r\n90\r\n", {E, v(90.0f)}},
      {"1e\r\n90\r\n", {R, v(90.0f)}},
      // A lone CR is a separator that does not end the line.
      {"85\r90\r95\r", {v(85.0f)}},
      {"85\rabc\n90\n", {v(85.0f), v(90.0f)}},
      {"8\r5\n", {v(8.0f)}},
      {"85abc\r90\n", {R}},
      {"85\r\r90\n", {v(85.0f), v(90.0f)}},
      {"\r85\n", {E}},
      {"  \r85\n90\n", {E, v(90.0f)}},
      {"\r\r85\n", {v(85.0f)}},
      {"\r\r\n85\n", {v(85.0f)}},
      {"\r", {}},
      {"\r\r", {}},
      {"85\r", {v(85.0f)}},
      {"3*\r5\n", {E}},
      {"nan(x\ry)\n", {R}},
      {"1\r2\n3\n", {v(1.0f), v(3.0f)}},
      // The last line needs no line end.
      {"85", {v(85.0f)}},
      {"90\n85", {v(90.0f), v(85.0f)}},
      {"85abc", {R}},
      {"85 x", {v(85.0f)}},
      {"1e", {R}},
      {"+", {R}},
      {"90\n ", {v(90.0f)}},
      // Long lines are skipped whole.
      {"85 " + std::string(3000, 'x') + "\n90\n", {v(85.0f), v(90.0f)}},
      {"85" + std::string(3000, 'x') + "\n90\n", {R, v(90.0f)}},
      {std::string(3000, ' ') + "85\n", {v(85.0f)}},
  });
}

TEST(ReadEntry, ConvertsToTheNearestFloat) {
  const std::string zeros(5000, '0');
  check({
      {"16777217\n", {bits(0x4b800000)}},  // a tie: to the even neighbour 2^24
      {"16777219\n", {bits(0x4b800002)}},  // a tie: up to the even neighbour
      {"123456789\n", {bits(0x4ceb79a3)}},
      {"3.4028235e38\n", {bits(0x7f7fffff)}},
      {"340282356779733661637539395458142568447\n", {bits(0x7f7fffff)}},
      {"340282356779733661637539395458142568448\n", {bits(plus_inf)}},  // halfway to 2^128 rounds up
      {"1e39\n", {bits(plus_inf)}},
      {"-1e39\n", {bits(minus_inf)}},
      {"1.17549435e-38\n", {bits(0x00800000)}},
      {"1e-45\n", {bits(0x00000001)}},
      {"-1e-45\n", {bits(0x80000001)}},
      {"7.1e-46\n", {bits(0x00000001)}},
      {"7e-46\n", {bits(0x00000000)}},
      {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46\n",
       {bits(0x00000000)}},  // exactly half the smallest subnormal: to even, zero
      {"1e-46\n", {bits(0x00000000)}},
      {"-1e-46\n", {bits(minus_zero)}},
      {"0\n", {bits(0x00000000)}},
      {"+0\n", {bits(0x00000000)}},
      {"-0\n", {bits(minus_zero)}},
      {"-0.0\n", {bits(minus_zero)}},
      {"-.0e7\n", {bits(minus_zero)}},
      {"0e99999\n", {bits(0x00000000)}},
      {"-0e99999\n", {bits(minus_zero)}},
      {"0e99999999999999999999\n", {bits(0x00000000)}},
      {"1e99999999999999999999\n", {bits(plus_inf)}},
      {"-1e99999999999999999999\n", {bits(minus_inf)}},
      {"1e-99999999999999999999\n", {bits(0x00000000)}},
      {"-1e-99999999999999999999\n", {bits(minus_zero)}},
      {"1e000000000000000000000003\n", {v(1000.0f)}},
      // Thousands of digits: every one of them counts.
      {"1" + zeros + "e-5000\n", {v(1.0f)}},
      {"0." + zeros + "1e5001\n", {v(1.0f)}},
      {"0." + zeros + "1+5001\n", {v(1.0f)}},
      {"1.000000059604644775390625\n", {bits(0x3f800000)}},  // halfway above 1: to even
      {"1.000000059604644775390625" + zeros + "\n", {bits(0x3f800000)}},
      {"1.000000059604644775390625" + zeros + "1\n", {bits(0x3f800001)}},
      {"1.000000059604644775390624" + std::string(5000, '9') + "\n", {bits(0x3f800000)}},
      {std::string(5000, '9') + "e-4990\n", {v(1e10f)}},
      {std::string(5000, '9') + "\n", {bits(plus_inf)}},
      {"-" + std::string(5000, '9') + "\n", {bits(minus_inf)}},
      {"1" + zeros + "e-99999999999999999999\n", {bits(0x00000000)}},
      {"0." + zeros + "1e99999999999999999999\n", {bits(plus_inf)}},
      {"3*" + std::string(5000, '9') + "e-4990\n", {v(1e10f)}},
      // Seven digits and a power up to ten either way: one multiplication or division.
      {"9999999e10\n", {bits(0x5bb1a2bb)}},
      {"9999999e-10\n", {bits(0x3a83126e)}},
      {"0.1234567\n", {bits(0x3dfcd6de)}},
      {"1234567e-10\n", {bits(0x39017428)}},
      {"0.0000001\n", {bits(0x33d6bf95)}},
      {"3.4e10\n", {bits(0x50fd51da)}},
      {"7e-10\n", {bits(0x30406a1f)}},
      {"8388609e3\n", {bits(0x4ffa0002)}},
      // Eight digits are past the exact integers: 16777217 would round to 16777216 first.
      {"1.6777217\n", {bits(0x3fd6bf96)}},
  });
}

// Numbers of at most seven digits with a power of ten up to ten either way come out as
// the standard library's correctly rounding conversion gives them.
TEST(ReadEntry, ShortNumbersConvertAsTheStandardConversionDoes) {
  for (std::int32_t m = 1; m <= 9999999; m += 9973) {
    for (int e = -12; e <= 12; ++e) {
      const std::string text = std::to_string(m) + "e" + std::to_string(e);
      float expected = 0.0f;
      std::from_chars(text.data(), text.data() + text.size(), expected);
      byte_source src = make_memory_source(text);
      float slot = 0.0f;
      ASSERT_EQ(read_entry(src, slot), entry_outcome::value) << text;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(slot), std::bit_cast<std::uint32_t>(expected)) << text;
    }
  }
}

TEST(ReadEntry, PlainDecimalsConvertAsTheStandardConversionDoesWhateverFollows) {
  // Every count of digits on either side of the point, past the seven that convert
  // with one operation, followed by each separator and by more data.
  std::uint32_t seed = 12345;
  const auto next_digit = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>('0' + (seed >> 16) % 10);
  };
  for (int whole = 0; whole <= 9; ++whole) {
    for (int fraction = -1; fraction <= 9; ++fraction) {
      if (whole == 0 && fraction <= 0) continue;
      for (int round = 0; round < 20; ++round) {
        std::string number;
        for (int i = 0; i < whole; ++i) number += next_digit();
        if (fraction >= 0) number += '.';
        for (int i = 0; i < fraction; ++i) number += next_digit();
        float expected = 0.0f;
        const std::string for_conversion = number.back() == '.' ? number + "0" : number;
        std::from_chars(for_conversion.data(), for_conversion.data() + for_conversion.size(), expected);
        for (const char after : {'\n', ' ', ',', ';', '\t', '/'}) {
          const std::string text = number + after + "0000000000\n";
          byte_source src = make_memory_source(text);
          float slot = 0.0f;
          ASSERT_EQ(read_entry(src, slot), entry_outcome::value) << text;
          ASSERT_EQ(std::bit_cast<std::uint32_t>(slot), std::bit_cast<std::uint32_t>(expected)) << text;
        }
        // A byte that cannot follow a number rejects the entry.
        const std::string broken = number + "x0000000000\n";
        byte_source src = make_memory_source(broken);
        float slot = 0.0f;
        ASSERT_EQ(read_entry(src, slot), entry_outcome::rejected) << broken;
      }
    }
  }
}

TEST(ReadEntry, MillionsOfDigitsStillConvertExactly) {
  // Too long for the byte-by-byte buffers; read from memory only.
  const std::string zeros(2000000, '0');
  check(
      {
          {"0." + zeros + "1e2000001\n", {v(1.0f)}},
          {"1" + zeros + "e-2000000\n", {v(1.0f)}},
          {"1" + zeros + "e-1999962\n", {v(1e38f)}},
          {"0." + zeros + "1\n", {bits(0x00000000)}},
          {"1" + zeros + "\n", {bits(plus_inf)}},
      },
      false);
}

}  // namespace
}  // namespace scoredist
