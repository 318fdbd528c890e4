// The run driven through its step calls alone, in this process, with no standard input:
// every case gives the same screen, standard error, exit status and files as the console
// program given the same lines on its keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialogue/session.h"
#include "harness.h"
#include "platform/platform.h"

namespace scoredist::e2e {
namespace {

namespace fs = std::filesystem;

// What one step hands the run: a typed line, or the end of the keyboard input.
struct step {
  // Ignored when `end_of_input` is set.
  std::string line;
  bool end_of_input = false;
};

step line(std::string text) { return {std::move(text), false}; }
const step end_of_input{{}, true};

// What the run waits for after each step, and how it wants that line.
struct expected_wait {
  awaited next;
  // True where the line answers a question, false where the run only waits for a return.
  bool answer;
  // How many bytes of the line count: 256 for the file name, 80 for an answer, 0 for a mere
  // return.
  std::size_t keep;
};

struct steps_case {
  const char* name;
  std::map<std::string, std::string> files;  // the folder before the run
  std::vector<step> steps;
  // One entry longer than `steps`, because start_run already gives a wait before the first line.
  std::vector<expected_wait> waits;  // after start_run, then after each step
  int status;
};

struct outcome {
  std::string screen;
  std::string errors;
  // Differs from the 0 and 2 that the cases expect, so an outcome left unfilled cannot pass for a
  // finished run.
  int status = -1;
  std::map<std::string, std::string> files;
};

// Maps file names to contents. The iterator gives entries in no fixed order, but the map sorts
// them by name, so two folders can be compared. It holds whatever lies in the folder after the
// run, input files included.
std::map<std::string, std::string> folder_files(const scratch_dir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    files[entry.path().filename().string()] = dir.read(entry.path().filename().string());
  }
  return files;
}

// The run through the step calls, in `dir` as the current folder; the screen and
// standard error go to files in `streams`.
outcome run_by_steps(const steps_case& c, const scratch_dir& dir, const scratch_dir& streams) {
  const fs::path previous = fs::current_path();
  // The run resolves the typed names against the current folder, so it has to change before
  // start_run.
  fs::current_path(dir.path);
  const platform::open_result screen = platform::open_for_writing((streams / "screen").string());
  const platform::open_result errors = platform::open_for_writing((streams / "errors").string());
  // EXPECT and not ASSERT, since the fatal form needs a function that returns void.
  EXPECT_EQ(screen.status, platform::open_status::opened);
  EXPECT_EQ(errors.status, platform::open_status::opened);

  const session_ptr s = make_session({platform::no_file, screen.handle, errors.handle});
  step_result result = start_run(*s);
  std::vector<expected_wait> waits{{result.next, result.line_is_answer, result.keep}};
  for (const step& st : c.steps) {
    // The session is handed whole lines without a line end; run_on_console adds the "\n" itself.
    result = st.end_of_input ? give_end_of_input(*s) : give_line(*s, st.line);
    waits.push_back({result.next, result.line_is_answer, result.keep});
  }
  EXPECT_EQ(result.next, awaited::nothing) << "the steps end the run";
  (void)platform::close_file(screen.handle);
  (void)platform::close_file(errors.handle);
  // The folder is shared by the whole process; without this the next case would start in, and
  // later return to, this case's folder.
  fs::current_path(previous);

  EXPECT_EQ(waits.size(), c.waits.size());
  // Bounded by both lengths, so that a run with too many or too few waits fails the size check
  // above without reading past either vector.
  for (std::size_t i = 0; i < waits.size() && i < c.waits.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "wait after step " << i);
    EXPECT_EQ(waits[i].next, c.waits[i].next);
    EXPECT_EQ(waits[i].answer, c.waits[i].answer);
    EXPECT_EQ(waits[i].keep, c.waits[i].keep);
  }
  // The streams are read back only after their handles are closed, so that the files hold all that
  // the run wrote.
  outcome o{streams.read("screen"), streams.read("errors"), result.exit_status, folder_files(dir)};
  // This also covers clean runs: with no report, standard error must be empty.
  EXPECT_EQ(o.errors, result.report) << "the report that the step gives is what standard error got";
  return o;
}

// The console program with the same lines on its keyboard.
outcome run_on_console(const steps_case& c, const scratch_dir& dir) {
  std::string keyboard;
  for (const step& st : c.steps) {
    // The keyboard text simply stops after the last full line, so the program's next read meets
    // the end. For "five_scores.csv", "0 100" and the end, the text is "five_scores.csv\n0 100\n".
    if (st.end_of_input) break;
    keyboard += st.line + "\n";
  }
  const run_result r = run_scoredist(dir, keyboard);
  return {r.screen, r.errors, r.exit_status, folder_files(dir)};
}

const expected_wait name_wait{awaited::data_file_name, true, 256};
const expected_wait range_wait{awaited::score_range, true, 80};
const expected_wait blocks_wait{awaited::block_count, true, 80};
const expected_wait final_wait{awaited::final_return, false, 0};
const expected_wait ended{awaited::nothing, false, 0};

// Ten thousand scores, enough for the capacity stop.
std::string many_scores() {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += "70\n";
  return bytes;
}

