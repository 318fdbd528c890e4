#include "textio/line_scan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "textio/byte_classes.h"

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define SCOREDIST_X86_64 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define SCOREDIST_X86_64 0
#endif

namespace scoredist {
namespace {

constexpr int end_of_data = -1;

// Whether the processor has been asked what it runs; off x86-64 there is nothing to ask.
std::atomic<bool> processor_asked{SCOREDIST_X86_64 == 0};

using scoredist::byte_classes::is_blank;
using scoredist::byte_classes::is_digit;
using scoredist::byte_classes::lower;

// The classes the closer look tests, each a union of the byte classes. The separators
// and number bytes are cut by high nibble.
constexpr std::uint8_t control_blank = 0x01;  // TAB LF CR
constexpr std::uint8_t punctuation = 0x02;    // space * + , - . /
constexpr std::uint8_t semicolon = 0x04;
constexpr std::uint8_t letter_d_e = 0x08;     // D E d e
constexpr std::uint8_t word_letter = 0x10;    // A D E F I N a d e f i n: letters of "inf", "nan" and exponents
constexpr std::uint8_t letter_i_n = 0x20;     // I N i n
constexpr std::uint8_t digit = 0x80;          // the top bit, which a byte mask takes directly

// The separators, signs, points and digits; the bytes that can begin an entry (an
// asterisk only as one out of place); those that can follow the digits that open a
// line without breaking the number.
constexpr std::uint8_t separator_or_number = control_blank | punctuation | semicolon | digit;
constexpr std::uint8_t may_begin_entry = separator_or_number | letter_i_n;
constexpr std::uint8_t may_follow_digits = separator_or_number | letter_d_e;

namespace bc = scoredist::byte_classes;

constexpr std::array<std::uint8_t, 256> scan_classes = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bc::byte_class k = bc::of(c);
    const int high = c >> 4;
    std::uint8_t bits = 0;
    if ((k & (bc::separator | bc::number_byte)) != 0) {
      if (high == 0) bits |= control_blank;
      if (high == 2) bits |= punctuation;
      if (high == 3) bits |= (k & bc::digit) != 0 ? digit : semicolon;
    }
    if ((k & bc::exponent_letter) != 0) bits |= letter_d_e;
    if ((k & (bc::letter_i | bc::letter_n | bc::letter_a | bc::letter_f | bc::exponent_letter)) != 0) bits |= word_letter;
    if ((k & (bc::letter_i | bc::letter_n)) != 0) bits |= letter_i_n;
    classes[static_cast<std::size_t>(c)] = bits;
  }
  return classes;
}();

bool has_class(int c, std::uint8_t classes) {
  return c != end_of_data && (scan_classes[static_cast<std::size_t>(c)] & classes) != 0;
}

// The first three bytes of a line whose first byte is not its LF settle most rejected
// lines by the rules of rejected_with_line: true when the line is rejected whatever
// follows. Digits are looked at up to two, words up to their third letter; anything
// else gets the closer look. A byte past the end of the data reads as a comma, which
// there stands for that end: after digits it ends a number, after anything else it
// breaks the entry as the end does.
constexpr bool window_rejects(int b0, int b1, int b2) {
  const bc::byte_class k0 = bc::of(b0);
  const bc::byte_class k1 = bc::of(b1);
  const bc::byte_class k2 = bc::of(b2);
  if ((k0 & bc::may_begin_entry) == 0 || (k0 & bc::star) != 0) return true;
  if ((k0 & bc::letter_i) != 0) return !((k1 & bc::letter_n) != 0 && (k2 & bc::letter_f) != 0);
  if ((k0 & bc::letter_n) != 0) return !((k1 & bc::letter_a) != 0 && (k2 & bc::letter_n) != 0);
  if ((k0 & bc::sign) != 0) {
    // After the sign a digit, a point or the first letter of a word, and then a byte
    // that may go on with a number or is the second letter of "inf" or "nan".
    return (k1 & (bc::digit | bc::point | bc::letter_i | bc::letter_n)) == 0 ||
           (k2 & (bc::may_follow_digits | bc::letter_n | bc::letter_a)) == 0;
  }
  if ((k0 & bc::point) != 0) return (k1 & (bc::digit | bc::star)) == 0;
  if ((k0 & bc::digit) != 0) {
    return (k1 & bc::may_follow_digits) == 0 || ((k1 & bc::digit) != 0 && (k2 & bc::may_follow_digits) == 0);
  }
  return false;
}

// Whether the entry that begins at `first`, the first non-blank byte of a line and not
// its LF, is rejected whatever the rest of the line holds, which it then takes with it.
// Bytes from `limit` on count as the end of the data.
bool rejected_with_line(const unsigned char* first, const unsigned char* limit) {
  const auto at = [limit](const unsigned char* p) { return p < limit ? int{*p} : end_of_data; };
  const int c = *first;
  if (!has_class(c, may_begin_entry)) return true;
  // What the first three bytes settle, as the forms that judge many lines at once see it.
  const auto window_byte = [limit](const unsigned char* p) { return p < limit ? int{*p} : int{','}; };
  if (window_rejects(c, window_byte(first + 1), window_byte(first + 2))) return true;
  if (is_digit(c)) {
    const unsigned char* p = first + 1;
    while (p < limit && is_digit(*p)) ++p;
    const int next = at(p);
    return next != end_of_data && !has_class(next, may_follow_digits);
  }
  switch (c) {
    case '+':
    case '-': {
      const int next = at(first + 1);
      return !(is_digit(next) || next == '.' || lower(next) == 'i' || lower(next) == 'n');
    }
    case '.': {
      const int next = at(first + 1);
      return !(is_digit(next) || next == '*');
    }
    case '*':
      return true;
    case 'i':
    case 'I':
      return !(lower(at(first + 1)) == 'n' && lower(at(first + 2)) == 'f');
    case 'n':
    case 'N':
      return !(lower(at(first + 1)) == 'a' && lower(at(first + 2)) == 'n');
    default:
      return false;  // a separator: an empty entry, or a comma that blank lines let pass
  }
}

// Whether the line before the one whose first non-blank byte is `first` is a blank
// line. Only the lines from `begin` are looked at; `before_begin` tells about the one
// before it.
bool follows_blank_line(const unsigned char* begin, const unsigned char* first, bool before_begin) {
  const unsigned char* p = first;
  while (p != begin && is_blank(p[-1])) --p;
  if (p == begin) return before_begin;
  if (p[-1] != '\n') return false;  // the data ends inside a line
  const unsigned char* q = p - 1;
  if (q != begin && q[-1] == '\r') --q;
  while (q != begin && is_blank(q[-1])) --q;
  return q == begin || q[-1] == '\n';
}

line_scan_result scan_lines_plain(const unsigned char* begin, const unsigned char* limit, bool after_line_end) {
  std::uint64_t rejected = 0;
  const unsigned char* p = begin;
  while (p != limit) {
    const unsigned char* first = p;
    while (first != limit && is_blank(*first)) ++first;
    if (first == limit) break;  // blanks up to the end of the data
    if (*first == '\n' || (*first == '\r' && first + 1 != limit && first[1] == '\n')) {
      p = first + (*first == '\n' ? 1 : 2);
      after_line_end = true;
      continue;
    }
    if (!rejected_with_line(first, limit)) return {first, rejected, after_line_end};
    ++rejected;
    after_line_end = false;
    const void* lf = std::memchr(first, '\n', static_cast<std::size_t>(limit - first));
    p = (lf != nullptr) ? static_cast<const unsigned char*>(lf) + 1 : limit;
  }
  return {limit, rejected, after_line_end};
}

