// Fatal stops seen from outside the program: files that cannot be opened, the keyboard
// input ending at each read, signals at the prompts, and outputs that refuse the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "harness.h"
#include "chart_lines.h"

namespace scoredist::e2e {
namespace {
namespace fs = std::filesystem;

// 40 and 60 are stored, the absentee is rejected: mean 50, standard deviation sqrt(200).
const std::string scores = "40\n欠席\n60\n";

// What the table file holds from the statistics on until the block count is answered:
// the range and block questions write nothing to it.
std::string lines_before_questions(const std::string& table_name) {
  return " 得点分布ファイル> " + table_name +
         "\n"
         "\n受験者数：\t     2\n"
         "エラー/欠席>\t   1\n"
         "最 高 点：\t 60.0\n"
         "最 低 点：\t 40.0\n"
         "平 均 点：\t 50.00\n"
         "標準偏差：\t 14.14\n";
}

const std::string tens = std::string(10, ' ');
const std::string announcement = "\n 得点分布は scores.tbl.txt\n" + tens + " というファイルに書き出されます\n";
const std::string range_prompt = "\n" + tens + " > 最小値, 最大値: ";
const std::string block_dialogue =
    "\n ■ 分布をいくつのブロックに分けて求めるか分割数を入力します．\n"
    "   グラフがきれいな分布パターンになるまでmini mapを\n"
    "   見ながら何度か繰り返す必要があるります．\n"
    "\n" +
    tens + " > 分割数 (リターンすると = 10)：";
const std::string final_message = "\n\n 得点分布は  scores.tbl.txt\n     というファイルに保存しました． \n\n" +
                                  std::string(30, ' ') + "★★よければリターンしてください★★\n";
const std::string chart_end = expected::chart_rule + "\n";

void expect_fatal_stop(const run_result& r, const std::string& reason) {
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_TRUE(r.errors.ends_with("scoredist: 実行時エラー: " + reason + "\n")) << r.errors;
  EXPECT_EQ(std::ranges::count(r.errors, '\n'), 2) << r.errors;
}

// Every entry under `root` with its kind, permission bits and contents or link target,
// to tell that a run created or changed nothing.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
      what += " -> " + fs::read_symlink(e.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      what += " " + bytes.str();
    }
    entries[fs::relative(e.path(), root).string()] = what;
  }
  return entries;
}

// The table file of a run that was not interrupted, for the stops that come after the
// table file is complete.
std::string complete_table(const std::string& keyboard) {
  scratch_dir dir;
  run_to_end(dir, "scores.csv", scores, keyboard);
  const std::string table = dir.read("scores.tbl.txt");
  EXPECT_TRUE(table.starts_with(lines_before_questions("scores.tbl.txt")));
  EXPECT_TRUE(table.ends_with(chart_end));
  return table;
}

