// The quick forms of the entry rules against the full rules, over every short text made
// of the bytes that tell the rules apart: the quick path for plain numbers, and the line
// scan, whose plain form passes over a line only when the full rules reject it and whose
// other forms must give exactly what the plain form gives.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "reading/score_reading.h"
#include "textio/byte_source.h"
#include "textio/entry_reader.h"
#include "textio/line_scan.h"

namespace scoredist {
namespace {

constexpr line_scan_form every_form[] = {line_scan_form::plain, line_scan_form::sse2, line_scan_form::avx2,
                                         line_scan_form::avx512, line_scan_form::best};
constexpr const char* form_names[] = {"plain", "sse2", "avx2", "avx512", "best"};

// Every text of 1 to `longest` bytes from `bytes`, in turn.
template <class Check>
void for_each_text(std::string_view bytes, std::size_t longest, Check check) {
  std::string text;
  std::vector<std::size_t> at;
  for (std::size_t length = 1; length <= longest; ++length) {
    at.assign(length, 0);
    text.assign(length, bytes[0]);
    for (;;) {
      check(text);
      std::size_t i = 0;
      while (i < length && ++at[i] == bytes.size()) {
        at[i] = 0;
        text[i] = bytes[0];
        ++i;
      }
      if (i == length) break;
      text[i] = bytes[at[i]];
    }
  }
}

std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f) {
      out += c;
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

// The reading loop's outcome: its tally and the bits of every slot.
struct reading {
  score_tally tally;
  std::vector<std::uint32_t> slots;
  bool operator==(const reading& other) const {
    return tally.score_count == other.tally.score_count && tally.error_count == other.tally.error_count &&
           tally.full == other.tally.full && slots == other.slots;
  }
};

constexpr std::size_t slot_count = 16;  // more than any text here has entries

reading seen(score_tally tally, const std::vector<float>& slots) {
  reading r{tally, {}};
  for (const float f : slots) r.slots.push_back(std::bit_cast<std::uint32_t>(f));
  return r;
}

// The loop as the rules put it: one entry at a time by the full rules.
reading by_full_rules(std::string_view data) {
  byte_source src = make_memory_source(data);
  std::vector<float> slots(slot_count, 0.0f);
  score_tally tally;
  std::int32_t slot = 0;
  for (;;) {
    ++slot;
    const entry_outcome o = read_entry_by_full_rules(src, slots[static_cast<std::size_t>(slot)]);
    if (o == entry_outcome::end_of_data) break;
    if (o == entry_outcome::rejected) {
      --slot;
      ++tally.error_count;
    }
  }
  tally.score_count = slot - 1;
  return seen(tally, slots);
}

reading by_loop(std::string_view data, line_scan_form form) {
  byte_source src = make_memory_source(data);
  std::vector<float> slots(slot_count, 0.0f);
  return seen(read_score_entries(src, slots, form), slots);
}

const unsigned char* bytes_of(std::string_view data) { return reinterpret_cast<const unsigned char*>(data.data()); }

// Counts failures instead of asserting each case, so that a broken rule shows a few
// texts rather than a million.
struct failures {
  int count = 0;
  void add(const std::string& what) {
    if (++count <= 5) ADD_FAILURE() << what;
  }
};

// The line scan from the start of `data`, and the reading loop over it, in every form.
void check_scan(std::string_view data, failures& failed) {
  const reading expected = by_full_rules(data);
  const unsigned char* begin = bytes_of(data);
  const unsigned char* end = begin + data.size();
  const line_scan_result plain = scan_lines(line_scan_form::plain, begin, end, false);
  for (const line_scan_form form : every_form) {
    if (!can_run(form)) continue;
    const char* name = form_names[static_cast<int>(form)];
    if (by_loop(data, form) != expected) {
      failed.add(std::string(name) + " form: the reading loop differs from the full rules on \"" + shown(data) + "\"");
    }
    const line_scan_result got = scan_lines(form, begin, end, false);
    if (got.stop != plain.stop || got.rejected != plain.rejected || got.after_line_end != plain.after_line_end) {
      failed.add(std::string(name) + " form: the scan differs from the plain form on \"" + shown(data) + "\"");
    }
  }
}

// Before a text: nothing; a blank line (after which a comma opens no empty entry); a
// rejected line that puts the text at byte 62, across the end of the first 64-byte
// block. After it: the end of the data, or the next line with a score.
const std::string contexts_before[] = {"", "\n", std::string(61, 'x') + "\n"};
const std::string contexts_after[] = {"", "\n7\n"};

void check_in_every_context(const std::string& text, failures& failed) {
  for (const std::string& before : contexts_before) {
    for (const std::string& after : contexts_after) check_scan(before + text + after, failed);
  }
}

// The bytes that tell the rules apart: line ends, blanks, the other separators, the
// bytes of numbers, the letters of "inf", "nan" and exponents in both cases, another
// letter, and a byte of Japanese text.
constexpr std::string_view telling_bytes = "\n\r \t,;/*+-.07eDinfaNx\xe7";

TEST(EntryGrammarSweep, EveryShortTextReadsAsByTheFullRulesAndScansAsInThePlainForm) {
  failures failed;
  for_each_text(telling_bytes, 4, [&](const std::string& text) { check_in_every_context(text, failed); });
  EXPECT_EQ(failed.count, 0);
}

TEST(EntryGrammarSweep, LongerWordsNumbersAndSignsInEveryForm) {
  // Fewer bytes, longer texts: "inf", "nan", signs and points before them, digit runs.
  failures failed;
  for_each_text("\ninfaN8.-x", 5, [&](const std::string& text) { check_in_every_context(text, failed); });
  EXPECT_EQ(failed.count, 0);
}

TEST(EntryGrammarSweep, EveryByteInEveryPlaceThatDecidesALine) {
  // Each byte value first on a line, after a sign, a point, digits, a blank, a CR and
  // the first letters of the words, and after a whole number: every class of every byte.
  const std::string_view places[] = {"", "+", "-", ".", "8", "85", " ", "\r", "i", "in", "n", "na", "N", "8e", "*"};
  failures failed;
  for (int c = 0; c < 256; ++c) {
    for (const std::string_view place : places) {
      std::string text(place);
      text += static_cast<char>(c);
      check_in_every_context(text, failed);
      check_in_every_context(text + "5", failed);
    }
  }
  EXPECT_EQ(failed.count, 0);
}

TEST(EntryGrammarSweep, CommonJunkIsPassedOverToTheEndInEveryForm) {
  // What teachers' files hold instead of scores: no line of it may stop the scan, in
  // blocks of every alignment, with LF and with CR LF line ends.
  const std::string_view junk[] = {"NA", "na", "no", "absent", "欠席", "85点", "8点", "12月", "-", "+", ".",
                                   "- ", "-x", "+-", "-no", "-欠席", "８５", "(see note)", "Tanaka 85", "x"};
  for (const std::string_view line_end : {std::string_view("\n"), std::string_view("\r\n")}) {
    for (std::size_t shift = 0; shift < 64; shift += 7) {
      std::string data(shift, 'x');
      data += line_end;
      std::uint64_t lines = shift > 0 ? 1 : 0;  // no bytes before the line end: a blank line
      for (int round = 0; round < 8; ++round) {
        for (const std::string_view line : junk) {
          data += line;
          data += line_end;
          ++lines;
        }
      }
      const unsigned char* begin = bytes_of(data);
      for (const line_scan_form form : every_form) {
        if (!can_run(form)) continue;
        const line_scan_result got = scan_lines(form, begin, begin + data.size(), false);
        EXPECT_EQ(got.stop - begin, static_cast<std::ptrdiff_t>(data.size())) << form_names[static_cast<int>(form)] << " form, shift " << shift;
        EXPECT_EQ(got.rejected, lines) << form_names[static_cast<int>(form)] << " form, shift " << shift;
      }
    }
  }
}

TEST(EntryGrammarSweep, LongRunsOfJunkAreCountedToTheLineInEveryForm) {
  // Runs long enough that a form counting lines in batches carries its counts over many
  // batches, with the scan stopped by a score deep inside the run, or by the end. Now and
  // then a line that a form may look at closer ("+-", "Nakamura") breaks a batch.
  const std::string_view junk[] = {"NA", "欠席", "", "85点", "absent sick", "-", "8点", "x", "１２", ""};
  constexpr std::size_t lines = 20000;
  for (const std::size_t score_at : {std::size_t{0}, std::size_t{1}, std::size_t{4999}, std::size_t{12345}, lines}) {
    std::string data;
    std::uint64_t rejected_before = 0;
    std::size_t score_offset = std::string::npos;
    for (std::size_t i = 0; i < lines; ++i) {
      if (i == score_at) {
        score_offset = data.size();
        data += "85\n";
        continue;
      }
      const std::string_view line = i % 997 == 500 ? "+-" : i % 1999 == 7 ? "Nakamura" : junk[i % std::size(junk)];
      if (!line.empty() && i < score_at) ++rejected_before;
      data += line;
      data += '\n';
    }
    if (score_offset == std::string::npos) score_offset = data.size();
    const unsigned char* begin = bytes_of(data);
    for (const line_scan_form form : every_form) {
      if (!can_run(form)) continue;
      const line_scan_result got = scan_lines(form, begin, begin + data.size(), false);
      EXPECT_EQ(got.stop - begin, static_cast<std::ptrdiff_t>(score_offset))
          << form_names[static_cast<int>(form)] << " form, the score at line " << score_at;
      EXPECT_EQ(got.rejected, rejected_before) << form_names[static_cast<int>(form)] << " form, the score at line " << score_at;
    }
  }
}

TEST(EntryGrammarSweep, ScoresBetweenRunsOfEveryLengthAreFoundInEveryForm) {
  // Runs of 1 to about 1500 junk lines between scores, each scanned from the line after
  // the score before, as the reader scans: the scores fall at every place of a form's
  // batches of bytes, early and late in long runs; a rejected line ends the data.
  const std::string_view junk[] = {"NA", "欠席", "", "85点", "-", "x", "+-", " sick", "Nakamura", "１２"};
  std::string data;
  struct expected_stop {
    std::size_t offset;
    std::uint64_t rejected;
  };
  std::vector<expected_stop> stops;
  std::size_t line = 0;
  for (std::uint32_t run = 0; run < 160; ++run) {
    const std::uint32_t length = (run * 2654435761u >> 7) % 1500 + 1;
    std::uint64_t rejected = 0;
    for (std::uint32_t i = 0; i < length; ++i, ++line) {
      const std::string_view text = junk[(line * 7 + i) % std::size(junk)];
      // An empty line is not a rejected one; every other line here is.
      if (!text.empty()) ++rejected;
      data += text;
      data += '\n';
    }
    stops.push_back({data.size(), rejected});
    data += "85\n";
  }
  data += "NA\n";
  for (const line_scan_form form : every_form) {
    if (!can_run(form)) continue;
    const unsigned char* begin = bytes_of(data);
    const unsigned char* limit = begin + data.size();
    const unsigned char* from = begin;
    for (std::size_t k = 0; k < stops.size(); ++k) {
      const line_scan_result got = scan_lines(form, from, limit, false);
      ASSERT_EQ(got.stop - begin, static_cast<std::ptrdiff_t>(stops[k].offset))
          << form_names[static_cast<int>(form)] << " form, the score after run " << k;
      EXPECT_EQ(got.rejected, stops[k].rejected) << form_names[static_cast<int>(form)] << " form, run " << k;
      from = got.stop + 3;
    }
    const line_scan_result last = scan_lines(form, from, limit, false);
    EXPECT_EQ(last.stop, limit) << form_names[static_cast<int>(form)] << " form";
    EXPECT_EQ(last.rejected, 1u) << form_names[static_cast<int>(form)] << " form";
  }
}

TEST(EntryGrammarSweep, LinesOfBlanksOnlyOfEveryLengthFromEveryPlaceOfABlock) {
  // Three lines of blanks only, of 0 to 200 blanks each, after a rejected line that puts
  // them at every byte of 128, so that the blanks run across the forms' blocks and steps
  // and end at every place of them; then what may follow blanks: the end of the data,
  // blanks with no line end, a score, a rejected line, each also after blanks, a blank
  // line ending in CR LF, a comma after blanks (an empty entry unless a blank line comes
  // just before). After that, nothing, or rejected lines enough that the blanks lie in
  // the forms' loops over whole blocks rather than in their last bytes.
  const std::string_view next_lines[] = {"", " \t", "85\n", " \t85\n", "NA\n", "  NA\n", "\r\n", " ,\n"};
  std::string rejected_lines;
  for (int i = 0; i < 60; ++i) rejected_lines += "NA\n";
  rejected_lines += "7\n";
  failures failed;
  for (std::size_t length = 0; length <= 200; ++length) {
    std::string blanks;
    for (std::size_t i = 0; i < length; ++i) blanks += i % 3 == 2 ? '\t' : ' ';
    for (std::size_t place = 0; place < 128; ++place) {
      const std::string before = place == 0 ? "" : std::string(place - 1, 'x') + "\n";
      const std::string run = before + blanks + "\n" + blanks + " \n" + blanks + "\n";
      for (const std::string_view next : next_lines) {
        for (const std::string_view after : {std::string_view(), std::string_view(rejected_lines)}) {
          check_scan(run + std::string(next) + std::string(after), failed);
        }
      }
    }
  }
  EXPECT_EQ(failed.count, 0);
}

// The quick path for plain numbers takes nothing, or exactly what the full rules take
// with the same value.
void check_plain_entry(std::string_view text, failures& failed) {
  byte_source quick = make_memory_source(text);
  byte_source full = make_memory_source(text);
  float quick_slot = 0.0f;
  float full_slot = 0.0f;
  if (!read_plain_entry(quick, quick_slot)) {
    if (quick.pos != bytes_of(text)) failed.add("the quick path took bytes and gave nothing on \"" + shown(text) + "\"");
    return;
  }
  const entry_outcome o = read_entry_by_full_rules(full, full_slot);
  if (o != entry_outcome::value || std::bit_cast<std::uint32_t>(quick_slot) != std::bit_cast<std::uint32_t>(full_slot) ||
      quick.pos != full.pos) {
    failed.add("the quick path differs from the full rules on \"" + shown(text) + "\"");
  }
}

TEST(EntryGrammarSweep, PlainNumbersReadAsTheFullRulesReadThem) {
  failures failed;
  for_each_text("0179.\n\r \t,;/e+-*x", 5, [&](const std::string& text) { check_plain_entry(text, failed); });
  // Digits on both sides of the point up to and past the quick path's limits.
  for_each_text("09.\n", 9, [&](const std::string& text) { check_plain_entry(text, failed); });
  EXPECT_EQ(failed.count, 0);
}

}  // namespace
}  // namespace scoredist