// 64 bytes as bit masks, bit i for byte i.
struct block_masks {
  std::uint64_t line_feed;
  std::uint64_t blank;        // space, TAB
  std::uint64_t digit;
  std::uint64_t lettered;     // neither a separator nor a byte of a number: letters and the rest
  std::uint64_t word_letter;  // a d e f i n in either case
};

// What a block says about its lines. Every line that is not blank gives one event: its
// first non-blank byte, or the byte after the digits that open it.
struct block_events {
  std::uint64_t rejected;      // events of lines that are each one rejected entry
  std::uint64_t to_check;      // events the masks could not settle
  std::uint64_t after_digits;  // the events that follow the digits that open a line
};

// What carries from one block to the next.
struct block_carry {
  std::uint64_t line = 1;   // byte 0 of the next block starts a line, or goes on with its blanks
  std::uint64_t digit = 0;  // the digits that open a line go on in the next block
};

// The events of the 64 bytes described by `m`; `valid` has the bits of the bytes
// before the limit.
[[maybe_unused, gnu::always_inline]] inline block_events find_events(const block_masks& m, block_carry& carry,
                                                       std::uint64_t valid) {
  // Each line start, carried through the blanks after it by an addition, lands on the
  // line's first non-blank byte; a carry out of the top goes on into the next block.
  // A start and a carry never meet at bit 0: the last byte of a block is either an LF
  // or a blank. (A CR LF line end is not blank here: a blank line that ends so shows
  // as its CR, which gets a closer look.)
  const std::uint64_t starts = (m.line_feed << 1) | carry.line;
  const std::uint64_t first_sum = m.blank + starts;
  const std::uint64_t firsts = first_sum & ~m.blank;
  carry.line = (m.line_feed >> 63) | static_cast<std::uint64_t>(first_sum < m.blank);
  // The same for the digits that open a line: the addition lands on the byte after them.
  const std::uint64_t digit_sum = m.digit + ((firsts & m.digit) | carry.digit);
  carry.digit = static_cast<std::uint64_t>(digit_sum < m.digit);
  const std::uint64_t after_digits = digit_sum & ~m.digit;
  const std::uint64_t events = (firsts & valid & ~(m.digit | m.line_feed)) | after_digits;
  // A letter, or any byte that is neither a separator nor part of a number, rejects
  // its line there; so do the letters of "inf", "nan" and exponents, at the start of a
  // line, unless the two bytes after them are such letters too. The mask has these
  // letters alike, so the lines that pass get a closer look, and so does every word too
  // near the end of the block to be seen whole.
  const std::uint64_t words = firsts & m.lettered & m.word_letter;
  const std::uint64_t word_like = ((m.word_letter >> 1) & (m.word_letter >> 2)) | (std::uint64_t{3} << 62);
  const std::uint64_t rejected = (events & m.lettered & ~m.word_letter) | (words & ~word_like);
  return {rejected, events & ~rejected, after_digits};
}

// What the closer look finds.
enum class line_fate : std::uint8_t { rejected, blank, stop };

// The fate of the line whose first non-blank byte (not its LF, not a digit) is at `p`:
// a blank line ending in CR LF, or what rejected_with_line says.
line_fate fate_of_line(const unsigned char* p, const unsigned char* limit) {
  if (p[0] == '\r' && limit - p > 1 && p[1] == '\n') return line_fate::blank;
  return rejected_with_line(p, limit) ? line_fate::rejected : line_fate::stop;
}

struct checked_block {
  const unsigned char* stop;  // the first non-blank byte of a line that may hold an entry, or null
  std::uint64_t rejected;     // the lines before it (or in the whole block) that are rejected
};

// Settles, in order, the events of the block at `origin` that the masks left open.
// Kept out of line: most blocks have none.
[[maybe_unused, gnu::noinline]] checked_block check_events(const unsigned char* begin, const unsigned char* limit,
                                                           const unsigned char* origin,
                                                           std::uint64_t rejected_events, std::uint64_t to_check,
                                                           std::uint64_t after_digits) {
  std::uint64_t rejected = 0;
  while (to_check != 0) {
    const std::uint64_t bit = to_check & (0 - to_check);
    const unsigned char* p = origin + std::countr_zero(to_check);
    to_check ^= bit;
    line_fate fate;
    if ((after_digits & bit) != 0) {
      // After the digits that open a line, a byte that cannot go on with the number
      // rejects the line; anything else may make it a number.
      fate = (p != limit && !has_class(*p, may_follow_digits)) ? line_fate::rejected : line_fate::stop;
      if (fate == line_fate::stop) {
        while (p != begin && is_digit(p[-1])) --p;  // the entry begins with the first digit
      }
    } else {
      fate = fate_of_line(p, limit);
    }
    if (fate == line_fate::stop) {
      return {p, rejected + static_cast<std::uint64_t>(std::popcount(rejected_events & (bit - 1)))};
    }
    rejected += (fate == line_fate::rejected) ? 1 : 0;
  }
  return {nullptr, rejected + static_cast<std::uint64_t>(std::popcount(rejected_events))};
}

// The rule as bits, for forms that judge many lines at once: each byte of a window
// looked up in the table of its place, then per bit  first & ~(second & third)  for the
// bits 0 to 5 and  first & second & ~third  for bit 6. A line is rejected when one of
// these bits is set.
namespace window_bits {
constexpr std::uint8_t breaks = 0x01;        // first: begins no entry (and "*")
constexpr std::uint8_t word_i = 0x02;        // first i, second n, third f
constexpr std::uint8_t word_n = 0x04;        // first n, second a, third n
constexpr std::uint8_t sign = 0x08;          // first + -, second and third bytes that may follow a sign
constexpr std::uint8_t point = 0x10;         // first ., second a byte that may follow a leading point
constexpr std::uint8_t one_digit = 0x20;     // first a digit, second a byte that may follow digits
constexpr std::uint8_t two_digits = 0x40;    // first a digit, second a digit, third one that may follow digits
constexpr std::uint8_t nand_rule = 0x3f;     // the bits judged first & ~(second & third)
constexpr std::uint8_t blank = 0x80;         // first: a blank, judged by no rule; the top bit, which a byte mask takes directly
}  // namespace window_bits

constexpr std::uint8_t first_place_bits(int c) {
  namespace w = window_bits;
  const bc::byte_class k = bc::of(c);
  if ((k & bc::may_begin_entry) == 0 || (k & bc::star) != 0) return w::breaks;
  if ((k & bc::blank) != 0) return w::blank;
  std::uint8_t bits = 0;
  if ((k & bc::letter_i) != 0) bits |= w::word_i;
  if ((k & bc::letter_n) != 0) bits |= w::word_n;
  if ((k & bc::sign) != 0) bits |= w::sign;
  if ((k & bc::point) != 0) bits |= w::point;
  if ((k & bc::digit) != 0) bits |= w::one_digit | w::two_digits;
  return bits;
}

