#include "textio/entry_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "textio/byte_classes.h"
#include "textio/decimal_conversion.h"

namespace scoredist {
namespace {

constexpr std::uint32_t largest_repeat_count = 200000000;

using byte_classes::is_blank;
using byte_classes::is_digit;
using byte_classes::is_line_end;
using byte_classes::is_separator;
using byte_classes::lower;

void skip_blanks(byte_source& src) {
  while (is_blank(peek(src))) take(src);
}

// The decimal value of a mantissa and exponent, kept in constant space: the first
// significant digits, a mark for any non-zero digit dropped after them, and a power of
// ten. A float needs at most about 113 significant digits to round correctly, so
// keeping 250 and the mark gives the same result as the whole text.
struct decimal_value {
  static constexpr int kept_digits = 250;
  // Beyond any float and beyond the digit count of any file, so that millions of
  // zeros before the first significant digit still count; small enough that sums of
  // two clamped figures and power * 10 + 9 fit in 64 bits.
  static constexpr std::int64_t exponent_limit = 100000000000000000;
  char digits[kept_digits + 1];
  int count = 0;
  bool dropped_nonzero = false;
  std::int64_t exponent = 0;  // value = digits * 10^exponent

  void add_digit(int c, bool after_point) {
    if (count == 0 && c == '0') {
      if (after_point) exponent = clamp(exponent - 1);
      return;
    }
    if (count < kept_digits) {
      digits[count++] = static_cast<char>(c);
      if (after_point) exponent = clamp(exponent - 1);
    } else {
      if (c != '0') dropped_nonzero = true;
      if (!after_point) exponent = clamp(exponent + 1);
    }
  }

  static std::int64_t clamp(std::int64_t e) {
    return e < -exponent_limit ? -exponent_limit : (e > exponent_limit ? exponent_limit : e);
  }

  // The nearest float, ties to even; beyond the range, infinity; below it, zero.
  float to_float(bool negative, std::int64_t power) const {
    if (count == 0) return negative ? -0.0f : 0.0f;
    const std::int64_t total = clamp(exponent + power - (dropped_nonzero ? 1 : 0));
    const float v = (!dropped_nonzero && count <= 7 && total >= -10 && total <= 10) ? exact_quotient(total)
                                                                                     : by_from_chars(total);
    return negative ? -v : v;
  }

  // At most seven digits are an integer below 2^24 and 10^0 to 10^10 are exact in
  // single precision, so one correctly rounded multiplication or division of the two
  // is the nearest float to their exact product or quotient.
  float exact_quotient(std::int64_t total) const {
    std::int32_t whole = 0;
    for (int i = 0; i < count; ++i) whole = whole * 10 + (digits[i] - '0');
    const auto m = static_cast<float>(whole);
    const float scale = exact_powers[total < 0 ? -total : total];
    return total < 0 ? m / scale : m * scale;
  }

  // Any other value goes through the standard library's correctly rounding conversion,
  // spelled out on the stack: the kept digits, the mark for dropped ones, the power.
  float by_from_chars(std::int64_t total) const {
    char text[kept_digits + 1 + 2 + 24];
    std::memcpy(text, digits, static_cast<std::size_t>(count));
    char* end = text + count;
    if (dropped_nonzero) *end++ = '1';
    const std::int64_t digit_count = end - text;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, total).ptr;
    float v = 0.0f;
    const auto [stop, ec] = nearest_float(text, end, v);
    (void)stop;
    if (ec == std::errc::result_out_of_range) {
      // Out of range either way: the position of the leading digit tells which.
      v = (total + digit_count - 1 >= 0) ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    return v;
  }