// The table file is written out before each keyboard read, just after the prompt shows:
// wait for it rather than race the program between the two writes.
bool wait_for_table(const scratch_dir& dir, const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    std::ifstream in(dir / "scores.tbl.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (bytes.str() == expected) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct open_case {
  const char* what;
  std::function<void(const scratch_dir&)> make;  // the folder's contents before the run
  std::string typed;                             // the answer to the data file prompt
  std::string reason;
  std::string screen_after_prompt;  // the announcement when the stop comes after it
};

// A stop at opening leaves every file as it was and creates none.
void check_open_stop(const open_case& c, const run_options& options) {
  SCOPED_TRACE(c.what);
  scratch_dir dir;
  c.make(dir);
  const auto before = snapshot(dir.path);
  const run_result r = run_scoredist(dir, c.typed + "\n\n\n\n", options);
  expect_fatal_stop(r, c.reason);
  EXPECT_SAME_TEXT(r.screen, banner_and_prompt() + c.screen_after_prompt);
  EXPECT_EQ(snapshot(dir.path), before);
}

void with_scores(const scratch_dir& dir, const std::string& name) { dir.write(name, scores); }

TEST(FaultOpen, StopsBeforeAnyFileChanges) {
  const open_case cases[] = {
      {"data file missing", [](const scratch_dir&) {}, "scores.csv", "File 'scores.csv' does not exist", ""},
      {"the name loses its trailing blanks and keeps its leading one",
       [](const scratch_dir& d) { with_scores(d, "scores.csv"); }, " scores.csv   ",
       "File ' scores.csv' does not exist", ""},
      {"data file name is a folder", [](const scratch_dir& d) { fs::create_directory(d / "box.d"); }, "box.d",
       "'box.d' is a directory", ""},
      {"table file name is a folder",
       [](const scratch_dir& d) {
         with_scores(d, "scores.csv");
         fs::create_directory(d / "scores.tbl.txt");
         d.write("scores.tbl.txt/kept", "old");
       },
       "scores.csv", "'scores.tbl.txt' is a directory", ""},
      {"table file is a hard link to the data file",
       [](const scratch_dir& d) {
         with_scores(d, "a.csv");
         fs::create_hard_link(d / "a.csv", d / "a.tbl.txt");
       },
       "a.csv", "File already opened in another unit", ""},
      {"table file is a symbolic link to the data file",
       [](const scratch_dir& d) {
         with_scores(d, "a.csv");
         fs::create_symlink("a.csv", d / "a.tbl.txt");
       },
       "a.csv", "File already opened in another unit", ""},
      {"data file is a table file of an earlier run", [](const scratch_dir& d) { with_scores(d, "scores.tbl.txt"); },
       "scores.tbl.txt", "File already opened in another unit", ""},
      // "does not exist" is the data file's text; a table file that cannot be made is
      // any other failure to open, with the system's own text.
      {"table file is a symbolic link into a missing folder",
       [](const scratch_dir& d) {
         with_scores(d, "scores.csv");
         fs::create_symlink("gone/scores.tbl.txt", d / "scores.tbl.txt");
       },
       "scores.csv", os_text("No such file or directory"), ""},
  };
  for (const open_case& c : cases) check_open_stop(c, {});
}

// Runs as the user nobody, with a copy of the binary that nobody can reach. Empty when
// that is impossible here, with the reason in `why_not`.
std::optional<run_options> unprivileged_options(const scratch_dir& tools, std::string& why_not) {
  if (geteuid() != 0) {
    why_not = "switching to the user nobody needs root";
    return std::nullopt;
  }
  if (testing_windows_build() && std::getenv("SCOREDIST_E2E_USER_WINEPREFIX") == nullptr) {
    why_not = "no Wine folder of the user nobody in SCOREDIST_E2E_USER_WINEPREFIX";
    return std::nullopt;
  }
  fs::permissions(tools.path, fs::perms(0755));
  const fs::path copy = tools.path / binary_path().filename();
  fs::copy_file(binary_path(), copy);
  fs::permissions(copy, fs::perms(0755));
  run_options options;
  options.as_user = 65534;
  options.as_group = 65534;
  options.binary = copy;
  // The harness child exits with 125 to 127 when it cannot switch user, enter the folder
  // or start the binary; the program itself ends at the empty keyboard with status 2.
  scratch_dir probe;
  fs::permissions(probe.path, fs::perms(0777));
  const run_result r = run_scoredist(probe, "", options);
  if (r.exit_status >= 125 && r.exit_status <= 127) {
    why_not = "cannot run the binary as nobody (harness status " + std::to_string(r.exit_status) + ")";
    return std::nullopt;
  }
  return options;
}

TEST(FaultOpen, PermissionStopsAsAnUnprivilegedUser) {
  scratch_dir tools;
  std::string why_not;
  const std::optional<run_options> options = unprivileged_options(tools, why_not);
  if (!options) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") FAIL() << why_not;
    GTEST_SKIP() << why_not;
  }
  const open_case cases[] = {
      {"data file unreadable",
       [](const scratch_dir& d) {
         fs::permissions(d.path, fs::perms(0777));
         with_scores(d, "scores.csv");
         fs::permissions(d / "scores.csv", fs::perms::none);
       },
       "scores.csv", "Permission denied trying to open file 'scores.csv'", ""},
      {"table file's folder not writable",
       [](const scratch_dir& d) {
         fs::permissions(d.path, fs::perms(0777));
         fs::create_directory(d / "locked");
         with_scores(d, "locked/scores.csv");
         fs::permissions(d / "locked", fs::perms(0555));
       },
       "locked/scores.csv", "Permission denied trying to open file 'locked/scores.tbl.txt'", ""},
      {"table file read-only: announced, then its first line is refused",
       [](const scratch_dir& d) {
         fs::permissions(d.path, fs::perms(0777));
         with_scores(d, "scores.csv");
         d.write("scores.tbl.txt", "an older table\nof two lines\n");
         fs::permissions(d / "scores.tbl.txt", fs::perms(0444));
       },
       "scores.csv", "Cannot write to file opened for READ", announcement},
  };
  for (const open_case& c : cases) check_open_stop(c, *options);
}

TEST(FaultOpen, AReadOnlyTableFileIsRefusedToEveryUserOnWindows) {
  // Windows keeps a read-only file from administrators too; a POSIX system lets root
  // write it, which the unprivileged test above covers.
  if (!testing_windows_build()) GTEST_SKIP() << "for the Windows build";
  const open_case c = {"table file read-only: announced, then its first line is refused",
                       [](const scratch_dir& d) {
                         with_scores(d, "scores.csv");
                         d.write("scores.tbl.txt", "an older table\nof two lines\n");
                         fs::permissions(d / "scores.tbl.txt", fs::perms(0444));
                       },
                       "scores.csv", "Cannot write to file opened for READ", announcement};
  check_open_stop(c, {});
}