constexpr std::uint8_t second_place_bits(int c) {
  namespace w = window_bits;
  const bc::byte_class k = bc::of(c);
  std::uint8_t bits = 0;
  if ((k & bc::letter_n) != 0) bits |= w::word_i;
  if ((k & bc::letter_a) != 0) bits |= w::word_n;
  if ((k & (bc::digit | bc::point | bc::letter_i | bc::letter_n)) != 0) bits |= w::sign;
  if ((k & (bc::digit | bc::star)) != 0) bits |= w::point;
  if ((k & bc::may_follow_digits) != 0) bits |= w::one_digit;
  if ((k & bc::digit) != 0) bits |= w::two_digits;
  return bits;
}

constexpr std::uint8_t third_place_bits(int c) {
  namespace w = window_bits;
  const bc::byte_class k = bc::of(c);
  std::uint8_t bits = w::point | w::one_digit;  // rules that stop at the second byte
  if ((k & (bc::may_follow_digits | bc::letter_n | bc::letter_a)) != 0) bits |= w::sign;
  if ((k & bc::letter_f) != 0) bits |= w::word_i;
  if ((k & bc::letter_n) != 0) bits |= w::word_n;
  if ((k & bc::may_follow_digits) != 0) bits |= w::two_digits;
  return bits;
}

constexpr bool window_bits_reject(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const auto nand = static_cast<std::uint8_t>(a & ~(b & c));
  const auto and_not = static_cast<std::uint8_t>(a & b & ~c);
  return (nand & window_bits::nand_rule) != 0 || (and_not & window_bits::two_digits) != 0;
}

// The bits give exactly the rule, for every window of bytes below 0x80 (a byte of the
// same class stands for all others; the first byte is not an LF). A line that begins
// with a byte from 0x80 up begins no entry, which the forms test apart.
static_assert([] {
  int representative[64] = {};
  int count = 0;
  for (int c = 0; c < 0x80; ++c) {
    bool seen = false;
    for (int i = 0; i < count; ++i) seen = seen || (bc::of(representative[i]) == bc::of(c));
    if (!seen) representative[count++] = c;
  }
  for (int i = 0; i < count; ++i) {
    const int b0 = representative[i];
    if (b0 == '\n') continue;
    for (int j = 0; j < count; ++j) {
      for (int k = 0; k < count; ++k) {
        const int b1 = representative[j];
        const int b2 = representative[k];
        if (window_bits_reject(first_place_bits(b0), second_place_bits(b1), third_place_bits(b2)) !=
            window_rejects(b0, b1, b2)) {
          return false;
        }
      }
    }
  }
  return window_rejects(0x80, ',', ',') && window_rejects(0xff, ',', ',');
}(), "the window bits give the window rule");
static_assert(bc::of(0x7f ^ '\n') == bc::of(0x80) && bc::of(0x80) == 0,
              "bytes from 0x80 up read as the byte at index 0x7f, which has their (lack of) class");

// The tables by place, indexed by a byte XOR LF, so that an LF reads as 0 and the test
// for line feeds is a test for zeros.
constexpr std::array<std::uint8_t, 128> place_table(std::uint8_t (*bits)(int)) {
  std::array<std::uint8_t, 128> table{};
  for (int c = 0; c < 128; ++c) table[static_cast<std::size_t>(c ^ '\n')] = bits(c);
  return table;
}
[[maybe_unused]] alignas(64) constexpr std::array<std::uint8_t, 128> first_place = place_table(first_place_bits);
[[maybe_unused]] alignas(64) constexpr std::array<std::uint8_t, 128> second_place = place_table(second_place_bits);
[[maybe_unused]] alignas(64) constexpr std::array<std::uint8_t, 128> third_place = place_table(third_place_bits);

// The fate of the line that begins at `*start` (not its LF), by the closer look; on
// stop, `*start` becomes its first non-blank byte, or `limit` when only blanks are left.
[[maybe_unused]] line_fate fate_from_line_start(const unsigned char*& start, const unsigned char* limit) {
  const unsigned char* p = start;
  while (p != limit && is_blank(*p)) ++p;
  if (p == limit) {
    start = limit;
    return line_fate::stop;
  }
  if (*p == '\n') return line_fate::blank;
  start = p;
  return fate_of_line(p, limit);
}

[[maybe_unused]] line_scan_result finish(const unsigned char* begin, const unsigned char* stop, std::uint64_t rejected,
                        bool after_line_end) {
  return {stop, rejected, follows_blank_line(begin, stop, after_line_end)};
}

// The last bytes before the limit, fewer than a block, in a block of their own. The
// padding is commas: no LF, no blank, and after digits, a sign or a letter it reads
// like the end of the data, which is what it stands for when the data ends there.
struct padded_tail {
  alignas(32) unsigned char bytes[64];
  std::uint64_t valid;
};

[[maybe_unused]] void pad_tail(padded_tail& tail, const unsigned char* from, const unsigned char* limit) {
  const auto count = static_cast<std::size_t>(limit - from);
  std::memcpy(tail.bytes, from, count);
  std::memset(tail.bytes + count, ',', sizeof tail.bytes - count);
  tail.valid = (count == 64) ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

[[maybe_unused]] std::uint64_t join(std::uint32_t low, std::uint32_t high) {
  return std::uint64_t{low} | (std::uint64_t{high} << 32);
}

#if SCOREDIST_X86_64

[[gnu::always_inline]] inline std::uint32_t sse2_bits(__m128i v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }

[[gnu::always_inline]] inline __m128i sse2_byte(int c) { return _mm_set1_epi8(static_cast<char>(c)); }

// Bytes from `low` to `low` + count - 1: a signed compare after moving `low` to -128.
[[gnu::always_inline]] inline __m128i sse2_in_range(__m128i x, int low, int count) {
  return _mm_cmplt_epi8(_mm_add_epi8(x, sse2_byte(0x80 - low)), sse2_byte(0x80 + count));
}

struct mask_words {
  std::uint32_t line_feed, blank, digit, lettered, word_letter;
};

// 16 bytes by comparisons only: SSE2 has no byte shuffle.
[[gnu::always_inline]] inline mask_words sse2_masks16(const unsigned char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i folded = _mm_or_si128(x, sse2_byte(0x20));  // upper case letters to lower case
  const auto is = [](__m128i v, int c) { return _mm_cmpeq_epi8(v, sse2_byte(c)); };
  const __m128i lf = is(x, '\n');
  const __m128i blank = _mm_or_si128(is(x, ' '), is(x, '\t'));
  const __m128i digits = sse2_in_range(x, '0', 10);
  const __m128i words = _mm_or_si128(_mm_or_si128(sse2_in_range(folded, 'd', 3), is(folded, 'a')),
                                     _mm_or_si128(is(folded, 'i'), is(folded, 'n')));  // "d" to "f": d e f
  const __m128i number_bytes =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(lf, is(x, '\r')), _mm_or_si128(blank, sse2_in_range(x, '*', 6))),
                   _mm_or_si128(is(x, ';'), digits));  // "*" to "/": * + , - . /
  return {sse2_bits(lf), sse2_bits(blank), sse2_bits(digits), ~sse2_bits(number_bytes) & 0xffff, sse2_bits(words)};
}

[[gnu::always_inline]] inline std::uint32_t pair16(std::uint32_t low, std::uint32_t high) { return low | (high << 16); }

