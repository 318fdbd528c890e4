// Writes the data files of the junk-line benchmark, the same bytes on every machine:
//   junk_data lines FILE   about 200 MB in 9 million lines, nearly all of them blank or
//                          rejected (欠席, NA, 85点, words, full-width digits), some with
//                          CR LF line ends, and 5000 scores spread evenly among them;
//   junk_data long FILE    "85 " and 500 MB of letters on one line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// xorshift64*: a fixed sequence, whatever the platform's own generators do.
struct random_bytes {
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545f4914f6cdd1du;
  }
  unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 33) % n); }
};

const char* const words[] = {
    "absent", "Tanaka Taro", "see the note on the back", "none", "n/a", "null", "ill",
    "(retest on Friday)", "transferred", "Sato, Hanako", "x", "--", "?", "abs.",
    "did not sit the test because of a family matter",
};
const char* const absences[] = {"欠席", "欠席（病欠）", "欠席 連絡なし", "公欠", "未受験"};
const char* const wide_digits[] = {"８５", "７２点", "１００", "６０．５", "９"};

void write_lines(std::FILE* out) {
  random_bytes rng;
  constexpr long line_count = 9000000;
  constexpr long score_every = line_count / 5000;
  std::string line;
  for (long i = 1; i <= line_count; ++i) {
    line.clear();
    if (i % score_every == 0) {
      line = std::to_string(rng.below(101));
      if (rng.below(2) == 0) line += "." + std::to_string(rng.below(10));
    } else {
      const unsigned kind = rng.below(100);
      if (kind < 14) {
        // an empty line
      } else if (kind < 19) {
        line = (kind < 17) ? "   " : "\t";
      } else if (kind < 34) {
        line = absences[rng.below(5)];
      } else if (kind < 46) {
        line = "NA";
      } else if (kind < 60) {
        line = std::to_string(rng.below(101)) + "点";
        if (rng.below(4) == 0) line += "（追試）";
      } else if (kind < 88) {
        line = words[rng.below(15)];
      } else {
        line = wide_digits[rng.below(5)];
      }
      if (kind >= 19 && rng.below(3) == 0) line += "    ,,,memo: " + std::string(rng.below(80), 'z');
    }
    // One line in ten ends in CR LF.
    if (rng.below(10) == 0) line += '\r';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
}

void write_long_line(std::FILE* out) {
  std::fputs("85 ", out);
  const std::string letters(1 << 20, 'x');
  for (int i = 0; i < 476; ++i) std::fwrite(letters.data(), 1, letters.size(), out);  // 499 MB
  std::fwrite(letters.data(), 1, 500000000 - 476 * letters.size(), out);
  std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "lines") != 0 && std::strcmp(argv[1], "long") != 0)) {
    std::fprintf(stderr, "usage: junk_data lines|long FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  if (std::strcmp(argv[1], "lines") == 0) {
    write_lines(out);
  } else {
    write_long_line(out);
  }
  return std::fclose(out) == 0 ? 0 : 2;
}
