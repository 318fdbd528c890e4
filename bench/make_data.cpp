// Writes the benchmark data files. The same arguments give the same bytes on every
// machine: a fixed-seed generator and integer formatting only.
//
//   make_data scores OUT          9999 scores from 0 to 100, none to two decimals
//   make_data tall OUT            the same, with nine of them near 2000000000
//   make_data junk OUT LINES N    LINES lines: N scores spread evenly, the rest blank
//                                 lines and lines that are not scores
//   make_data led_junk OUT LINES N  the same, with a quarter of the lines junk that
//                                 begins like a number: 85点, 12月, -, +, ., -x
//   make_data blank_junk OUT LINES N  LINES lines: N scores spread evenly, the rest
//                                 lines of 1 to 8 blanks only (spaces, now and then a TAB)
//   make_data long OUT BYTES      one line: a digit and BYTES letters
//
// Prints "lines=L scores=S rejected=R blank=B bytes=Y" so a script can check what the
// program counted.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// splitmix64: small, fast and fully determined by its seed.
struct Generator {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 <= value < bound
  unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }
};

struct Counts {
  std::uint64_t lines = 0, scores = 0, rejected = 0, blank = 0, bytes = 0;
};

class Output {
 public:
  explicit Output(const char* path) : file_(std::fopen(path, "wb")) {
    if (file_ == nullptr) {
      std::perror(path);
      std::exit(1);
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~Output() {
    if (std::fclose(file_) != 0) {
      std::perror("make_data: close");
      std::exit(1);
    }
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    ++counts.lines;
    counts.bytes += text.size() + 1;
  }
  void raw(const char* data, std::size_t size) {
    std::fwrite(data, 1, size, file_);
    counts.bytes += size;
  }

  Counts counts;

 private:
  std::FILE* file_;
};

// A score in hundredths, 0 to 10000: mostly a bell around 62, some spread evenly.
unsigned score_hundredths(Generator& g) {
  if (g.below(100) < 15) return g.below(10001);
  const long sum = static_cast<long>(g.below(10001)) + g.below(10001) + g.below(10001);
  const long value = 6200 + (sum - 15000) * 32 / 100;
  return static_cast<unsigned>(value < 0 ? 0 : (value > 10000 ? 10000 : value));
}

// Whole, one decimal or two decimals, as teachers' files mix them.
std::string render_score(Generator& g, unsigned hundredths) {
  char text[32];
  switch (g.below(5)) {
    case 0:
    case 1:
      std::snprintf(text, sizeof text, "%u", (hundredths + 50) / 100);
      break;
    case 2:
    case 3:
      hundredths = (hundredths + 5) / 10;
      std::snprintf(text, sizeof text, "%u.%u", hundredths / 10, hundredths % 10);
      break;
    default:
      std::snprintf(text, sizeof text, "%u.%02u", hundredths / 100, hundredths % 100);
      break;
  }
  return text;
}

void write_scores(Output& out, bool tall) {
  Generator g{1};
  for (unsigned i = 0; i < 9999; ++i) {
    std::string line;
    if (i == 17) {
      line = "0";
    } else if (i == 4242) {
      line = "100";
    } else if (tall && i % 1111 == 555) {
      // Nine scores just under 2000000000; their whole-number chart rows lie far apart.
      char text[32];
      std::snprintf(text, sizeof text, "%u", 1999990000u + (i / 1111) * 1111u);
      line = text;
    } else {
      line = render_score(g, score_hundredths(g));
    }
    out.line(line);
    ++out.counts.scores;
  }
}

// Rejected lines of several kinds and lengths, about 22 bytes a line with the blanks.
std::string junk_line(Generator& g) {
  static const char* const words[] = {"absent", "Tanaka", "Taro",  "sick",     "leave", "late",
                                      "retake", "no",     "sheet", "transfer", "moved", "(see note)"};
  static const char* const japanese[] = {"欠席", "病欠", "未受験", "公欠", "追試", "転出", "忌引"};
  static const char* const wide_digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  const unsigned kind = g.below(100);
  std::string line;
  if (kind < 14) {
    line = "欠席";
  } else if (kind < 24) {
    line = "NA";
  } else if (kind < 34) {
    line = std::to_string(g.below(101)) + "点";
  } else if (kind < 42) {
    const unsigned digits = 1 + g.below(3);
    for (unsigned d = 0; d < digits; ++d) line += wide_digits[g.below(10)];
  } else if (kind < 52) {
    const unsigned parts = 1 + g.below(4);
    for (unsigned p = 0; p < parts; ++p) line += japanese[g.below(7)];
  } else {
    const std::size_t length = 10 + g.below(73);
    while (line.size() < length) {
      if (!line.empty()) line += ' ';
      line += words[g.below(12)];
    }
  }
  return line;
}

// Rejected lines that begin like a number: digits and then text, a sign or a point alone
// or before text, a sign before a word.
std::string number_led_line(Generator& g) {
  static const char* const units[] = {"点", "年", "組", "番", "月", "回目", "x", "kg"};
  static const char* const alone[] = {"-", "+", ".", "- ", "-x", "+-", "-欠席", "-no"};
  const unsigned kind = g.below(100);
  if (kind < 60) return std::to_string(g.below(kind < 30 ? 101 : 13)) + units[g.below(8)];
  return alone[g.below(8)];
}

// digit_led: a quarter of all lines are junk that begins like a number (with the 85点
// lines of junk_line).
void write_junk(Output& out, std::uint64_t lines, std::uint64_t scores, bool digit_led) {
  Generator g{digit_led ? 3u : 2u};
  const std::uint64_t every = lines / scores;
  for (std::uint64_t i = 0; i < lines; ++i) {
    if (i % every == every / 2 && out.counts.scores < scores) {
      out.line(render_score(g, score_hundredths(g)));
      ++out.counts.scores;
    } else if (g.below(100) < 22) {
      out.line("");
      ++out.counts.blank;
    } else {
      out.line(digit_led && g.below(100) < 24 ? number_led_line(g) : junk_line(g));
      ++out.counts.rejected;
    }
  }
}

// Lines of blanks only, as a spreadsheet saved as text leaves its empty rows: blank
// lines to the rules, which the program passes over as it passes over junk.
void write_blank_junk(Output& out, std::uint64_t lines, std::uint64_t scores) {
  Generator g{4};
  const std::uint64_t every = lines / scores;
  for (std::uint64_t i = 0; i < lines; ++i) {
    if (i % every == every / 2 && out.counts.scores < scores) {
      out.line(render_score(g, score_hundredths(g)));
      ++out.counts.scores;
      continue;
    }
    std::string line(1 + g.below(8), ' ');
    for (char& c : line) {
      if (g.below(4) == 0) c = '\t';
    }
    out.line(line);
    ++out.counts.blank;
  }
}

void write_long(Output& out, std::uint64_t bytes) {
  static char letters[1 << 16];
  std::memset(letters, 'x', sizeof letters);
  out.raw("8", 1);
  for (std::uint64_t left = bytes; left > 0;) {
    const std::size_t take = left < sizeof letters ? static_cast<std::size_t>(left) : sizeof letters;
    out.raw(letters, take);
    left -= take;
  }
  out.raw("\n", 1);
  out.counts.lines = 1;
  out.counts.rejected = 1;
}

std::uint64_t number(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || value == 0) {
    std::fprintf(stderr, "make_data: not a positive number: %s\n", text);
    std::exit(2);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_data scores|tall|junk|led_junk|blank_junk|long OUT [ARGS]\n");
    return 2;
  }
  const std::string kind = argv[1];
  Counts counts;
  {
    Output out(argv[2]);
    if ((kind == "scores" || kind == "tall") && argc == 3) {
      write_scores(out, kind == "tall");
    } else if ((kind == "junk" || kind == "led_junk") && argc == 5) {
      write_junk(out, number(argv[3]), number(argv[4]), kind == "led_junk");
    } else if (kind == "blank_junk" && argc == 5) {
      write_blank_junk(out, number(argv[3]), number(argv[4]));
    } else if (kind == "long" && argc == 4) {
      write_long(out, number(argv[3]));
    } else {
      std::fprintf(stderr, "make_data: bad arguments for %s\n", kind.c_str());
      return 2;
    }
    counts = out.counts;
  }
  std::printf("lines=%" PRIu64 " scores=%" PRIu64 " rejected=%" PRIu64 " blank=%" PRIu64 " bytes=%" PRIu64 "\n",
              counts.lines, counts.scores, counts.rejected, counts.blank, counts.bytes);
  return 0;
}