[[gnu::always_inline]] inline block_masks sse2_masks(const unsigned char* p) {
  const mask_words a = sse2_masks16(p);
  const mask_words b = sse2_masks16(p + 16);
  const mask_words c = sse2_masks16(p + 32);
  const mask_words d = sse2_masks16(p + 48);
  const auto all = [&](std::uint32_t mask_words::*field) {
    return join(pair16(a.*field, b.*field), pair16(c.*field, d.*field));
  };
  return {all(&mask_words::line_feed), all(&mask_words::blank), all(&mask_words::digit),
          all(&mask_words::lettered), all(&mask_words::word_letter)};
}

line_scan_result scan_lines_sse2(const unsigned char* begin, const unsigned char* limit, bool after_line_end) {
  std::uint64_t rejected = 0;
  block_carry carry;
  const unsigned char* b = begin;
  for (; limit - b >= 64; b += 64) {
    const block_events e = find_events(sse2_masks(b), carry, ~std::uint64_t{0});
    if (e.to_check == 0) {
      rejected += static_cast<std::uint64_t>(std::popcount(e.rejected));
      continue;
    }
    const checked_block checked = check_events(begin, limit, b, e.rejected, e.to_check, e.after_digits);
    rejected += checked.rejected;
    if (checked.stop != nullptr) return finish(begin, checked.stop, rejected, after_line_end);
  }
  // Digits that open a line and run up to the limit end the data there: the padding
  // after them stands for that end, even when no byte of the data is left.
  if (b != limit || carry.digit != 0) {
    padded_tail tail;
    pad_tail(tail, b, limit);
    const block_events e = find_events(sse2_masks(tail.bytes), carry, tail.valid);
    const checked_block checked = check_events(begin, limit, b, e.rejected, e.to_check, e.after_digits);
    rejected += checked.rejected;
    if (checked.stop != nullptr) return finish(begin, checked.stop, rejected, after_line_end);
  }
  return finish(begin, limit, rejected, after_line_end);
}

#define SCOREDIST_AVX2 __attribute__((target("avx2,bmi,popcnt")))
// The helpers of the forms are inlined into their loops, whose masks then stay in registers.
#define SCOREDIST_AVX2_INLINE __attribute__((target("avx2,bmi,popcnt"), always_inline)) inline
// A lambda in such a function needs the target of its own.
#define SCOREDIST_AVX2_LAMBDA __attribute__((target("avx2,bmi,popcnt")))

SCOREDIST_AVX2_INLINE std::uint32_t avx2_bits(__m256i v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }

SCOREDIST_AVX2_INLINE __m256i avx2_table(const std::array<std::uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table.data())));
}

SCOREDIST_AVX2_INLINE __m256i avx2_byte(int c) { return _mm256_set1_epi8(static_cast<char>(c)); }

// The AVX2 form judges every byte as the start of a line by its first three bytes, as
// the AVX-512 form does, but with 16-entry shuffles only: each place of the window is
// looked up by its two nibbles, and a bit of the result is a set of bytes made of a set
// of low nibbles times a set of high nibbles. A line passes as rejected unless one of
// eight terms holds at all three places; a term that holds only says "look closer", so
// the sets may be wider than the grammar's, at the cost of a closer look, and the check
// below proves that every window the rule does not reject holds some term.
namespace window_terms {

struct nibble_set {
  std::uint16_t high;  // bit h: high nibble h
  std::uint16_t low;   // bit l: low nibble l
};

constexpr std::uint16_t nibbles(std::initializer_list<int> list) {
  std::uint16_t bits = 0;
  for (const int n : list) bits = static_cast<std::uint16_t>(bits | (1 << n));
  return bits;
}
constexpr std::uint16_t every = 0xffff;
constexpr std::uint16_t digits = 0x03ff;  // low nibbles 0 to 9
constexpr nibble_set anything{every, every};

struct term {
  nibble_set first, second, third;
};

// Bits 0 and 1: a separator first, whatever follows. Bit 1 takes '+' and '0' with it:
// those lines get the closer look.
constexpr term terms[8] = {
    // controls: TAB, CR (an LF begins no line)
    {{nibbles({0, 1}), every}, anything, anything},
    // space , / ;
    {{nibbles({2, 3}), nibbles({0, 11, 12, 15})}, anything, anything},
    // "inf", "nan", and the like ("in" or "na" before any letter up to o)
    {{nibbles({4, 6}), nibbles({9, 14})}, {nibbles({4, 6}), nibbles({1, 14})}, {nibbles({4, 6}), every}},
    // two digits, or a sign and a digit, then what may go on with a number
    {{nibbles({2, 3}), static_cast<std::uint16_t>(digits | nibbles({11, 13}))},
     {nibbles({3}), digits},
     {nibbles({0, 2, 3, 4, 6}), every}},
    // a digit, then a byte that ends it or goes on with it other than a digit or ';'
    {{nibbles({3}), digits}, {nibbles({0, 2, 4, 6}), nibbles({0, 4, 5, 9, 10, 11, 12, 13, 14, 15})}, anything},
    // a digit and ';'
    {{nibbles({3}), digits}, {nibbles({3}), nibbles({11})}, anything},
    // a point, or a sign and a point: then a digit, a star or a point (or space to ')')
    {{nibbles({2}), nibbles({11, 13, 14})}, {nibbles({2, 3}), static_cast<std::uint16_t>(digits | nibbles({10, 14}))}, anything},
    // a sign and a word
    {{nibbles({2}), nibbles({11, 13})}, {nibbles({4, 6}), nibbles({9, 14})}, {nibbles({0, 2, 3, 4, 6}), every}},
};

enum class place : std::uint8_t { first, second, third };

constexpr std::array<std::uint8_t, 16> table(place at, bool by_low) {
  std::array<std::uint8_t, 16> t{};
  for (int bit = 0; bit < 8; ++bit) {
    const term& k = terms[bit];
    const nibble_set& set = at == place::first ? k.first : at == place::second ? k.second : k.third;
    const std::uint16_t members = by_low ? set.low : set.high;
    for (int n = 0; n < 16; ++n) {
      if ((members >> n & 1) != 0) t[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(t[static_cast<std::size_t>(n)] | 1 << bit);
    }
  }
  return t;
}
alignas(16) constexpr std::array<std::uint8_t, 16> first_low = table(place::first, true);
alignas(16) constexpr std::array<std::uint8_t, 16> first_high = table(place::first, false);
alignas(16) constexpr std::array<std::uint8_t, 16> second_low = table(place::second, true);
alignas(16) constexpr std::array<std::uint8_t, 16> second_high = table(place::second, false);
alignas(16) constexpr std::array<std::uint8_t, 16> third_high = table(place::third, false);
static_assert([] {
  for (const std::uint8_t bits : table(place::third, true)) {
    if (bits != 0xff) return false;
  }
  return true;
}(), "the third place is looked up by its high nibble only");

// The bits as the vector code gets them: the first and second bytes' low nibbles are
// looked up by the bytes themselves, which gives 0 for a byte from 0x80 up; the third
// byte is looked up by its high nibble only (every term takes all low nibbles there).
// The second byte's low nibble table is kept as the bits it clears, so that a byte from
// 0x80 up clears none: its high nibble alone, which only the separator terms take,
// then settles the place.
constexpr std::size_t low_nibble(int c) { return static_cast<std::size_t>(c & 15); }
constexpr std::size_t high_nibble(int c) { return static_cast<std::size_t>(c >> 4); }
constexpr std::uint8_t first_bits(int c) { return c >= 0x80 ? 0 : static_cast<std::uint8_t>(first_low[low_nibble(c)] & first_high[high_nibble(c)]); }
constexpr std::uint8_t second_bits(int c) {
  const std::uint8_t cleared = c >= 0x80 ? 0 : static_cast<std::uint8_t>(~second_low[low_nibble(c)]);
  return static_cast<std::uint8_t>(second_high[high_nibble(c)] & ~cleared);
}
constexpr std::uint8_t third_bits(int c) { return third_high[high_nibble(c)]; }

// Every window the rule lets pass holds a term. The rule looks at classes and the terms
// at nibbles, so each class is taken with every set of bits its bytes get at each place.
static_assert([] {
  struct class_bits {
    bc::byte_class of;
    int byte;                // one byte of the class
    std::uint8_t first[8], second[8], third[8];  // the distinct bits of its bytes by place
    int firsts, seconds, thirds;
  };
  class_bits classes[64] = {};
  int count = 0;
  const auto add = [](std::uint8_t* list, int& n, std::uint8_t bits) {
    for (int i = 0; i < n; ++i) {
      if (list[i] == bits) return;
    }
    list[n++] = bits;
  };
  for (int c = 0; c < 256; ++c) {
    int at = 0;
    while (at < count && classes[at].of != bc::of(c)) ++at;
    if (at == count) classes[count++] = class_bits{bc::of(c), c, {}, {}, {}, 0, 0, 0};
    class_bits& k = classes[at];
    if (c != '\n') add(k.first, k.firsts, first_bits(c));
    add(k.second, k.seconds, second_bits(c));
    add(k.third, k.thirds, third_bits(c));
  }
  for (int f = 0; f < count; ++f) {
    for (int s = 0; s < count; ++s) {
      for (int t = 0; t < count; ++t) {
        const class_bits& k0 = classes[f];
        // The LF alone has no first bits: it begins no line.
        if (k0.firsts == 0 || window_rejects(k0.byte, classes[s].byte, classes[t].byte)) continue;
        for (int i = 0; i < k0.firsts; ++i) {
          for (int j = 0; j < classes[s].seconds; ++j) {
            for (int m = 0; m < classes[t].thirds; ++m) {
              if ((k0.first[i] & classes[s].second[j] & classes[t].third[m]) == 0) return false;
            }
          }
        }
      }
    }
  }
  return true;
}(), "every window that the rule does not reject holds a term");

}  // namespace window_terms

struct window_vectors {
  __m256i first_low, first_high, second_low_clears, second_high, third_high, line_feed;
};

SCOREDIST_AVX2_INLINE window_vectors avx2_window_vectors() {
  namespace w = window_terms;
  return {avx2_table(w::first_low),   avx2_table(w::first_high), _mm256_xor_si256(avx2_table(w::second_low), avx2_byte(0xff)),
          avx2_table(w::second_high), avx2_table(w::third_high), avx2_byte('\n')};
}

SCOREDIST_AVX2_INLINE __m256i avx2_load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The high nibbles of the 32 bytes at `from`, one a byte to `to`. Written ahead of the
// steps that use them, so that the nibbles of the byte after each byte and of the one
// after that are a load away, not shifts across a vector's halves.
SCOREDIST_AVX2_INLINE void avx2_store_nibbles(const unsigned char* from, unsigned char* to) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_and_si256(_mm256_srli_epi16(avx2_load(from), 4), avx2_byte(0x0f)));
}