TEST(FaultOpen, DeviceNamesAreNoFilesOnWindows) {
  // Windows opens NUL, AUX, COM1 and the like as devices whatever the extension, so a
  // file of that name here is never what the name reaches there.
  if (!testing_windows_build()) GTEST_SKIP() << "for the Windows build";
  const open_case cases[] = {
      {"data file named like the null device", [](const scratch_dir& d) { with_scores(d, "nul.csv"); }, "nul.csv",
       "File 'nul.csv' does not exist", ""},
      {"data file named like a serial port", [](const scratch_dir& d) { with_scores(d, "AUX.csv"); }, "AUX.csv",
       "File 'AUX.csv' does not exist", ""},
      {"table file named like a serial port",
       [](const scratch_dir& d) {
         fs::create_directory(d / "com1.data");
         with_scores(d, "com1.data/scores.csv");
       },
       "com1.data/scores.csv", os_text("Invalid name"), ""},
  };
  for (const open_case& c : cases) check_open_stop(c, {});
}

TEST(FaultKeyboard, EndOfInputAtEveryRead) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "1\n";
  const std::string after_range = range_prompt + block_dialogue;
  const std::string capacity_lines =
      "\n\n ゲッ! データ数がメモリを超えたよ:10000\n こんな多のか… ソラキまで連絡して下さい．\n";
  const std::string ten_blocks = complete_table("scores.csv\n\n\n\n");

  struct eof_case {
    const char* where;
    std::string data_name;
    std::string data;
    std::string keyboard;  // the whole input; its end follows
    std::string screen_end;
    std::optional<std::string> table;  // nullopt: no table file
  };
  const eof_case cases[] = {
      {"data file prompt, nothing typed", "scores.csv", scores, "", banner_and_prompt(), std::nullopt},
      {"data file prompt, a name without line end: the range prompt stops", "scores.csv", scores, "scores.csv",
       range_prompt, lines_before_questions("scores.tbl.txt")},
      {"range prompt, nothing typed", "scores.csv", scores, "scores.csv\n", range_prompt,
       lines_before_questions("scores.tbl.txt")},
      {"range prompt, an answer without line end: taken, the block prompt stops", "scores.csv", scores,
       "scores.csv\n0 80", range_prompt + tens + "得点幅：     0. -    80.\n" + block_dialogue,
       lines_before_questions("scores.tbl.txt")},
      {"block prompt, nothing typed", "scores.csv", scores, "scores.csv\n\n", after_range,
       lines_before_questions("scores.tbl.txt")},
      {"block prompt, an answer without line end: taken, the final wait stops", "scores.csv", scores,
       "scores.csv\n\n5", final_message, complete_table("scores.csv\n\n5\n\n")},
      {"final wait, nothing typed", "scores.csv", scores, "scores.csv\n\n\n", final_message, ten_blocks},
      {"final wait, bytes without line feed", "scores.csv", scores, "scores.csv\n\n\nok", final_message, ten_blocks},
      {"final wait, a carriage return is no line feed", "scores.csv", scores, "scores.csv\n\n\n\r", final_message,
       ten_blocks},
      {"final wait, the LF of the block answer's CR LF is no Return", "scores.csv", scores, "scores.csv\n\r\n\r\n",
       final_message, ten_blocks},
      {"capacity wait, nothing typed", "big.csv", many, "big.csv\n", capacity_lines,
       " 得点分布ファイル> big.tbl.txt\n"},
      {"capacity wait, bytes without line feed", "big.csv", many, "big.csv\npartial", capacity_lines,
       " 得点分布ファイル> big.tbl.txt\n"},
  };
  for (const eof_case& c : cases) {
    SCOPED_TRACE(c.where);
    scratch_dir dir;
    dir.write(c.data_name, c.data);
    const run_result r = run_scoredist(dir, c.keyboard);
    expect_fatal_stop(r, "End of file");
    EXPECT_TRUE(r.screen.starts_with(banner_and_prompt()));
    EXPECT_TRUE(r.screen.ends_with(c.screen_end)) << r.screen;
    const std::string table_name = c.data_name.substr(0, c.data_name.find('.')) + ".tbl.txt";
    if (c.table) {
      EXPECT_SAME_TEXT(dir.read(table_name), *c.table);
    } else {
      EXPECT_FALSE(dir.exists(table_name));
    }
    EXPECT_SAME_TEXT(dir.read(c.data_name), c.data);
  }
}

