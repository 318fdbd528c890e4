// Runs the built scoredist binary in a scratch folder, with given keyboard input, and
// collects what it wrote.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "test_lines.h"

namespace scoredist::e2e {

// The path of the scoredist binary under test: the one built beside the tests, or the
// one that SCOREDIST_E2E_PROGRAM names (the Windows build).
std::filesystem::path binary_path();

// The command that starts `binary`: the binary itself, or, when SCOREDIST_E2E_LAUNCHER
// names a program that runs it (Wine), that program and then the binary.
std::vector<std::string> program_command(const std::filesystem::path& binary);

// Whether the program under test is the Windows build, run through a launcher.
bool testing_windows_build();

// The reason text of a fatal stop whose reason is the operating system's own text for
// an error. The texts differ between systems (and with the language of Windows), so for
// the Windows build every such reason, in what the harness returns and in what a test
// expects, becomes one placeholder; the fixed reason texts stay as they are.
std::string os_text(std::string_view posix_text);

// Every byte of a file; fails the test if it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with its contents at the end.
struct scratch_dir {
  std::filesystem::path path;
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  std::filesystem::path operator/(std::string_view name) const { return path / name; }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;  // fails the test if it cannot be read
  bool exists(std::string_view name) const;
};

struct run_options {
  bool screen_is_pipe = true;          // false: standard output is a regular file
  std::optional<uid_t> as_user;        // run as this user (and its group) instead of ours
  std::optional<gid_t> as_group;
  std::filesystem::path binary{};      // empty: binary_path()
  std::string screen_path{};           // non-empty: standard output opened on this path (e.g. /dev/full)
  std::chrono::seconds timeout{60};
};

struct run_result {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;        // the signal that ended it, 0 if none
  std::string screen;    // standard output (empty when screen_path was given)
  std::string errors;    // standard error
};

// Runs scoredist in `dir` with `keyboard` as its whole standard input, then the end of input.
run_result run_scoredist(const scratch_dir& dir, std::string_view keyboard, const run_options& options = {});

// Writes `data` as the data file `data_name` in `dir`, runs scoredist there with
// `keyboard`, and expects the run to end with exit status 0 and nothing on standard error.
run_result run_to_end(const scratch_dir& dir, std::string_view data_name, std::string_view data,
                      std::string_view keyboard, const run_options& options = {});

// A run driven step by step: the keyboard is a pipe written on demand, the screen a pipe.
struct interactive_run {
  pid_t pid = -1;
  int keyboard_fd = -1;
  int screen_fd = -1;
  int errors_fd = -1;
  std::string screen;  // everything read from the screen so far

  interactive_run(const scratch_dir& dir, const run_options& options = {});
  ~interactive_run();
  interactive_run(const interactive_run&) = delete;
  interactive_run& operator=(const interactive_run&) = delete;

  // Reads the screen until it holds `marker`; false on timeout or end of output.
  bool read_until(std::string_view marker, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void type(std::string_view bytes);
  void close_keyboard();
  // Closes the reading end of the screen pipe: the program's next screen write fails.
  void close_screen();
  void send_signal(int signal_number);
  // Waits for the end, reading the rest of the screen and standard error.
  run_result finish(std::chrono::seconds timeout = std::chrono::seconds(60));
};

// The banner, instructions and data file prompt, byte for byte, as every run begins.
std::string banner_and_prompt();

}  // namespace scoredist::e2e