TEST(SessionSteps, GiveWhatTheConsoleGivesForTheSameLines) {
  const std::string five = "55\n72\n38\n90\n61\n";
  const steps_case cases[] = {
      {"a complete run",
       {{"five_scores.csv", five}},
       {line("five_scores.csv"), line(""), line("10"), line("")},
       {name_wait, range_wait, blocks_wait, final_wait, ended},
       0},
      {"a range and block count typed, over an old table file",
       {{"five_scores.csv", five}, {"five_scores.tbl.txt", std::string(5000, 'x')}},
       {line("five_scores.csv"), line("30, 100"), line("7"), line("")},
       {name_wait, range_wait, blocks_wait, final_wait, ended},
       0},
      {"the stop for a name without a dot",
       {{"scores", five}},
       {line("scores"), line("")},
       {name_wait, {awaited::return_after_no_dot, false, 0}, ended},
       0},
      {"the stop for too many scores",
       {{"big.csv", many_scores()}},
       {line("big.csv"), line("")},
       {name_wait, {awaited::return_after_capacity, false, 0}, ended},
       0},
      {"a data file that does not exist",
       {},
       {line("missing.csv")},
       {name_wait, ended},
       2},
      {"the end of input at the block count",
       {{"five_scores.csv", five}},
       {line("five_scores.csv"), line("0 100"), end_of_input},
       {name_wait, range_wait, blocks_wait, ended},
       2},
      {"the end of input at the final wait",
       {{"five_scores.csv", five}},
       {line("five_scores.csv"), line(""), line(""), end_of_input},
       {name_wait, range_wait, blocks_wait, final_wait, ended},
       2},
  };
  for (const steps_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Separate folders with equal contents, so that neither run reads or overwrites the table file
    // of the other; the streams stay out of both, as they would otherwise count as extra files.
    scratch_dir by_steps;
    scratch_dir on_console;
    scratch_dir streams;
    for (const auto& [name, bytes] : c.files) {
      by_steps.write(name, bytes);
      on_console.write(name, bytes);
    }
    const outcome got = run_by_steps(c, by_steps, streams);
    const outcome want = run_on_console(c, on_console);
    EXPECT_EQ(got.status, c.status);
    // Both statuses are held to the expected one, so a wrong status shared by the two ways of
    // running still fails.
    EXPECT_EQ(want.status, c.status);
    EXPECT_SAME_TEXT(got.screen, want.screen);
    EXPECT_SAME_TEXT(got.errors, want.errors);
    // Equal sizes here, together with finding each console file by name below, prove that both
    // folders hold the same set of names.
    ASSERT_EQ(got.files.size(), want.files.size());
    for (const auto& [name, bytes] : want.files) {
      SCOPED_TRACE(name);
      // Fatal, because `at` throws on a name that is not there.
      ASSERT_TRUE(got.files.contains(name));
      EXPECT_SAME_TEXT(got.files.at(name), bytes);
    }
  }
}

// The case above compares two ways of running the same program, so a change in both would pass it.
// Here the output is held to stored files instead.
TEST(SessionSteps, ACompleteRunGivesTheGoldenTranscript) {
  const fs::path here = fs::path(SCOREDIST_SOURCE_DIR) / "tests" / "e2e";
  const steps_case c{"golden",
                     {{"five_scores.csv", "55\n72\n38\n90\n61\n"}},
                     {line("five_scores.csv"), line(""), line("10"), line("")},
                     {name_wait, range_wait, blocks_wait, final_wait, ended},
                     0};
  scratch_dir dir;
  scratch_dir streams;
  dir.write("five_scores.csv", c.files.at("five_scores.csv"));
  const outcome got = run_by_steps(c, dir, streams);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.errors, "");
  EXPECT_SAME_TEXT(got.screen, read_file(here / "golden" / "five_scores.screen"));
  EXPECT_SAME_TEXT(got.files.at("five_scores.tbl.txt"), read_file(here / "golden" / "five_scores.table"));
}

TEST(SessionSteps, AnAnswerIsCutAndFilledByTheRunItself) {
  // A front end that hands whole lines gets what the console's reader, which keeps only
  // the first 80 bytes of an answer, gets: the eleventh field of a long line is past
  // byte 80 and does not count.
  const std::string long_answer = "0 100" + std::string(75, ' ') + "7";
  const steps_case c{"long answer",
                     {{"five_scores.csv", "55\n72\n38\n90\n61\n"}},
                     {line("five_scores.csv"), line(long_answer), line("3" + std::string(300, ' ') + "9"), line("")},
                     {name_wait, range_wait, blocks_wait, final_wait, ended},
                     0};
  scratch_dir by_steps;
  scratch_dir on_console;
  scratch_dir streams;
  // Both folders get the same data file, since each run reads its own copy.
  for (const scratch_dir* dir : {&by_steps, &on_console}) dir->write("five_scores.csv", c.files.at("five_scores.csv"));
  const outcome got = run_by_steps(c, by_steps, streams);
  const outcome want = run_on_console(c, on_console);
  EXPECT_SAME_TEXT(got.screen, want.screen);
  EXPECT_SAME_TEXT(got.files.at("five_scores.tbl.txt"), want.files.at("five_scores.tbl.txt"));
  // Agreement with the console does not show which count was used, so the table itself is
  // searched. The 9 stood at byte 302 of the answer, far past the 80 that are kept.
  EXPECT_NE(got.files.at("five_scores.tbl.txt").find("[ブロック数 =   3]"), std::string::npos) << "3 blocks, not 39";
}

}  // namespace
}  // namespace scoredist::e2e