SCOREDIST_AVX2_INLINE void avx2_store_step_nibbles(const unsigned char* from, unsigned char* to) {
  for (int q = 0; q < 4; ++q) avx2_store_nibbles(from + 32 * q, to + 32 * q);
}

// What 32 bytes say about the lines that begin in them.
struct vector_lines {
  __m256i starts;  // 0xff where a line begins (not an empty one)
  __m256i held;    // not 0 where a line beginning there would need a closer look
};

// The lines that begin in the 32 bytes at `p`, whose high nibbles are at `nibbles`: the
// byte before them and the one after them must be readable, and the nibbles up to
// nibbles + 33.
SCOREDIST_AVX2_INLINE __m256i avx2_held(__m256i x, const unsigned char* p, const unsigned char* nibbles,
                                         const window_vectors& v) {
  const __m256i a = _mm256_and_si256(_mm256_shuffle_epi8(v.first_low, x), _mm256_shuffle_epi8(v.first_high, avx2_load(nibbles)));
  const __m256i b = _mm256_andnot_si256(_mm256_shuffle_epi8(v.second_low_clears, avx2_load(p + 1)),
                                        _mm256_shuffle_epi8(v.second_high, avx2_load(nibbles + 1)));
  const __m256i c = _mm256_shuffle_epi8(v.third_high, avx2_load(nibbles + 2));
  return _mm256_and_si256(a, _mm256_and_si256(b, c));
}

SCOREDIST_AVX2_INLINE vector_lines avx2_lines(const unsigned char* p, const unsigned char* nibbles,
                                              const window_vectors& v) {
  const __m256i x = avx2_load(p);
  const __m256i starts =
      _mm256_andnot_si256(_mm256_cmpeq_epi8(x, v.line_feed), _mm256_cmpeq_epi8(avx2_load(p - 1), v.line_feed));
  return {starts, avx2_held(x, p, nibbles, v)};
}

// Settles, in order, the lines that begin at the bits of `closer_at`, after the lines at
// the bits of `rejected_at` (all before them). Kept out of line: most blocks need none.
[[gnu::noinline]] SCOREDIST_AVX2 checked_block look_closer(const unsigned char* limit, const unsigned char* origin,
                                            std::uint64_t rejected_at, std::uint64_t closer_at) {
  std::uint64_t rejected = 0;
  while (closer_at != 0) {
    const std::uint64_t bit = closer_at & (0 - closer_at);
    closer_at ^= bit;
    const unsigned char* start = origin + std::countr_zero(bit);
    const line_fate fate = fate_from_line_start(start, limit);
    if (fate == line_fate::stop) {
      return {start, rejected + static_cast<std::uint64_t>(std::popcount(rejected_at & (bit - 1)))};
    }
    rejected += (fate == line_fate::rejected) ? 1 : 0;
  }
  return {nullptr, rejected + static_cast<std::uint64_t>(std::popcount(rejected_at))};
}

SCOREDIST_AVX2_INLINE std::uint64_t avx2_mask(__m256i low, __m256i high) {
  return join(avx2_bits(low), avx2_bits(high));
}

// The count of lines in a byte counter per lane, taken out before a lane can overflow.
SCOREDIST_AVX2_INLINE std::uint64_t avx2_lane_sum(__m256i counts) {
  const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
  const __m128i both = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(both)) + static_cast<std::uint64_t>(_mm_extract_epi64(both, 1));
}

// What the steps judged by masks give: the stop, if any, the lines they reject, and the
// step at which counting goes on.
struct checked_steps {
  const unsigned char* stop;
  std::uint64_t rejected;
  std::ptrdiff_t next;
};