  static constexpr float exact_powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};

enum class scan_kind : std::uint8_t {
  value,      // complete; the separator after it is looked at, not taken
  empty,      // a repeat count with nothing after its "*"
  broken,     // a byte broke the rules and was taken (or the data ended)
  bad_count,  // a repeat count of 0 or above the limit, found at its "*"
};

struct scan_result {
  scan_kind kind;
  float value = 0.0f;
  int breaking_byte = no_byte;
};

scan_result broken_at(byte_source& src, int c) {
  if (c != no_byte) take(src);
  return {scan_kind::broken, 0.0f, c};
}

// A complete number or word must be followed by a separator or the end of the data.
scan_result finish(byte_source& src, float v) {
  const int c = peek(src);
  if (c == no_byte || is_separator(c)) return {scan_kind::value, v, c};
  return broken_at(src, c);
}

// Takes the letters of `word` in any case; returns false after taking the first
// byte that differs (the caller rejects the entry).
bool expect_letters(byte_source& src, const char* word, int& failed) {
  for (; *word != '\0'; ++word) {
    const int c = peek(src);
    if (lower(c) != *word) {
      failed = c;
      return false;
    }
    take(src);
  }
  return true;
}

// inf, infinity, nan, nan(...), in any case; the first letter is next.
scan_result scan_word(byte_source& src, bool negative) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  int failed = no_byte;
  if (lower(peek(src)) == 'i') {
    if (!expect_letters(src, "inf", failed)) return broken_at(src, failed);
    if (lower(peek(src)) == 'i' && !expect_letters(src, "inity", failed)) return broken_at(src, failed);
    return finish(src, negative ? -infinity : infinity);
  }
  if (!expect_letters(src, "nan", failed)) return broken_at(src, failed);
  const float nan = negative ? -std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::quiet_NaN();
  if (peek(src) != '(') return finish(src, nan);
  take(src);
  // What stands in the parentheses has no effect; the first ")" closes them.
  for (;;) {
    const int c = peek(src);
    if (c == no_byte || is_separator(c)) return broken_at(src, c);
    take(src);
    if (c == ')') return finish(src, nan);
  }
}

// Reads decimal digits of an exponent, at least one; `power` saturates.
bool scan_exponent_digits(byte_source& src, std::int64_t& power, int& failed) {
  int c = peek(src);
  if (!is_digit(c)) {
    failed = c;
    return false;
  }
  power = 0;
  while (is_digit(c)) {
    if (power < decimal_value::exponent_limit) power = power * 10 + (c - '0');
    take(src);
    c = peek(src);
  }
  return true;
}

// A number with its optional sign, or a special word, or (when `count_allowed`) a
// repeat count followed by "*" and what comes after it.
//
// Accepted forms, letters in any case:
//    [+-]digits[.digits][exponent]    [+-].digits[exponent]    [+-]digits.[exponent]
//    exponent:  (E|e|D|d)[+-]digits   or   (+|-)digits
//    [+-]inf  [+-]infinity  [+-]nan  [+-]nan(bytes other than separators)
//    count*  count*number  count*word     count: digits (1 to 200000000) or .digits
// The mantissa needs at least one digit.
scan_result scan_value(byte_source& src, bool count_allowed) {
  int c = peek(src);
  bool signed_text = false;
  bool negative = false;
  if (c == '+' || c == '-') {
    signed_text = true;
    negative = c == '-';
    take(src);
    c = peek(src);
  }
  if (lower(c) == 'i' || lower(c) == 'n') return scan_word(src, negative);

  decimal_value number;
  bool count_form = count_allowed && !signed_text;  // still a possible repeat count
  bool point_first = false;
  std::uint32_t count_value = 0;
  std::int64_t mantissa_digits = 0;  // a line of digits may be longer than 2^31 bytes
  bool point_seen = false;
  for (;; c = peek(src)) {
    if (is_digit(c)) {
      number.add_digit(c, point_seen);
      ++mantissa_digits;
      if (!point_seen && count_value <= largest_repeat_count) {
        count_value = count_value * 10 + static_cast<std::uint32_t>(c - '0');
      }
      take(src);
    } else if (c == '.') {
      if (point_seen) return broken_at(src, c);
      point_seen = true;
      if (mantissa_digits == 0) {
        point_first = true;
      } else {
        count_form = false;  // "5." is no repeat count
      }
      take(src);
    } else {
      break;
    }
  }

  if (c == '*') {
    // "*" with no count before it at all is an asterisk out of place, not a count of 0.
    if (!count_form || (mantissa_digits == 0 && !point_first)) return broken_at(src, c);
    take(src);
    if (!point_first && (count_value == 0 || count_value > largest_repeat_count)) return {scan_kind::bad_count};
    const int after = peek(src);
    if (after == no_byte || is_separator(after)) return {scan_kind::empty};
    return scan_value(src, false);
  }
  if (mantissa_digits == 0) return broken_at(src, c);  // ".", "+.", ".e5": no digit at all

  std::int64_t power = 0;
  int failed = no_byte;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    take(src);
    bool minus = false;
    c = peek(src);
    if (c == '+' || c == '-') {
      minus = c == '-';
      take(src);
    }
    if (!scan_exponent_digits(src, power, failed)) return broken_at(src, failed);
    if (minus) power = -power;
  } else if (c == '+' || c == '-') {
    const bool minus = c == '-';
    take(src);
    if (!scan_exponent_digits(src, power, failed)) return broken_at(src, failed);
    if (minus) power = -power;
  }
  // Converted only once complete: rejecting a text like "85点" needs no conversion.
  const int next = peek(src);
  if (next != no_byte && !is_separator(next)) return broken_at(src, next);
  return {scan_kind::value, number.to_float(negative, power), next};
}

