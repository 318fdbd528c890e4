/*
 * Tests the dialogue by running the real binary in scratch folders: which file a typed name means,
 * how the table file is named, where typed lines are cut and ended, and what is left on screen and
 * disk after a stop. expect_complete_run stands for status 0 with a finished table, expect_fatal
 * for status 2 with a reason on standard error. Several tests make a plain reference run and
 * demand the same bytes from a variant. The last test types its answers step by step; the others
 * hand over the whole keyboard at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "chart_lines.h"

namespace scoredist::e2e {
namespace {

namespace fs = std::filesystem;

const std::string scores = "50\n60\n70\n80\n90\n";

// Name line, Return at the range prompt (keep it), 10 blocks, Return at the end.
std::string keyboard_for(const std::string& name) { return name + "\n\n10\n\n"; }

// Starts with a line end because the prompt leaves its line open and the typed name does not
// appear in the captured screen.
std::string announcement(const std::string& table_name) {
  return "\n 得点分布は " + table_name + "\n" + std::string(10, ' ') + " というファイルに書き出されます\n";
}

std::string final_message(const std::string& table_name) {
  return "\n\n 得点分布は  " + table_name + "\n     というファイルに保存しました． \n" + "\n" + std::string(30, ' ') +
         "★★よければリターンしてください★★\n";
}

std::string first_table_line(const std::string& table_name) { return " 得点分布ファイル> " + table_name + "\n"; }

// The chart's closing rule, the last line of every complete table file.
const std::string closing_rule = expected::chart_rule + "\n";

// compare cuts its range to the length of s, so a short s is just unequal. ends_with must test the
// size first, or its start position would wrap.
bool starts_with(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Top level only, so a folder appears as one name. The names are sorted because a directory
// listing comes in no specified order.
std::vector<std::string> entries(const scratch_dir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fatal stop: two lines on standard error, the second one giving the reason.
void expect_fatal(const run_result& r, const std::string& reason) {
  EXPECT_EQ(r.exit_status, 2);
  // The count and the two anchors fix the shape: the first line may say anything after the
  // program's name, the second must give the reason in full.
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 2) << r.errors;
  EXPECT_TRUE(starts_with(r.errors, "scoredist: ")) << r.errors;
  EXPECT_TRUE(ends_with(r.errors, "scoredist: 実行時エラー: " + reason + "\n")) << r.errors;
}

// Checks the parts of a complete run that the driver writes itself.
void expect_complete_run(const run_result& r, const std::string& table, const std::string& table_name) {
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "");
  // The two ends of the screen and of the table are checked here, since what lies between depends
  // on the scores and answers. The min in the messages below keeps the subtraction from wrapping
  // on a short text.
  EXPECT_TRUE(starts_with(r.screen, banner_and_prompt() + announcement(table_name))) << r.screen.substr(0, 1200);
  EXPECT_TRUE(ends_with(r.screen, final_message(table_name)))
      << r.screen.substr(r.screen.size() - std::min<std::size_t>(r.screen.size(), 600));
  EXPECT_TRUE(starts_with(table, first_table_line(table_name))) << table.substr(0, 400);
  EXPECT_TRUE(ends_with(table, closing_rule)) << table.substr(table.size() - std::min<std::size_t>(table.size(), 400));
}

struct finished_run {
  run_result result;
  // Stays empty when the run left no table file, so a test that compares two tables should first
  // make sure that the reference has one.
  std::string table;
};

// A run on `scores` as scores.csv in a folder of its own.
finished_run reference_run(const std::string& keyboard, const run_options& options = {}) {
  scratch_dir dir;
  dir.write("scores.csv", scores);
  finished_run f{run_scoredist(dir, keyboard, options), {}};
  if (dir.exists("scores.tbl.txt")) f.table = dir.read("scores.tbl.txt");
  return f;
}

// umask has no plain read: it sets a new mask and returns the old one. The old mask goes back at
// once because it holds for the whole process and is inherited by the programs started later.
mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(Dialogue, ACompleteRunOpensAndClosesAsTheDriverWritesIt) {
  scratch_dir dir;
  const run_result r = run_to_end(dir, "scores.csv", scores, keyboard_for("scores.csv"));
  const std::string table = dir.read("scores.tbl.txt");
  expect_complete_run(r, table, "scores.tbl.txt");
  EXPECT_EQ(r.screen.find('\r'), std::string::npos) << "no carriage return is written";
  EXPECT_EQ(table.find('\r'), std::string::npos);
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"scores.csv", "scores.tbl.txt"}));
  EXPECT_SAME_TEXT(dir.read("scores.csv"), scores) << "the data file is never changed";
}

TEST(Dialogue, ANewTableFileTakesItsPermissionsFromTheCreationMask) {
  if (testing_windows_build()) GTEST_SKIP() << "the creation mask is a POSIX notion; Windows has no such bits";
  scratch_dir dir;
  run_to_end(dir, "scores.csv", scores, keyboard_for("scores.csv"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "scores.tbl.txt").c_str(), &st), 0);
  // The program inherits this process's mask, so a mask of 022 must give 0666 & ~022 = 0644. The
  // 0777 drops the file type bits from st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~current_umask());
}

TEST(Dialogue, TheTableFileIsNamedUpToTheFirstDot) {
  struct row {
    const char* name;
    const char* folder;     // made before the run, if not empty
    const char* data_path;  // where the data file lies
    std::string keyboard;
    const char* table_name;
    std::vector<std::string> top_level;  // the run's folder afterwards
  };
  // The cut at the first dot looks at the whole typed path: old.data/scores.csv gives old, so the
  // table lands in the run's own folder, and ./scores.csv leaves nothing before the dot. In the
  // last row three CRs end the name, the range and the block count, while the final wait needs the
  // line feed after ok.
  const row rows[] = {
      {"one dot", "", "scores.csv", keyboard_for("scores.csv"), "scores.tbl.txt", {"scores.csv", "scores.tbl.txt"}},
      {"several dots", "", "results.xlsx.csv", keyboard_for("results.xlsx.csv"), "results.tbl.txt",
       {"results.tbl.txt", "results.xlsx.csv"}},
      {"dot in a folder name", "old.data", "old.data/scores.csv", keyboard_for("old.data/scores.csv"), "old.tbl.txt",
       {"old.data", "old.tbl.txt"}},
      {"leading ./", "", "scores.csv", keyboard_for("./scores.csv"), ".tbl.txt", {".tbl.txt", "scores.csv"}},
      {"trailing blanks ignored", "", "scores.csv", keyboard_for("scores.csv    "), "scores.tbl.txt",
       {"scores.csv", "scores.tbl.txt"}},
      {"a blank inside the name", "", "my scores.csv", keyboard_for("my scores.csv"), "my scores.tbl.txt",
       {"my scores.csv", "my scores.tbl.txt"}},
      {"UTF-8 name", "", "得点.csv", keyboard_for("得点.csv"), "得点.tbl.txt", {"得点.csv", "得点.tbl.txt"}},
      {"lines ended by CR LF", "", "scores.csv", "scores.csv\r\n\r\n10\r\n\r\n", "scores.tbl.txt",
       {"scores.csv", "scores.tbl.txt"}},
      {"lines ended by CR", "", "scores.csv", "scores.csv\r\r10\rok\n", "scores.tbl.txt",
       {"scores.csv", "scores.tbl.txt"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    if (*r.folder != '\0') fs::create_directory(dir / r.folder);
    const run_result result = run_to_end(dir, r.data_path, scores, r.keyboard);
    ASSERT_TRUE(dir.exists(r.table_name));
    expect_complete_run(result, dir.read(r.table_name), r.table_name);
    EXPECT_EQ(entries(dir), r.top_level);
  }
}

TEST(Dialogue, ALeadingBlankIsPartOfTheName) {
  scratch_dir dir;
  // This file exists, so a program that trimmed the leading blank would find it and the test would
  // fail.
  dir.write("scores.csv", scores);
  const run_result r = run_scoredist(dir, keyboard_for(" scores.csv"));
  expect_fatal(r, "File ' scores.csv' does not exist");
  EXPECT_SAME_TEXT(r.screen, banner_and_prompt());
  EXPECT_EQ(entries(dir), std::vector<std::string>{"scores.csv"});
}

TEST(Dialogue, ANamePastedInQuotesIsTheNameInsideThemWhenItNamesNoFileAsTyped) {
  struct row {
    const char* name;
    const char* data_path;  // where the data file lies; its folder is made first
    std::string typed;
    const char* table_name;
  };
  // The quotes are dropped before the name is cut at its first dot, so the table names carry no
  // quote. With the first dot in the file's own name, the table lands beside the data file, as in
  // the second row.
  const row rows[] = {
      {"Windows' Copy as path", "成績.csv", "\"成績.csv\"", "成績.tbl.txt"},
      {"a path dropped into a terminal, with a blank", "学年 1/1組.csv", "'学年 1/1組.csv'", "学年 1/1組.tbl.txt"},
      {"a dot in a quoted folder name", "old.data/scores.csv", "\"old.data/scores.csv\"", "old.tbl.txt"},
      {"blanks after the closing quote", "scores.csv", "'scores.csv'   ", "scores.tbl.txt"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    const fs::path folder = fs::path(r.data_path).parent_path();
    if (!folder.empty()) fs::create_directories(dir / folder.string());
    const run_result result = run_to_end(dir, r.data_path, scores, keyboard_for(r.typed));
    ASSERT_TRUE(dir.exists(r.table_name));
    expect_complete_run(result, dir.read(r.table_name), r.table_name);
  }
}

TEST(Dialogue, AQuotedNameThatNamesNoFileInsideEitherStopsForTheNameAsTyped) {
  struct row {
    const char* name;
    std::string typed;
    std::string reason;
  };
  // scores.csv lies in the folder, so the second and third rows catch a program that strips quotes
  // which do not pair or do not open the line. For the folder the message shows one pair of
  // quotes, not two: it names folder.d without the typed ones.
  const row rows[] = {
      {"nothing by the inner name", "\"missing.csv\"", "File '\"missing.csv\"' does not exist"},
      {"quotes that do not pair", "\"scores.csv'", "File '\"scores.csv'' does not exist"},
      {"a leading blank before the quote", " 'scores.csv'", "File ' 'scores.csv'' does not exist"},
      {"the inner name is a folder", "'folder.d'", "'folder.d' is a directory"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    dir.write("scores.csv", scores);
    fs::create_directory(dir / "folder.d");
    const run_result result = run_scoredist(dir, keyboard_for(r.typed));
    expect_fatal(result, r.reason);
    EXPECT_SAME_TEXT(result.screen, banner_and_prompt());
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"folder.d", "scores.csv"}));
  }
}

TEST(Dialogue, ANameInQuotesThatNamesAFileAsTypedIsTakenAsTyped) {
  // Only where a name may hold a quote: POSIX systems. The name as typed is the file, and
  // the table file's name keeps the opening quote.
  if (testing_windows_build()) GTEST_SKIP() << "no Windows name holds a double quote";
  scratch_dir dir;
  // A decoy with two scores under the name inside the quotes. The head count of 5 on the screen
  // then tells which file was read.
  dir.write("scores.csv", "10\n20\n");
  const run_result r = run_to_end(dir, "\"scores.csv\"", scores, keyboard_for("\"scores.csv\""));
  ASSERT_TRUE(dir.exists("\"scores.tbl.txt"));
  expect_complete_run(r, dir.read("\"scores.tbl.txt"), "\"scores.tbl.txt");
  EXPECT_NE(r.screen.find("受験者数>     5"), std::string::npos) << "the five scores of the quoted name's file";
}

TEST(Dialogue, KeyboardLinesAreReadOneWholeLineAtATime) {
  // Each of these keyboards says the same as the reference: scores.csv, keep the
  // range, 5 blocks, Return. A piece of a line taken as an answer of its own would
  // shift every later answer, and the block count would no longer be 5.
  const std::string name_past_256 = "scores.csv" + std::string(246, ' ');
  struct row {
    const char* name;
    std::string keyboard;
  };
  // scores.csv and 246 blanks make 256 bytes, so 0 50 starts at byte 257. Left over for the next
  // read, it would become the range, the empty line the block count, and 5 the answer to the final
  // wait. The range row tries the same past 80 bytes.
  const row rows[] = {
      {"a name line over 256 bytes", name_past_256 + "0 50\n\n5\n\n"},
      {"a name line of 1300 bytes", name_past_256 + std::string(1000, '7') + " 3 4\n\n5\n\n"},
      {"over 256 bytes, CR LF", name_past_256 + "0 50\r\n\r\n5\r\n\r\n"},
      {"over 256 bytes, CR", name_past_256 + "0 50\r\r5\rok\n"},
      {"a range line over 80 bytes", "scores.csv\n" + std::string(80, ' ') + "0 50\n5\n\n"},
      {"trailing blanks", "scores.csv      \n\n5\n\n"},
  };
  const finished_run ref = reference_run("scores.csv\n\n5\n\n");
  // The reference is checked on its own first, as variants that failed in the same way would still
  // agree with it.
  expect_complete_run(ref.result, ref.table, "scores.tbl.txt");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const finished_run f = reference_run(r.keyboard);
    EXPECT_EQ(f.result.exit_status, 0);
    EXPECT_EQ(f.result.errors, "");
    EXPECT_SAME_TEXT(f.result.screen, ref.result.screen);
    EXPECT_SAME_TEXT(f.table, ref.table);
  }
}

TEST(Dialogue, ADotBeyondByte256IsNotSeen) {
  const std::string no_dot_lines =
      "\n"
      " Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！\n"
      " Oh No> MS-DOSのようにドット\".\"を含む名前に変更してください．\n";
  // The dot is byte 257, just past the 256 bytes that count as the name.
  const std::string typed = std::string(256, 'a') + ".csv\n";
  {
    scratch_dir dir;
    // The extra line answers the wait after the message. The run then ends with status 0 although
    // it made no table.
    const run_result r = run_scoredist(dir, typed + "bye\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_SAME_TEXT(r.screen, banner_and_prompt() + no_dot_lines);
    EXPECT_TRUE(fs::is_empty(dir.path));
  }
  {
    // The rest of the long line was dropped with it, so it cannot serve as the wait's line.
    scratch_dir dir;
    const run_result r = run_scoredist(dir, typed);
    expect_fatal(r, "End of file");
    EXPECT_SAME_TEXT(r.screen, banner_and_prompt() + no_dot_lines);
    EXPECT_TRUE(fs::is_empty(dir.path));
  }
}

TEST(Dialogue, ADotAtByte250OrLaterGivesALongTableName) {
  // A file name component may hold 255 bytes at most, so most of the name goes into
  // two folders: 120 + 1 + 120 + 1 = 242 bytes before the file's own name.
  const std::string folders = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  // dot counts bytes from 1, and the table name is seven bytes longer than dot. At 250 it has 257
  // bytes, so the limit of 256 holds for the typed name and must not cut the name built from it.
  for (const std::size_t dot : {250u, 253u, 254u, 256u}) {
    SCOPED_TRACE(dot);
    // The cut at byte 256 leaves a data file name that ends in its dot, and Windows drops
    // a dot at the end of a name: no file there has that name.
    if (dot == 256 && testing_windows_build()) continue;
    const std::string before_dot = folders + std::string(dot - 1 - folders.size(), 'f');
    const std::string typed = before_dot + ".csv";
    // At 253 the typed name is exactly 256 bytes and stays whole. At 254 it loses its last letter
    // and ends in .cs; at 256 nothing is left after the dot.
    const std::string data_name = typed.substr(0, 256);  // what the program opens
    const std::string table_name = before_dot + ".tbl.txt";
    ASSERT_EQ(table_name.size(), dot + 7);

    scratch_dir dir;
    fs::create_directories(dir / folders);
    const run_result r = run_to_end(dir, data_name, scores, keyboard_for(typed));
    ASSERT_TRUE(dir.exists(table_name));
    expect_complete_run(r, dir.read(table_name), table_name);
  }
}

TEST(Dialogue, AnExistingTableFileEndsUpHoldingExactlyThisRunsLines) {
  const finished_run fresh = reference_run(keyboard_for("scores.csv"));
  ASSERT_FALSE(fresh.table.empty());
  struct row {
    const char* name;
    std::string old_contents;
  };
  // Z is not part of a table's text, so one found afterwards comes from the old contents. The long
  // row would show its tail if the file were overwritten without being emptied.
  const row rows[] = {
      {"longer than this run's output", std::string(200000, 'Z') + "\n"},
      {"shorter", "ZZ\n"},
      {"empty", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    dir.write("scores.tbl.txt", r.old_contents);
    const run_result result = run_to_end(dir, "scores.csv", scores, keyboard_for("scores.csv"));
    const std::string table = dir.read("scores.tbl.txt");
    expect_complete_run(result, table, "scores.tbl.txt");
    EXPECT_EQ(table.find('Z'), std::string::npos) << "old bytes left in the file";
    EXPECT_SAME_TEXT(table, fresh.table);
  }
}

// Runs the binary with extra command-line arguments; the screen is a regular file.
run_result run_with_arguments(const scratch_dir& dir, const std::string& keyboard,
                              const std::vector<std::string>& args) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::fwrite(keyboard.data(), 1, keyboard.size(), in);
  // The child shares this file's offset. The flush moves the bytes out of the stream's buffer and
  // the rewind sets the offset to the start; without them the child could find nothing to read.
  std::fflush(in);
  std::rewind(in);
  std::vector<std::string> command = program_command(binary_path());
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // execv takes writable char pointers with a null at the end. They point into the strings of
  // command, which must stay unchanged until the exec.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::fileno(in), 0);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    // Runs in the child. 126 and 127 tell a failed folder change or exec from the statuses 0 and 2
    // expected of the program. _exit skips the flush of stdio buffers copied from the parent,
    // which would write their contents twice.
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run_result r;
  // A child ended by a signal gives -1, which matches no expected status.
  r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The child's writing moved the shared offset, so the file is rewound before it is read. The
  // lambda also closes its file, which leaves just the input to close below.
  auto slurp = [](std::FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
    return s;
  };
  r.screen = slurp(out);
  r.errors = slurp(err);
  std::fclose(in);
  return r;
}

TEST(Dialogue, CommandLineArgumentsAreIgnored) {
  run_options file_screen;
  // run_with_arguments uses a regular file as the screen, so the plain run it is compared with
  // does the same.
  file_screen.screen_is_pipe = false;
  const finished_run plain = reference_run(keyboard_for("scores.csv"), file_screen);

  scratch_dir dir;
  dir.write("scores.csv", scores);
  // A second data file, named first among the arguments: a program that took its name from there
  // would leave other.tbl.txt behind.
  dir.write("other.csv", "1\n2\n");
  const run_result r =
      run_with_arguments(dir, keyboard_for("scores.csv"), {"other.csv", "--help", "-h", "-", "scores.csv"});
  const std::string table = dir.read("scores.tbl.txt");
  expect_complete_run(r, table, "scores.tbl.txt");
  EXPECT_SAME_TEXT(r.screen, plain.result.screen);
  EXPECT_SAME_TEXT(table, plain.table);
  EXPECT_FALSE(dir.exists("other.tbl.txt"));
}

TEST(Dialogue, EndOfInputAtTheDataFilePrompt) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "screen a pipe" : "screen a file");
    run_options options;
    options.screen_is_pipe = pipe;
    scratch_dir dir;
    dir.write("scores.csv", scores);
    const run_result r = run_scoredist(dir, "", options);
    expect_fatal(r, "End of file");
    EXPECT_SAME_TEXT(r.screen, banner_and_prompt()) << "the prompt line stays open";
    EXPECT_EQ(entries(dir), std::vector<std::string>{"scores.csv"});
  }
}

TEST(Dialogue, BytesThenEndOfInputAtThePromptAreTheAnswer) {
  scratch_dir dir;
  dir.write("scores.csv", scores);
  const run_result r = run_scoredist(dir, "scores.csv");
  // The name is taken; the run goes on to the range prompt, whose read meets the end.
  expect_fatal(r, "End of file");
  EXPECT_TRUE(starts_with(r.screen, banner_and_prompt() + announcement("scores.tbl.txt"))) << r.screen;
  ASSERT_TRUE(dir.exists("scores.tbl.txt"));
  // The table file is begun before the range is read, so a run stopped at that prompt leaves a
  // file with its first line.
  EXPECT_TRUE(starts_with(dir.read("scores.tbl.txt"), first_table_line("scores.tbl.txt")));
  EXPECT_EQ(r.screen.find("★★"), std::string::npos);
}

TEST(Dialogue, EndOfInputAtTheFinalWaitLeavesTheTableFileComplete) {
  const finished_run complete = reference_run(keyboard_for("scores.csv"));
  struct row {
    const char* name;
    std::string keyboard;
  };
  // These keyboards stop short of the line feed that the wait needs. The last one does end in a
  // line feed, but it belongs to the block answer's CR LF and must not count as the wait's line.
  const row rows[] = {
      {"nothing after the block count", "scores.csv\n\n10\n"},
      {"bytes without a line feed", "scores.csv\n\n10\nok"},
      {"a CR does not end the wait", "scores.csv\n\n10\nok\r"},
      {"the LF of the block answer's CR LF", "scores.csv\r\n\r\n10\r\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const finished_run f = reference_run(r.keyboard);
    expect_fatal(f.result, "End of file");
    EXPECT_TRUE(ends_with(f.result.screen, final_message("scores.tbl.txt")));
    // The screens agree although this run fails, because the reason goes to standard error.
    EXPECT_SAME_TEXT(f.result.screen, complete.result.screen);
    EXPECT_TRUE(ends_with(f.table, closing_rule));
    EXPECT_SAME_TEXT(f.table, complete.table);
  }
}

TEST(Dialogue, AScreenThatIsARegularFileGetsTheSameBytes) {
  run_options file_screen;
  file_screen.screen_is_pipe = false;
  const finished_run to_pipe = reference_run(keyboard_for("scores.csv"));
  const finished_run to_file = reference_run(keyboard_for("scores.csv"), file_screen);
  expect_complete_run(to_file.result, to_file.table, "scores.tbl.txt");
  EXPECT_SAME_TEXT(to_file.result.screen, to_pipe.result.screen);
  EXPECT_SAME_TEXT(to_file.table, to_pipe.table);
}

TEST(Dialogue, EachPromptIsOnTheScreenBeforeTheKeyboardIsRead) {
  scratch_dir dir;
  dir.write("scores.csv", scores);
  // With all answers ready from the start, a prompt held in a buffer until after the read would
  // still give the same final screen. Feeding the answers in steps brings such a delay to light.
  interactive_run run(dir);
  ASSERT_TRUE(run.read_until("> データファイル名: "));
  EXPECT_EQ(run.screen, banner_and_prompt()) << "nothing may follow the prompt before the answer";
  run.type("scores.csv\n");
  ASSERT_TRUE(run.read_until(announcement("scores.tbl.txt")));
  // Two answers in one go: Return keeps the range, then 10 blocks.
  run.type("\n10\n");
  ASSERT_TRUE(run.read_until(final_message("scores.tbl.txt")));
  EXPECT_TRUE(ends_with(run.screen, final_message("scores.tbl.txt"))) << "the run waits after the final message";
  run.type("\n");
  const run_result r = run.finish();
  const std::string table = dir.read("scores.tbl.txt");
  expect_complete_run(r, table, "scores.tbl.txt");
}

}  // namespace
}  // namespace scoredist::e2e