// A blank is the byte its low nibble picks here: a space at 0, a TAB at 9, at every
// other nibble a byte that is none of those that have it.
alignas(16) constexpr std::array<std::uint8_t, 16> blank_by_low_nibble = {
    ' ', 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, '\t', 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

SCOREDIST_AVX2_INLINE std::uint32_t avx2_blank_bits(__m256i x, __m256i blank_table) {
  return avx2_bits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(blank_table, x), x));
}

// The steps from `b` + `i` while lines begin with blanks, up to the round's `end`, none
// of whose lines has been counted. Each line is judged at its first non-blank byte,
// found as the AVX-512 form finds it, by an addition over the blank mask, so that lines
// of blanks only need no closer look; a line whose blanks run on past the last step
// gets one (the steps after it see no line begin there). The nibbles `ahead` bytes on
// are written for each step after the first, as the counting loop would have.
[[gnu::noinline]] SCOREDIST_AVX2 checked_steps avx2_blank_steps(const unsigned char* limit, const unsigned char* b,
                                                              unsigned char* nibbles, std::ptrdiff_t i,
                                                              std::ptrdiff_t end, std::ptrdiff_t ahead) {
  const window_vectors v = avx2_window_vectors();
  const __m256i blank_table = avx2_table(blank_by_low_nibble);
  std::uint64_t rejected = 0;
  std::uint64_t line_feed_carry = b[i - 1] == '\n' ? 1 : 0;
  std::uint64_t blank_carry = 0;
  const std::ptrdiff_t first = i;
  for (;;) {
    if (i != first && i < end - ahead) avx2_store_step_nibbles(b + i + ahead, nibbles + i + ahead);
    std::uint64_t blank_led = 0;
    for (int half = 0; half < 2; ++half) {
      const unsigned char* p = b + i + 64 * half;
      const unsigned char* p_nibbles = nibbles + i + 64 * half;
      std::uint32_t line_feeds[2], blanks[2], held[2];
      for (int q = 0; q < 2; ++q) {
        const __m256i x = avx2_load(p + 32 * q);
        line_feeds[q] = avx2_bits(_mm256_cmpeq_epi8(x, v.line_feed));
        blanks[q] = avx2_blank_bits(x, blank_table);
        held[q] = ~avx2_bits(_mm256_cmpeq_epi8(avx2_held(x, p + 32 * q, p_nibbles + 32 * q, v), _mm256_setzero_si256()));
      }
      const std::uint64_t line_feed = join(line_feeds[0], line_feeds[1]);
      const std::uint64_t blank = join(blanks[0], blanks[1]);
      // An empty line's start is its LF, where the addition stops at once; the two
      // carries never meet, as in the AVX-512 form.
      const std::uint64_t starts = (line_feed << 1) | line_feed_carry | blank_carry;
      const std::uint64_t sum = starts + blank;
      blank_led |= starts & blank;
      line_feed_carry = line_feed >> 63;
      blank_carry = sum < blank ? 1 : 0;
      const std::uint64_t firsts = sum & ~(blank | line_feed);
      const std::uint64_t closer = firsts & join(held[0], held[1]);
      if (closer == 0) {
        rejected += static_cast<std::uint64_t>(std::popcount(firsts));
        continue;
      }
      const checked_block checked = look_closer(limit, p, firsts & ~closer, closer);
      rejected += checked.rejected;
      if (checked.stop != nullptr) return {checked.stop, rejected, i};
    }
    i += 128;
    if (i == end || (blank_led == 0 && blank_carry == 0)) break;
  }
  if (blank_carry != 0) {
    // The line begins after the last byte before the step's end that is not a blank.
    const unsigned char* start = b + i;
    while (start != b + first && is_blank(start[-1])) --start;
    const line_fate fate = fate_from_line_start(start, limit);
    if (fate == line_fate::stop) return {start, rejected, i};
    rejected += (fate == line_fate::rejected) ? 1 : 0;
  }
  return {nullptr, rejected, i};
}

// The step at `b` + `i` whose lines have all been counted as rejected, up to and with the
// first quarter that holds a line that needs a closer look: gives the stop, if any, and
// what to add to the count, which takes back what was counted and adds what the closer
// look finds; moves `i` on to the last step judged. When the first line that needs a
// closer look begins with a blank, this step and those after it are judged by
// avx2_blank_steps while their lines begin so.
[[gnu::noinline]] SCOREDIST_AVX2 checked_block avx2_look_closer(const unsigned char* limit, const unsigned char* b,
                                                              unsigned char* nibbles, std::ptrdiff_t& i,
                                                              std::ptrdiff_t end, std::ptrdiff_t ahead) {
  const window_vectors v = avx2_window_vectors();
  const unsigned char* step = b + i;
  std::uint32_t starts[4], closer_at[4];
  for (int q = 0; q < 4; ++q) {
    const vector_lines lines = avx2_lines(step + 32 * q, nibbles + i + 32 * q, v);
    starts[q] = avx2_bits(lines.starts);
    closer_at[q] = starts[q] & ~avx2_bits(_mm256_cmpeq_epi8(lines.held, _mm256_setzero_si256()));
  }
  std::uint64_t added = 0;
  for (int q = 0; q < 4; ++q) {
    added -= static_cast<std::uint64_t>(std::popcount(starts[q]));
    if (closer_at[q] != 0) break;
  }
  const std::uint64_t closer_low = join(closer_at[0], closer_at[1]);
  const unsigned char* first_closer =
      closer_low != 0 ? step + std::countr_zero(closer_low) : step + 64 + std::countr_zero(join(closer_at[2], closer_at[3]));
  if (is_blank(*first_closer)) {
    const checked_steps steps = avx2_blank_steps(limit, b, nibbles, i, end, ahead);
    i = steps.next - 128;
    return {steps.stop, added + steps.rejected};
  }
  for (int h = 0; h < 2; ++h) {
    const std::uint64_t all = join(starts[2 * h], starts[2 * h + 1]);
    const std::uint64_t closer = join(closer_at[2 * h], closer_at[2 * h + 1]);
    if (closer == 0) {
      added += static_cast<std::uint64_t>(std::popcount(all));
      continue;
    }
    const checked_block checked = look_closer(limit, step + 64 * h, all & ~closer, closer);
    added += checked.rejected;
    if (checked.stop != nullptr) return {checked.stop, added};
  }
  return {nullptr, added};
}

// The lines of the 128 bytes at `b` counted, a quarter at a time, into the lane counts,
// up to a quarter that holds a line that needs a closer look: then true. With
// `store_ahead`, first the nibbles of the 128 bytes `ahead` bytes on.
template <bool store_ahead>
SCOREDIST_AVX2_INLINE bool avx2_step(const unsigned char* b, unsigned char* nibbles, std::ptrdiff_t ahead,
                                     __m256i& counts, const window_vectors& v) {
  if (store_ahead) avx2_store_step_nibbles(b + ahead, nibbles + ahead);
  for (int q = 0; q < 4; ++q) {
    const vector_lines lines = avx2_lines(b + 32 * q, nibbles + 32 * q, v);
    counts = _mm256_sub_epi8(counts, lines.starts);
    if (_mm256_testz_si256(lines.held, lines.starts) == 0) return true;
  }
  return false;
}

