// Runs one command, or several in turn, and reports wall-clock times and peak resident
// memory:
//
//   measure [-r ROUNDS] [-w WARMUPS] RUN [::: RUN]...
//   RUN:    [-d DIR] [-i INPUT] [-o OUTPUT] [-t FILE LINE] [--] command args...
//
// Each round runs the first command, then the second and so on, so a load that comes and
// goes on a shared machine falls on all alike; WARMUPS untimed rounds (default 1) fill the page
// cache first. -d runs the command in DIR, -i and -o put files on its standard input
// and output (relative to DIR), -t demands after every run that FILE ends with the line
// LINE. One output line per command:
//
//   run=N rounds=R median=S min=S max=S peak_kb=KB
//
// peak_kb is the largest peak over the rounds. With two commands a last line follows:
//
//   ratio=<median of 2 / median of 1> paired=<median of the per-round ratios>
//
// With more, one such line for every command N against every command M before it:
//
//   of=N against=M ratio=<median of N / median of M> paired=<median of the per-round ratios>
//
// Exits 1 as soon as a command ends with a status other than 0 or fails a -t check.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
  const char* dir = nullptr;
  const char* input = nullptr;
  const char* output = nullptr;
  const char* tail_file = nullptr;
  const char* tail_line = nullptr;
  std::vector<char*> argv;
  std::vector<double> seconds;
  long peak_kb = 0;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: measure [-r ROUNDS] [-w WARMUPS] RUN [::: RUN]...\n"
               "       RUN: [-d DIR] [-i INPUT] [-o OUTPUT] [-t FILE LINE] [--] command args...\n");
  std::exit(2);
}

long count_arg(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0) usage();
  return value;
}

// Parses one RUN starting at argv[i]; leaves i on the ":::" that ends it, or on argc.
Run parse_run(int argc, char** argv, int& i) {
  Run run;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-d") == 0 && i + 1 < argc) {
      run.dir = argv[++i];
    } else if (std::strcmp(arg, "-i") == 0 && i + 1 < argc) {
      run.input = argv[++i];
    } else if (std::strcmp(arg, "-o") == 0 && i + 1 < argc) {
      run.output = argv[++i];
    } else if (std::strcmp(arg, "-t") == 0 && i + 2 < argc) {
      run.tail_file = argv[++i];
      run.tail_line = argv[++i];
    } else {
      if (std::strcmp(arg, "--") == 0) ++i;
      break;
    }
  }
  for (; i < argc && std::strcmp(argv[i], ":::") != 0; ++i) run.argv.push_back(argv[i]);
  if (run.argv.empty()) usage();
  run.argv.push_back(nullptr);
  return run;
}

// True when the file ends with `line` and a newline, and that line starts the file or
// follows a newline.
bool ends_with_line(const std::string& path, const char* line) {
  const std::string want = std::string("\n") + line + "\n";
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info{};
  bool ok = false;
  if (fstat(fd, &info) == 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size + 1 >= want.size()) {
      const std::size_t take = std::min(size, want.size());
      std::string got(take, '\0');
      if (pread(fd, got.data(), take, static_cast<off_t>(size - take)) == static_cast<ssize_t>(take)) {
        ok = want.compare(want.size() - take, take, got) == 0;
      }
    }
  }
  close(fd);
  return ok;
}

std::string in_dir(const Run& run, const char* path) {
  if (run.dir == nullptr || path[0] == '/') return path;
  return std::string(run.dir) + "/" + path;
}

// One timed run. The clock spans fork to reap, as a shell would see it.
void run_once(Run& run, int number, bool timed) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("measure: fork");
    std::exit(1);
  }
  if (pid == 0) {
    if (run.dir != nullptr && chdir(run.dir) != 0) _exit(126);
    if (run.input != nullptr) {
      const int fd = open(run.input, O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
      close(fd);
    }
    if (run.output != nullptr) {
      const int fd = open(run.output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
      close(fd);
    }
    execvp(run.argv[0], run.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("measure: wait4");
    std::exit(1);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (code != 0) {
    std::fprintf(stderr, "measure: run %d (%s) ended with status %d\n", number, run.argv[0], code);
    std::exit(1);
  }
  if (run.tail_file != nullptr && !ends_with_line(in_dir(run, run.tail_file), run.tail_line)) {
    std::fprintf(stderr, "measure: run %d (%s): %s does not end with the expected line\n", number,
                 run.argv[0], in_dir(run, run.tail_file).c_str());
    std::exit(1);
  }
  if (timed) {
    run.seconds.push_back(elapsed.count());
    run.peak_kb = std::max(run.peak_kb, usage.ru_maxrss);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  long rounds = 1;
  long warmups = 1;
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-r") == 0) {
      rounds = count_arg(argv[i + 1]);
    } else if (std::strcmp(argv[i], "-w") == 0) {
      warmups = count_arg(argv[i + 1]);
    } else {
      break;
    }
  }
  if (rounds < 1) usage();
  std::vector<Run> runs;
  runs.push_back(parse_run(argc, argv, i));
  while (i < argc) {
    ++i;  // the ":::"
    runs.push_back(parse_run(argc, argv, i));
  }

  for (long round = 0; round < warmups + rounds; ++round) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
      run_once(runs[r], static_cast<int>(r + 1), round >= warmups);
    }
  }

  for (std::size_t r = 0; r < runs.size(); ++r) {
    const auto& s = runs[r].seconds;
    std::printf("run=%zu rounds=%zu median=%.6f min=%.6f max=%.6f peak_kb=%ld\n", r + 1, s.size(),
                median(s), *std::min_element(s.begin(), s.end()),
                *std::max_element(s.begin(), s.end()), runs[r].peak_kb);
  }
  for (std::size_t r = 1; r < runs.size(); ++r) {
    for (std::size_t against = 0; against < r; ++against) {
      std::vector<double> paired;
      for (std::size_t k = 0; k < runs[r].seconds.size(); ++k) {
        paired.push_back(runs[r].seconds[k] / runs[against].seconds[k]);
      }
      if (runs.size() > 2) std::printf("of=%zu against=%zu ", r + 1, against + 1);
      std::printf("ratio=%.4f paired=%.4f\n", median(runs[r].seconds) / median(runs[against].seconds),
                  median(paired));
    }
  }
  return 0;
}