// The common case of a score, read straight from the buffer: digits with at most one
// point, at most seven of them after any leading zeros and at most ten after the point,
// followed by a separator that is already in the buffer. That is the value scan_value
// gives, left with the separator looked at but not taken. Anything else takes nothing
// and returns false, for scan_value to read by the full rules.
bool scan_plain_number(byte_source& src, float& slot) {
  const unsigned char* p = src.pos;
  const unsigned char* const end = src.end;
  // Every digit goes into one integer; leading zeros add nothing to it, so it stays
  // at most 9999999 exactly when at most seven digits follow them.
  std::uint64_t whole = 0;
  const unsigned char* const start = p;
  for (; p != end && is_digit(*p); ++p) whole = whole * 10 + (*p - '0');
  std::ptrdiff_t digits = p - start;
  std::ptrdiff_t after_point = 0;
  if (p != end && *p == '.') {
    const unsigned char* const fraction = ++p;
    for (; p != end && is_digit(*p); ++p) whole = whole * 10 + (*p - '0');
    after_point = p - fraction;
    digits += after_point;
  }
  // Nineteen digits cannot overflow the integer; more are never plain.
  if (p == end || digits == 0 || digits > 19 || after_point > 10 || whole > 9999999 || !is_separator(*p)) return false;
  const auto m = static_cast<float>(static_cast<std::int32_t>(whole));
  slot = after_point > 0 ? m / decimal_value::exact_powers[after_point] : m;
  src.pos = p;
  return true;
}

// Ends an entry whose outcome is value or empty. One whose last byte taken or looked
// at ends the line is complete, and a line end looked at but not taken is dropped;
// otherwise the rest of the line goes.
entry_outcome end_entry(byte_source& src, entry_outcome outcome, int last, bool taken) {
  if (last == no_byte || is_line_end(last)) {
    if (!taken && last != no_byte) take(src);
    return outcome;
  }
  skip_line(src);
  return outcome;
}

// After a value or an empty entry: one separator (and the blanks around a comma or
// a semicolon) may follow before the entry ends.
entry_outcome after_value(byte_source& src, entry_outcome outcome) {
  skip_blanks(src);
  const int c = peek(src);
  switch (c) {
    case ',':
    case ';':
      take(src);
      skip_blanks(src);
      return end_entry(src, outcome, peek(src), false);
    case '/':
    case '\n':
      take(src);
      return end_entry(src, outcome, c, true);
    case '\r': {
      take(src);
      const int next = peek(src);
      if (next == '\n') {
        take(src);
        return end_entry(src, outcome, next, true);
      }
      return end_entry(src, outcome, next, false);
    }
    default:
      return end_entry(src, outcome, c, false);
  }
}

}  // namespace