SCOREDIST_AVX2 line_scan_result scan_lines_avx2(const unsigned char* begin, const unsigned char* limit,
                                                bool after_line_end) {
  std::uint64_t rejected = 0;
  const unsigned char* b = begin;
  // The first line by itself: the steps below read the byte before them.
  if (b != limit) {
    const unsigned char* start = b;
    const line_fate fate = fate_from_line_start(start, limit);
    if (fate == line_fate::stop) return finish(begin, start, 0, after_line_end);
    rejected += (fate == line_fate::rejected) ? 1 : 0;
    const void* line_feed = std::memchr(start, '\n', static_cast<std::size_t>(limit - start));
    if (line_feed == nullptr) return finish(begin, limit, rejected, after_line_end);
    b = static_cast<const unsigned char*>(line_feed) + 1;
  }
  const window_vectors v = avx2_window_vectors();
  // Rounds of steps of 128 bytes with the 32 bytes after them readable: at most 63 steps
  // to a round, so that the counters, four lines a lane a step, cannot overflow. The
  // nibbles are written four steps ahead of their use, long before they are read.
  constexpr std::ptrdiff_t round_steps = 63;
  constexpr std::ptrdiff_t ahead_steps = 4;
  unsigned char nibbles[round_steps * 128 + 128];
  while (limit - b >= 128 + 32) {
    const std::ptrdiff_t end = 128 * std::min<std::ptrdiff_t>((limit - b - 32) / 128, round_steps);
    const std::ptrdiff_t ahead = std::min(end, 128 * ahead_steps);
    for (std::ptrdiff_t i = 0; i < ahead; i += 128) avx2_store_step_nibbles(b + i, nibbles + i);
    avx2_store_nibbles(b + end, nibbles + end);  // the 32 bytes after the round
    __m256i counts = _mm256_setzero_si256();
    std::ptrdiff_t i = 0;
    // Gives the stop, if any, and moves `i` on to the last step judged.
    const auto look = [&]() SCOREDIST_AVX2_LAMBDA {
      std::ptrdiff_t last = i;  // a copy, so that the loop keeps `i` in a register
      const checked_block checked = avx2_look_closer(limit, b, nibbles, last, end, ahead);
      rejected += checked.rejected;
      i = last;
      return checked.stop;
    };
    for (; i < end - ahead; i += 128) {
      if (avx2_step<true>(b + i, nibbles + i, ahead, counts, v)) {
        if (const unsigned char* stop = look()) return finish(begin, stop, rejected + avx2_lane_sum(counts), after_line_end);
      }
    }
    for (; i < end; i += 128) {
      if (avx2_step<false>(b + i, nibbles + i, 0, counts, v)) {
        if (const unsigned char* stop = look()) return finish(begin, stop, rejected + avx2_lane_sum(counts), after_line_end);
      }
    }
    b += end;
    rejected += avx2_lane_sum(counts);
  }
  // The last bytes, fewer than 160: every line that begins there gets the closer look.
  std::uint64_t carry = (b != begin && b[-1] == '\n') ? 1 : 0;
  for (padded_tail tail; b < limit; b += 64) {
    pad_tail(tail, b, limit - b > 64 ? b + 64 : limit);
    const __m256i lf = avx2_byte('\n');
    const std::uint64_t line_feeds = avx2_mask(_mm256_cmpeq_epi8(avx2_load(tail.bytes), lf),
                                               _mm256_cmpeq_epi8(avx2_load(tail.bytes + 32), lf));
    const std::uint64_t starts = ((line_feeds << 1) | carry) & ~line_feeds & tail.valid;
    carry = line_feeds >> 63;
    const checked_block checked = look_closer(limit, b, 0, starts);
    rejected += checked.rejected;
    if (checked.stop != nullptr) return finish(begin, checked.stop, rejected, after_line_end);
  }
  return finish(begin, limit, rejected, after_line_end);
}

#define SCOREDIST_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,popcnt")))
#define SCOREDIST_AVX512_INLINE \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,popcnt"), always_inline)) inline

struct place_vectors {
  __m512i first_low, first_high, second_low, second_high, third_low, third_high, line_feed, top;
};

SCOREDIST_AVX512_INLINE place_vectors avx512_places() {
  return {_mm512_loadu_si512(first_place.data()),  _mm512_loadu_si512(first_place.data() + 64),
          _mm512_loadu_si512(second_place.data()), _mm512_loadu_si512(second_place.data() + 64),
          _mm512_loadu_si512(third_place.data()),  _mm512_loadu_si512(third_place.data() + 64),
          _mm512_set1_epi8('\n'), _mm512_set1_epi8(0x7f)};
}

// What a block says about its lines, a bit per byte at each line's first non-blank
// byte: which lines are rejected and which need a closer look.
struct block_lines {
  std::uint64_t rejected;
  std::uint64_t closer;
};

// What carries from one block to the next, as bit 0: whether the block before ended
// with an LF, and whether it ended inside the blanks that begin a line.
struct line_carry {
  std::uint64_t line_feed = 1;  // the scan's first byte begins a line
  std::uint64_t blanks = 0;
};

// The lines whose first non-blank byte is in the 64 bytes at `p` (bytes p + 64 and
// p + 65 must be readable): the window rule is judged at every byte, from the byte and
// the two after it, each looked up in the table of its place, and kept at each line's
// first non-blank byte. Each line start, carried through the blanks after it by an
// addition, lands there, or on the LF of a line of blanks only, which gives nothing; a
// carry out of the top goes on into the next block. The masks are worked in general
// registers, where a block waits on the one before by a few instructions only (a chain
// through mask registers took twice the time of the rest). Unless the block is `whole`,
// only the bytes in `valid` count.
template <bool whole>
SCOREDIST_AVX512_INLINE block_lines avx512_lines(const unsigned char* p, line_carry& carry, std::uint64_t valid,
                                                 const place_vectors& v) {
  // Bytes from 0x80 up read as 0x7f, the index of a letter that has no class, as they
  // have none: a table lookup takes seven bits only.
  const __m512i x0 = _mm512_min_epu8(_mm512_xor_si512(_mm512_loadu_si512(p), v.line_feed), v.top);
  const __m512i x1 = _mm512_min_epu8(_mm512_xor_si512(_mm512_loadu_si512(p + 1), v.line_feed), v.top);
  const __m512i x2 = _mm512_min_epu8(_mm512_xor_si512(_mm512_loadu_si512(p + 2), v.line_feed), v.top);
  const std::uint64_t line_feed = _cvtmask64_u64(_mm512_testn_epi8_mask(x0, x0));
  const __m512i a = _mm512_permutex2var_epi8(v.first_low, x0, v.first_high);
  const __m512i b = _mm512_permutex2var_epi8(v.second_low, x1, v.second_high);
  const __m512i c = _mm512_permutex2var_epi8(v.third_low, x2, v.third_high);
  const std::uint64_t blank = _cvtmask64_u64(_mm512_movepi8_mask(a));
  // An empty line's start is its LF, where the addition stops at once. The two carries
  // never meet: a block that ends with an LF does not end inside blanks.
  const std::uint64_t sum = ((line_feed << 1) | carry.line_feed | carry.blanks) + blank;
  carry.line_feed = line_feed >> 63;
  carry.blanks = sum < blank ? 1 : 0;
  std::uint64_t firsts = sum & ~(blank | line_feed);
  if (!whole) firsts &= valid;
  const __m512i and_not = _mm512_ternarylogic_epi32(a, b, c, 0x40);  // a & b & ~c
  const __m512i nand = _mm512_ternarylogic_epi32(a, b, c, 0x70);     // a & ~(b & c)
  const std::uint64_t rejects = _cvtmask64_u64(
      _kor_mask64(_mm512_test_epi8_mask(nand, _mm512_set1_epi8(window_bits::nand_rule)),
                  _mm512_test_epi8_mask(and_not, _mm512_set1_epi8(window_bits::two_digits))));
  return {firsts & rejects, firsts & ~rejects};
}

