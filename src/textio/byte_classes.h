// What each byte of a data file is to the entry rules: a blank, a line end, a
// separator, a digit, a sign, a point, a star, or one of the letters that numbers and
// their special words are made of. The entry reader and the line scan (with the tables
// of its vector forms) are all built from this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scoredist::byte_classes {

using byte_class = std::uint16_t;

inline constexpr byte_class blank = 1 << 0;            // space, TAB
inline constexpr byte_class line_feed = 1 << 1;        // LF
inline constexpr byte_class carriage_return = 1 << 2;  // CR
inline constexpr byte_class comma_like = 1 << 3;       // , ; /  (they end an entry as a blank does)
inline constexpr byte_class digit = 1 << 4;            // 0 to 9
inline constexpr byte_class sign = 1 << 5;             // + -
inline constexpr byte_class point = 1 << 6;            // .
inline constexpr byte_class star = 1 << 7;             // *  (a repeat count's mark)
inline constexpr byte_class letter_i = 1 << 8;         // i I: "inf", "infinity"
inline constexpr byte_class letter_n = 1 << 9;         // n N: "nan", and the n of "inf"
inline constexpr byte_class letter_a = 1 << 10;        // a A: the a of "nan"
inline constexpr byte_class letter_f = 1 << 11;        // f F: the f of "inf"
inline constexpr byte_class exponent_letter = 1 << 12; // d D e E

// Every other byte (other letters, control bytes, other punctuation, every byte of
// Japanese text) has no class: it breaks any entry it stands in.

inline constexpr byte_class line_end = line_feed | carriage_return;
// A separator ends a number: a number followed by anything else is rejected.
inline constexpr byte_class separator = blank | line_end | comma_like;
// The bytes a number's text is made of, apart from letters.
inline constexpr byte_class number_byte = digit | sign | point | star;
// What an entry can begin with after its blanks: a separator (an empty entry), a
// number, or the first letter of "inf" or "nan". A star then only as one out of place.
inline constexpr byte_class may_begin_entry = separator | number_byte | letter_i | letter_n;
// What may follow the digits that open an entry without breaking it: the rest of a
// number (point, exponent, sign of a short exponent, a repeat count's star) or its end.
inline constexpr byte_class may_follow_digits = separator | number_byte | exponent_letter;

inline constexpr std::array<byte_class, 256> table = [] {
  std::array<byte_class, 256> t{};
  const auto set = [&t](char c, byte_class k) {
    const auto at = static_cast<unsigned char>(c);
    t[at] = static_cast<byte_class>(t[at] | k);
  };
  set(' ', blank);
  set('\t', blank);
  set('\n', line_feed);
  set('\r', carriage_return);
  for (const char c : {',', ';', '/'}) set(c, comma_like);
  for (char c = '0'; c <= '9'; ++c) set(c, digit);
  set('+', sign);
  set('-', sign);
  set('.', point);
  set('*', star);
  for (const char c : {'i', 'I'}) set(c, letter_i);
  for (const char c : {'n', 'N'}) set(c, letter_n);
  for (const char c : {'a', 'A'}) set(c, letter_a);
  for (const char c : {'f', 'F'}) set(c, letter_f);
  for (const char c : {'d', 'D', 'e', 'E'}) set(c, exponent_letter);
  return t;
}();

// The class of `c`, a byte or -1 (the end of the data, which has no class).
constexpr byte_class of(int c) { return c < 0 ? byte_class{0} : table[static_cast<std::size_t>(c)]; }
constexpr bool is(int c, byte_class classes) { return (of(c) & classes) != 0; }

constexpr bool is_blank(int c) { return is(c, blank); }
constexpr bool is_line_end(int c) { return is(c, line_end); }
// Looked up as one byte, since every score ends at a separator.
inline constexpr std::array<bool, 256> separator_table = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) t[c] = (table[c] & separator) != 0;
  return t;
}();
constexpr bool is_separator(int c) { return c >= 0 && separator_table[static_cast<std::size_t>(c)]; }
// By one comparison, since every digit of every score is tested; the same as the table.
constexpr bool is_digit(int c) { return static_cast<unsigned>(c - '0') < 10; }
static_assert([] {
  for (int c = -1; c < 256; ++c) {
    if (is_digit(c) != is(c, digit)) return false;
  }
  return true;
}(), "the comparison gives the digits of the table");
// ASCII letters to lower case; every other byte as it is.
constexpr int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace scoredist::byte_classes