namespace {

entry_outcome read_one_entry(byte_source& src, float& slot, bool after_line_end, bool quick) {
  if (quick && !after_line_end && read_plain_entry(src, slot)) return entry_outcome::value;
  int c = no_byte;
  // How the entry begins: the end of the data, an empty entry, a line end (blank
  // lines follow), or the first byte of a value.
  if (!after_line_end) {
    skip_blanks(src);
    c = peek(src);
    switch (c) {
      case no_byte:
        return entry_outcome::end_of_data;
      case ',':
      case ';':
        take(src);
        skip_blanks(src);
        return end_entry(src, entry_outcome::empty, peek(src), false);
      case '/':
        take(src);
        return end_entry(src, entry_outcome::empty, c, true);
      case '\n':
        take(src);
        after_line_end = true;
        break;
      case '\r': {
        take(src);
        const int next = peek(src);
        if (next == '\n') {
          take(src);
        } else if (next != '\r' && next != no_byte) {
          return end_entry(src, entry_outcome::empty, next, false);
        }
        after_line_end = true;
        break;
      }
      default:
        break;
    }
  }

  // After a line end, blank lines are skipped; a comma opening the next line is passed over.
  while (after_line_end) {
    skip_blanks(src);
    c = peek(src);
    if (is_line_end(c)) {
      take(src);
    } else if (c == ',') {
      take(src);
      skip_blanks(src);
      if (!is_line_end(peek(src))) break;
    } else {
      if (c == '/') take(src);
      break;
    }
  }

  // The value itself.
  c = peek(src);
  if (c == no_byte) return entry_outcome::end_of_data;
  if (is_separator(c)) return after_value(src, entry_outcome::empty);
  if (quick && scan_plain_number(src, slot)) return after_value(src, entry_outcome::value);
  const scan_result scanned = scan_value(src, true);
  switch (scanned.kind) {
    case scan_kind::value:
      slot = scanned.value;
      return after_value(src, entry_outcome::value);
    case scan_kind::empty:
      return after_value(src, entry_outcome::empty);
    case scan_kind::bad_count:
      return entry_outcome::rejected;  // the next entry begins right after the "*"
    case scan_kind::broken:
      // Rejected: the rest of the line goes, unless the breaking byte already ended it.
      if (scanned.breaking_byte != '\n' && scanned.breaking_byte != no_byte) skip_line(src);
      return entry_outcome::rejected;
  }
  return entry_outcome::rejected;
}

}  // namespace

rejected_lines skip_rejected_lines(byte_source& src, line_scan_form form) {
  rejected_lines run;
  for (;;) {
    if (src.pos == src.end && !refill(src)) return run;
    // Whole lines only, so that no line's fate hangs on bytes not yet read.
    const unsigned char* limit = src.exhausted ? src.end : held_lines_end(src);
    if (limit == src.pos) {
      // A line longer than the buffer is left to read_entry, which needs no whole lines.
      if (src.pos == src.buffer && static_cast<std::size_t>(src.end - src.pos) == src.capacity) return run;
      refill(src);
      continue;
    }
    const line_scan_result scan = scan_lines(form, src.pos, limit, run.after_line_end);
    run.count += scan.rejected;
    run.after_line_end = scan.after_line_end;
    src.pos = scan.stop;
    if (scan.stop != limit) return run;
  }
}

entry_outcome read_entry(byte_source& src, float& slot, bool after_line_end) {
  return read_one_entry(src, slot, after_line_end, true);
}

entry_outcome read_entry_by_full_rules(byte_source& src, float& slot, bool after_line_end) {
  return read_one_entry(src, slot, after_line_end, false);
}

bool read_plain_entry(byte_source& src, float& slot) {
  // Most lines of a data file are a plain score and a line end: read at once, the
  // line end taken as the rules take it.
  if (src.pos == src.end || !is_digit(*src.pos) || !scan_plain_number(src, slot)) return false;
  const unsigned char* const p = src.pos;
  if (*p == '\n') {
    src.pos = p + 1;
  } else if (*p == '\r' && p + 1 != src.end && p[1] == '\n') {
    src.pos = p + 2;
  } else {
    after_value(src, entry_outcome::value);
  }
  return true;
}

}  // namespace scoredist