struct waiting_prompt {
  const char* where;
  std::string typed;   // everything typed before the prompt
  std::string marker;  // the screen ends with this while the program waits
  std::string table;   // the table file at that point
};

void check_signal_at_prompt(const waiting_prompt& p, int signal_number) {
  scratch_dir dir;
  dir.write("scores.csv", scores);
  interactive_run run(dir);
  ASSERT_TRUE(run.read_until(banner_and_prompt()));
  run.type(p.typed);
  ASSERT_TRUE(run.read_until(p.marker)) << run.screen;
  EXPECT_TRUE(wait_for_table(dir, p.table)) << "the table file was not written out before the keyboard read";
  run.send_signal(signal_number);
  const run_result r = run.finish();
  EXPECT_EQ(r.signal, signal_number);
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(r.screen.ends_with(p.marker)) << r.screen;
  EXPECT_SAME_TEXT(dir.read("scores.tbl.txt"), p.table);
}

TEST(FaultSignal, KilledAtAPromptKeepsEveryTableLine) {
  if (testing_windows_build()) GTEST_SKIP() << "POSIX signals; Windows has console events instead";
  const waiting_prompt prompts[] = {
      {"range prompt", "scores.csv\n", range_prompt, lines_before_questions("scores.tbl.txt")},
      {"block prompt", "scores.csv\n\n", block_dialogue, lines_before_questions("scores.tbl.txt")},
      {"final wait", "scores.csv\n\n\n", final_message, complete_table("scores.csv\n\n\n\n")},
  };
  const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGTERM, "SIGTERM"}};
  for (const waiting_prompt& p : prompts) {
    for (const auto& [signal_number, name] : signals) {
      SCOPED_TRACE(std::string(name) + " at the " + p.where);
      check_signal_at_prompt(p, signal_number);
    }
  }
}

TEST(FaultOutput, TableFileOnAFullDevice) {
  // A regular-file screen is buffered: the stop must still write out what it holds.
  for (const bool screen_is_pipe : {true, false}) {
    SCOPED_TRACE(screen_is_pipe ? "screen is a pipe" : "screen is a regular file");
    scratch_dir dir;
    dir.write("scores.csv", scores);
    fs::create_symlink("/dev/full", dir / "scores.tbl.txt");
    run_options options;
    options.screen_is_pipe = screen_is_pipe;
    const run_result r = run_scoredist(dir, "scores.csv\n\n\n\n", options);
    expect_fatal_stop(r, os_text("No space left on device"));
    EXPECT_SAME_TEXT(r.screen, banner_and_prompt() + announcement);
    EXPECT_SAME_TEXT(dir.read("scores.csv"), scores);
  }
}

TEST(FaultOutput, ScreenOnAFullDevice) {
  // The first banner line is the run's first write: it fails before anything is asked,
  // so no file is opened and no table file is made.
  scratch_dir dir;
  dir.write("scores.csv", scores);
  const auto before = snapshot(dir.path);
  run_options options;
  options.screen_path = "/dev/full";
  const run_result r = run_scoredist(dir, "scores.csv\n\n\n\n", options);
  expect_fatal_stop(r, os_text("No space left on device"));
  EXPECT_EQ(snapshot(dir.path), before);
}

TEST(FaultOutput, ScreenPipeClosedByItsReader) {
  struct closed_case {
    const char* where;
    std::string typed_before;  // typed while the screen is still read
    std::string marker;        // the screen is closed once it shows this
    std::string typed_after;   // makes the program write to the closed screen
    std::string table;
  };
  const closed_case cases[] = {
      // The announcement comes before the table file's first line, so the table file
      // has been created but holds nothing.
      {"closed at the data file prompt", "", banner_and_prompt(), "scores.csv\n\n\n\n", ""},
      {"closed at the range prompt", "scores.csv\n", range_prompt, "0 80\n\n\n",
       lines_before_questions("scores.tbl.txt")},
  };
  for (const closed_case& c : cases) {
    SCOPED_TRACE(c.where);
    scratch_dir dir;
    dir.write("scores.csv", scores);
    interactive_run run(dir);
    run.type(c.typed_before);
    ASSERT_TRUE(run.read_until(c.marker)) << run.screen;
    if (!c.typed_before.empty()) {
      EXPECT_TRUE(wait_for_table(dir, c.table));
    }
    run.close_screen();
    run.type(c.typed_after);
    const run_result r = run.finish();
    expect_fatal_stop(r, os_text("Broken pipe"));
    EXPECT_SAME_TEXT(dir.read("scores.tbl.txt"), c.table);
  }
}

}  // namespace
}  // namespace scoredist::e2e
