// A whole run in-process on a fuzzed data file and fuzzed answers. The input is the
// data file's bytes, a NUL byte, then what is typed after the data file name (the
// split is at the last NUL, so the data file may hold NUL bytes itself). A marker
// byte rather than a length prefix keeps the seeds readable and splits the input the
// same way in the libFuzzer build and in the corpus replay.
//
// Checked after every run: exit status 0 or 2, with standard error empty exactly for
// status 0 and ending in the end-of-input reason otherwise (the files always open
// here, so running out of answers is the only fatal stop); no screen or table line
// ends in a blank except behind the four fixed texts that end in one; the table file
// starts with its first line, and after status 0 ends with the chart's closing rule;
// no file descriptor is left open.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/keyboard_loop.h"
#include "textio/answer_parser.h"
#include "../chart_lines.h"

namespace {

// Every stored score needs a line of its own, so a data file this small holds far
// fewer than the 10000 scores of the capacity stop: status 0 then always means the
// normal end, and the chart check applies.
constexpr std::size_t max_data_bytes = 16384;

// The block count has no upper limit, and each block costs a table row and a screen
// row. Inputs whose block answer asks for more blocks are skipped, not altered, so
// that every input that runs is run as typed.
constexpr float max_blocks = 3000.0f;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "whole run: %s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// A private folder, named without a dot so that the first dot of the data file's full
// name is the one in "d.csv". The run is given full names rather than a changed working
// folder, since libFuzzer reads its corpus and writes its findings by relative names.
struct private_files {
  std::string folder;
  std::string data;   // folder + "/d.csv", what is typed at the prompt
  std::string table;  // folder + "/d.tbl.txt"
};

private_files* files = nullptr;

void remove_private_folder() {
  ::unlink(files->data.c_str());
  ::unlink(files->table.c_str());
  ::rmdir(files->folder.c_str());
}

const private_files& private_folder() {
  if (files == nullptr) {
    char pattern[] = "/tmp/whole_run_fuzz_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("cannot make a private folder");
    files = new private_files{pattern, std::string(pattern) + "/d.csv", std::string(pattern) + "/d.tbl.txt"};
    std::atexit(remove_private_folder);
  }
  return *files;
}

void write_file(std::string_view name, std::string_view bytes) {
  const int fd = ::open(std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot write", name);
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail("short write", name);
  ::close(fd);
}

std::string read_fd(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n = 0;
  for (off_t at = 0; (n = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += n) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

bool read_file(std::string_view name, std::string& bytes) {
  const int fd = ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes = read_fd(fd);
  ::close(fd);
  return true;
}

int memory_file(const char* name, std::string_view bytes = {}) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) fail("memfd_create failed");
  if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail("memfd write");
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

int open_fd_count() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

// The typed lines after the data file name, split where the keyboard splits them (LF,
// CR, or CR LF as one line end); the second one answers the block count.
std::string_view answer_line(std::string_view keys, int wanted) {
  std::size_t at = 0;
  for (int line = 0; at < keys.size(); ++line) {
    std::size_t end = at;
    while (end < keys.size() && keys[end] != '\n' && keys[end] != '\r') ++end;
    if (line == wanted) return keys.substr(at, end - at);
    at = end;
    if (at < keys.size()) {
      const bool cr = keys[at] == '\r';
      ++at;
      if (cr && at < keys.size() && keys[at] == '\n') ++at;
    }
  }
  return {};
}

bool too_many_blocks(std::string_view keys) {
  std::string line(answer_line(keys, 1).substr(0, scoredist::answer_line_length));
  line.resize(scoredist::answer_line_length, ' ');
  return scoredist::alan(line).values[0] >= max_blocks;  // NaN and -inf give the default 10
}

// A line may end in a blank only when one of the texts that end in a blank closes it.
void check_line_ends(std::string_view where, std::string_view bytes) {
  static constexpr std::string_view allowed[] = {
      "> データファイル名: ",
      " > 最小値, 最大値: ",
      "というファイルに保存しました． ",
      " ○ 各ブロックの得点範囲は P1 ≦ 得点 ＜ P2 ",
  };
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();  // an open prompt line counts too
    const std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == ' ') {
      bool fixed_text = false;
      for (const std::string_view text : allowed) fixed_text = fixed_text || line.ends_with(text);
      if (!fixed_text) fail("a line ends in a blank", std::string(where) + ": [" + std::string(line) + "]");
    }
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.rfind('\0');
  const std::string_view data_file = split == std::string_view::npos ? input : input.substr(0, split);
  const std::string_view keys = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  if (data_file.size() > max_data_bytes || too_many_blocks(keys)) return -1;

  const private_files& names = private_folder();
  write_file(names.data, data_file);
  const int fds_before = open_fd_count();
  const int keyboard = memory_file("keyboard", names.data + "\n" + std::string(keys));
  const int screen = memory_file("screen");
  const int errors = memory_file("errors");

  const int status = scoredist::run_from_keyboard({keyboard, screen, errors});

  const std::string screen_bytes = read_fd(screen);
  const std::string error_bytes = read_fd(errors);
  ::close(keyboard);
  ::close(screen);
  ::close(errors);
  if (open_fd_count() != fds_before) fail("a file descriptor was left open");
  std::string table;
  if (!read_file(names.table, table)) fail("no table file");
  ::unlink(names.table.c_str());
  ::unlink(names.data.c_str());

  if (status != 0 && status != 2) fail("exit status is neither 0 nor 2", std::to_string(status));
  if ((status == 0) != error_bytes.empty()) fail("standard error does not match the exit status", error_bytes);
  if (status == 2 && !error_bytes.ends_with("scoredist: 実行時エラー: End of file\n")) {
    fail("a fatal stop other than the end of input", error_bytes);
  }
  check_line_ends("screen", screen_bytes);
  check_line_ends("table file", table);
  if (!table.starts_with(" 得点分布ファイル> " + names.table + "\n")) fail("the table file lacks its first line", table);
  if (status == 0) {
    const std::string closing_rule = scoredist::expected::chart_rule + "\n";
    if (!table.ends_with(closing_rule)) fail("the table file does not end with the chart's closing rule", table);
    if (!screen_bytes.ends_with("★★よければリターンしてください★★\n")) fail("the screen lacks the final line", screen_bytes);
  }
  return 0;
}
