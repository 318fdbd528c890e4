/*
 * Starts the program under test as a child process in a temporary folder and collects its exit
 * status, ending signal, standard output and standard error. Batch runs put the whole keyboard
 * text in a file before the fork, while step-by-step runs keep pipes open so that a test can
 * alternate reading and typing. Both share one routine that prepares the child and one that waits
 * for it with a deadline. Pipes are read to their end before the wait, and temporary files are
 * rewound and read after it. For a Windows build, system error texts become one placeholder both
 * in the collected errors and in what tests expect, so the two can be compared.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scoredist::e2e {
namespace fs = std::filesystem;

// An unset and an empty variable both fall back to the compiled-in path.
fs::path binary_path() {
  const char* other = std::getenv("SCOREDIST_E2E_PROGRAM");
  return fs::path(other != nullptr && *other != '\0' ? other : SCOREDIST_BINARY);
}

namespace {

std::string launcher() {
  const char* launcher = std::getenv("SCOREDIST_E2E_LAUNCHER");
  return launcher != nullptr ? launcher : "";
}

// Used by both with_os_texts_replaced and os_text; the two must yield the same bytes or Windows
// expectations stop matching.
constexpr std::string_view os_text_placeholder = "<the operating system's text>";
constexpr std::string_view reason_prefix = "scoredist: 実行時エラー: ";

// Whether `reason` is one of the fixed reason texts of a fatal stop.
bool is_fixed_reason(std::string_view reason) {
  const auto quoted_between = [&](std::string_view head, std::string_view tail) {
    // The length check keeps head and tail from sharing a quote: "File ' does not exist" has 21
    // characters and matches both ends, but 6 + 16 = 22, so it is refused.
    return reason.size() >= head.size() + tail.size() && reason.starts_with(head) && reason.ends_with(tail);
  };
  return reason == "End of file" || reason == "File already opened in another unit" ||
         reason == "Cannot write to file opened for READ" || quoted_between("File '", "' does not exist") ||
         quoted_between("Permission denied trying to open file '", "'") || quoted_between("'", "' is a directory");
}

// For the Windows build: the reason lines that carry the system's own text get the
// placeholder. An empty text is left alone, so that it still fails the test.
std::string with_os_texts_replaced(const std::string& errors) {
  if (!testing_windows_build()) return errors;
  std::string out;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    // `end` is one past the newline, so the line keeps it; a last line without one runs to the end
    // of the text.
    end = end == std::string::npos ? errors.size() : end + 1;
    std::string_view line(errors.data() + start, end - start);
    // Only a complete line is replaced, so output cut off in mid-line stays visible. The prefix
    // does not end in a newline, so a match is at least one byte longer than it and the length
    // below cannot wrap around.
    if (line.starts_with(reason_prefix) && line.ends_with('\n')) {
      const std::string_view reason = line.substr(reason_prefix.size(), line.size() - reason_prefix.size() - 1);
      if (!reason.empty() && !is_fixed_reason(reason)) {
        out.append(reason_prefix).append(os_text_placeholder).push_back('\n');
        start = end;
        continue;
      }
    }
    out.append(line);
    start = end;
  }
  return out;
}

}  // namespace

std::vector<std::string> program_command(const fs::path& binary) {
  std::vector<std::string> command;
  if (!launcher().empty()) command.push_back(launcher());
  command.push_back(binary.string());
  return command;
}

bool testing_windows_build() { return !launcher().empty(); }

std::string os_text(std::string_view posix_text) {
  return std::string(testing_windows_build() ? os_text_placeholder : posix_text);
}

scratch_dir::scratch_dir() {
  // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string;
  // afterwards it holds the real name.
  std::string pattern = (fs::temp_directory_path() / "scoredist-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Make everything removable again, whatever a test did to the permissions.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    // Permissions are restored before the iterator advances, which is when it opens a subfolder.
    // Links are skipped because the change would follow them to a target that may lie outside the
    // folder.
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
}

void scratch_dir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << (path / name);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    // The failure recorded above does not stop the test, so the caller goes on with an empty
    // string.
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string scratch_dir::read(std::string_view name) const { return read_file(path / name); }

bool scratch_dir::exists(std::string_view name) const {
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  struct stat st {};
  return lstat((path / name).c_str(), &st) == 0;
}

namespace {

std::string read_all_fd(int fd) {
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal may interrupt the read before any byte arrives; that is not the end of the stream.
    // Other errors end the loop like end of file, keeping what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

// In the child: become the requested user, set up the streams and start the binary.
[[noreturn]] void start_child(const scratch_dir& dir, const run_options& options, int in_fd, int out_fd, int err_fd) {
  dup2(in_fd, 0);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  // Closes the originals of the duplicated streams and the inherited parent ends of the pipes. If
  // the child kept the writing end of its own keyboard pipe, it would never see the end of input.
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  // Start from the default signal actions and an empty mask, whatever the test process
  // (or whoever started it, e.g. nohup) set: ignored signals survive exec.
  for (int signal_number : {SIGPIPE, SIGINT, SIGHUP, SIGTERM, SIGQUIT}) std::signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Done before the change of user, because mkdtemp creates the folder with access for its owner
  // only. Setup failures end with status 125 or 126 and a failed exec with 127.
  if (chdir(dir.path.c_str()) != 0) _exit(126);
  if (options.as_user) {
    // Without as_group the group takes the user's number: user 1000 runs with group 1000. as_group
    // alone has no effect.
    const gid_t group = options.as_group.value_or(*options.as_user);
    // The user must change last: once root rights are gone, the groups can no longer be set.
    if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(*options.as_user) != 0) _exit(125);
    // Wine keeps its folder per user and refuses one that another user owns.
    if (testing_windows_build()) {
      const char* prefix = std::getenv("SCOREDIST_E2E_USER_WINEPREFIX");
      if (prefix == nullptr) _exit(125);
      setenv("WINEPREFIX", prefix, 1);
      setenv("HOME", prefix, 1);
    }
  }
  const std::vector<std::string> command = program_command(options.binary.empty() ? binary_path() : options.binary);
  std::vector<char*> argv;
  // The pointers refer to the strings in `command`, which must stay alive and unchanged until
  // execv.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // execv does not search PATH, and a relative path is resolved from the scratch folder entered
  // above. It returns only on failure.
  execv(argv[0], argv.data());
  _exit(127);
}

run_result wait_for(pid_t pid, std::chrono::seconds timeout) {
  run_result result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // WNOHANG makes this a poll, repeated every 2 ms, so that the deadline can be checked in
    // between.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child so that no zombie is left. `status` then normally reports SIGKILL,
      // which becomes the result's signal.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "scoredist did not end in time";
      break;
    }
    usleep(2000);
  }
  // A child either exits or is ended by a signal, so the other field keeps its default of -1 or 0.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

int temp_file_fd(const std::string& contents) {
  std::string pattern = (fs::temp_directory_path() / "scoredist-io-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // The file has no name from here on and disappears when the last descriptor to it is closed.
  unlink(pattern.c_str());
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) throw std::runtime_error("write failed");
    done += static_cast<std::size_t>(n);
  }
  // The child inherits this descriptor together with its offset, so without the rewind it would
  // start reading at the end.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

namespace {

run_result run_once(const scratch_dir& dir, std::string_view keyboard, const run_options& options) {
  const int in_fd = temp_file_fd(std::string(keyboard));
  const int err_fd = temp_file_fd("");
  int out_fd = -1;
  int pipe_fds[2] = {-1, -1};
  // screen_path takes precedence over screen_is_pipe, which is true by default. The path must
  // already exist, since it is opened without O_CREAT.
  if (!options.screen_path.empty()) {
    out_fd = open(options.screen_path.c_str(), O_WRONLY);
  } else if (options.screen_is_pipe) {
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    out_fd = pipe_fds[1];
  } else {
    out_fd = temp_file_fd("");
  }
  if (out_fd < 0) throw std::runtime_error("cannot open the screen");

  const pid_t pid = fork();
  if (pid == 0) start_child(dir, options, in_fd, out_fd, err_fd);
  std::string screen;
  if (pipe_fds[0] >= 0) {
    // While the parent holds a writing end, the read below would never reach end of file.
    close(pipe_fds[1]);
    // Read before waiting: a child that fills the pipe blocks until someone empties it and would
    // not end.
    screen = read_all_fd(pipe_fds[0]);
    close(pipe_fds[0]);
  }
  run_result result = wait_for(pid, options.timeout);
  if (options.screen_path.empty() && !options.screen_is_pipe) {
    lseek(out_fd, 0, SEEK_SET);
    screen = read_all_fd(out_fd);
  }
  // In pipe mode out_fd is pipe_fds[1], which is already closed.
  if (pipe_fds[0] < 0) close(out_fd);
  // Parent and child share the file offset: after the child writes 10 bytes it stands at 10, and a
  // read from there returns nothing.
  lseek(err_fd, 0, SEEK_SET);
  result.errors = with_os_texts_replaced(read_all_fd(err_fd));
  result.screen = std::move(screen);
  close(in_fd);
  close(err_fd);
  return result;
}

}  // namespace

run_result run_scoredist(const scratch_dir& dir, std::string_view keyboard, const run_options& options) {
  run_result result = run_once(dir, keyboard, options);
  // Wine now and then cannot start a program, when address-space randomization took a
  // page it needs (about once in 5000 starts), and ends with status 1 and nothing else;
  // scoredist itself never ends so, and such a run is started again, once, and said so.
  if (testing_windows_build() && result.exit_status == 1 && result.screen.empty() && result.errors.empty()) {
    std::fprintf(stderr, "note: scoredist.exe ended with status 1 and no output; started again\n");
    result = run_once(dir, keyboard, options);
  }
  return result;
}

run_result run_to_end(const scratch_dir& dir, std::string_view data_name, std::string_view data,
                      std::string_view keyboard, const run_options& options) {
  dir.write(data_name, data);
  run_result r = run_scoredist(dir, keyboard, options);
  // These expectations do not stop the test, so the result is returned even when one fails.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "");
  return r;
}

// Of the options, only the user, group and binary matter here; the streams are always pipes, and
// time limits are given to read_until and finish.
interactive_run::interactive_run(const scratch_dir& dir, const run_options& options) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid = fork();
  if (pid == 0) start_child(dir, options, in[0], out[1], err[1]);
  // Leaves the child as the only holder of its ends, so that its exit shows up as end of file on
  // the screen and error pipes.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  keyboard_fd = in[1];
  screen_fd = out[0];
  errors_fd = err[0];
  // Typing to a program that has ended then fails with an error instead of killing the test
  // process. The setting covers the whole process and stays in force.
  signal(SIGPIPE, SIG_IGN);
}

interactive_run::~interactive_run() {
  // finish sets pid to -1, which must never reach kill, where it means every process the caller
  // may signal.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (int fd : {keyboard_fd, screen_fd, errors_fd}) {
    if (fd >= 0) close(fd);
  }
}

bool interactive_run::read_until(std::string_view marker, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Searches everything received so far, so a marker split between two reads is found, but one
  // seen by an earlier call matches again at once. To wait for a repeated prompt, use text that
  // has not appeared yet.
  while (screen.find(marker) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{screen_fd, POLLIN, 0};
    // Timeouts and interruptions both go back to the top, where the remaining time is worked out
    // again.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(screen_fd, buf, sizeof buf);
    if (n <= 0) return screen.find(marker) != std::string::npos;
    screen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void interactive_run::type(std::string_view bytes) {
  while (!bytes.empty()) {
    // A pipe may accept only part of the bytes, so the rest is offered again. A failed write ends
    // the typing without failing the test.
    const ssize_t n = ::write(keyboard_fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void interactive_run::close_keyboard() {
  if (keyboard_fd >= 0) close(keyboard_fd);
  // The -1 makes a second call harmless and keeps the destructor from closing a number that may
  // have been reused.
  keyboard_fd = -1;
}

void interactive_run::close_screen() {
  if (screen_fd >= 0) close(screen_fd);
  screen_fd = -1;
}

// Call before finish, while pid still names the child.
void interactive_run::send_signal(int signal_number) { kill(pid, signal_number); }

run_result interactive_run::finish(std::chrono::seconds timeout) {
  // Comes first so that a program still waiting for input sees its end and can finish; otherwise
  // the reads below would not return.
  close_keyboard();
  if (screen_fd >= 0) screen += read_all_fd(screen_fd);
  const std::string errors = read_all_fd(errors_fd);
  run_result result = wait_for(pid, timeout);
  // The child has been reaped and its number may be reused, so the destructor must not signal it.
  pid = -1;
  result.screen = screen;
  result.errors = with_os_texts_replaced(errors);
  return result;
}

// Ends in a space with no newline, so what the program writes next continues on the prompt's line.
std::string banner_and_prompt() {
  return "\n\n"
         " ------------------------------------\n"
         " ■■  得点分布の作成を行います  ■■\n"
         " ------------------------------------\n"
         " v8.1 [170309] UTF-8\n"
         "\n"
         " データは CSV 形式で各行１データです．\n"
         "    ▽ 並べ替えの必要はありません\n"
         "    ▽ 100点以上、小数点の取り扱いもOKです\n"
         "\n"
         "      例：   23\n"
         "             63.3\n"
         "             120\n"
         "             73\n"
         "             ...\n"
         "\n"
         "          > データファイル名: ";
}

}  // namespace scoredist::e2e