SCOREDIST_AVX512 line_scan_result scan_lines_avx512(const unsigned char* begin, const unsigned char* limit,
                                                    bool after_line_end) {
  const place_vectors v = avx512_places();
  std::uint64_t rejected = 0;
  line_carry carry;
  const unsigned char* b = begin;
  // The blocks whose bytes and the two after them lie before the limit.
  for (std::ptrdiff_t blocks = limit - begin >= 66 ? (limit - begin - 66) / 64 + 1 : 0; blocks != 0; --blocks, b += 64) {
    const block_lines lines = avx512_lines<true>(b, carry, ~std::uint64_t{0}, v);
    if (lines.closer == 0) {
      rejected += static_cast<std::uint64_t>(std::popcount(lines.rejected));
      continue;
    }
    const checked_block checked = look_closer(limit, b, lines.rejected, lines.closer);
    rejected += checked.rejected;
    if (checked.stop != nullptr) return finish(begin, checked.stop, rejected, after_line_end);
  }
  // The last bytes, fewer than 66, from a copy with commas after them. The copy is not
  // aligned: GCC for Windows keeps the stack aligned to 16 bytes only.
  if (b != limit) {
    unsigned char tail[128 + 2];
    const auto count = static_cast<std::size_t>(limit - b);
    std::memcpy(tail, b, count);
    std::memset(tail + count, ',', sizeof tail - count);
    for (std::size_t offset = 0; offset < count; offset += 64) {
      const std::size_t left = count - offset;
      const std::uint64_t valid = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
      const block_lines lines = avx512_lines<false>(tail + offset, carry, valid, v);
      const checked_block checked = look_closer(limit, b + offset, lines.rejected, lines.closer);
      rejected += checked.rejected;
      if (checked.stop != nullptr) return finish(begin, checked.stop, rejected, after_line_end);
    }
  }
  return finish(begin, limit, rejected, after_line_end);
}

// The wide forms leave the upper halves of the vector registers as they used them, on
// some paths (GCC puts no vzeroupper after a call to another AVX function there); the
// program's other code, built for plain x86-64, then runs its every SSE instruction on
// dirty registers, three to four times slower on the development machine (the block
// figures of 9999 scores took 180 microseconds instead of 60).
[[gnu::target("avx")]] void clear_upper_halves() { _mm256_zeroupper(); }

// What the processor and the system let the program run: the processor's feature bits,
// and the register state the system saves on a task switch (XCR0), as the compiler's
// own feature checks read them. Asked here, not through __builtin_cpu_supports: that
// check's start-up code asks some ten questions at every start of the program, and on
// a virtual machine each is a trip to the hypervisor (42 microseconds a start on the
// development machine; these three take 11, once).
struct processor_features {
  bool avx2 = false;    // with BMI1 and POPCNT
  bool avx512 = false;  // F, BW, VL and VBMI, with BMI1 and POPCNT
};

[[gnu::target("xsave")]] processor_features ask_processor() {
  processor_asked.store(true, std::memory_order_relaxed);
  processor_features features;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_max(0, nullptr) < 7) return features;
  __cpuid(1, a, b, c, d);
  // The system must have enabled the instructions that save the wide registers.
  if ((c & bit_POPCNT) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return features;
  const auto saved = static_cast<std::uint64_t>(_xgetbv(0));
  constexpr std::uint64_t xmm_ymm = 0x06;           // SSE and AVX state
  constexpr std::uint64_t masks_zmm = 0xe0;         // opmask, upper ZMM0-15, ZMM16-31
  __cpuid_count(7, 0, a, b, c, d);
  const bool bmi = (b & bit_BMI) != 0;
  features.avx2 = (saved & xmm_ymm) == xmm_ymm && bmi && (b & bit_AVX2) != 0;
  features.avx512 = features.avx2 && (saved & masks_zmm) == masks_zmm && (b & bit_AVX512F) != 0 &&
                    (b & bit_AVX512BW) != 0 && (b & bit_AVX512VL) != 0 && (c & bit_AVX512VBMI) != 0;
  return features;
}

const processor_features& processor() {
  static const processor_features features = ask_processor();
  return features;
}

bool processor_has_avx512() { return processor().avx512; }

bool processor_has_avx2() { return processor().avx2; }

#endif  // SCOREDIST_X86_64

line_scan_form& chosen_form() {
  static line_scan_form form = line_scan_form::best;
  return form;
}

}  // namespace

bool can_run(line_scan_form form) {
  if (form == line_scan_form::plain || form == line_scan_form::best) return true;
#if SCOREDIST_X86_64
  if (form == line_scan_form::sse2) return true;
  if (form == line_scan_form::avx2) return processor_has_avx2();
  if (form == line_scan_form::avx512) return processor_has_avx512();
#endif
  return false;
}

line_scan_form best_line_scan_form() {
  if (can_run(line_scan_form::avx512)) return line_scan_form::avx512;
  if (can_run(line_scan_form::avx2)) return line_scan_form::avx2;
  if (can_run(line_scan_form::sse2)) return line_scan_form::sse2;
  return line_scan_form::plain;
}

line_scan_form active_line_scan_form() { return chosen_form(); }

void choose_line_scan_form(line_scan_form form) {
  if (can_run(form)) chosen_form() = form;
}

line_scan_result scan_lines(line_scan_form form, const unsigned char* begin, const unsigned char* limit,
                            bool after_line_end) {
  if (form == line_scan_form::best) {
    // Until the processor has been asked, the first line goes by the plain form, which
    // asks nothing: a data file that begins with a score stops the scan there.
    if (!processor_asked.load(std::memory_order_relaxed)) {
      const void* line_feed = std::memchr(begin, '\n', static_cast<std::size_t>(limit - begin));
      const unsigned char* next = line_feed != nullptr ? static_cast<const unsigned char*>(line_feed) + 1 : limit;
      const line_scan_result first = scan_lines_plain(begin, next, after_line_end);
      if (first.stop != next || next == limit) return first;
      const line_scan_result rest = scan_lines(best_line_scan_form(), next, limit, first.after_line_end);
      return {rest.stop, first.rejected + rest.rejected, rest.after_line_end};
    }
    form = best_line_scan_form();
  }
#if SCOREDIST_X86_64
  if (form == line_scan_form::avx512 && processor_has_avx512()) {
    const line_scan_result result = scan_lines_avx512(begin, limit, after_line_end);
    clear_upper_halves();
    return result;
  }
  if (form == line_scan_form::avx2 && processor_has_avx2()) {
    const line_scan_result result = scan_lines_avx2(begin, limit, after_line_end);
    clear_upper_halves();
    return result;
  }
  if (form == line_scan_form::sse2) return scan_lines_sse2(begin, limit, after_line_end);
#else
  (void)form;
#endif
  return scan_lines_plain(begin, limit, after_line_end);
}

}  // namespace scoredist
