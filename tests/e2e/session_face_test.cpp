// What a front end reads of a run through its face, step by step, in this process: each
// record as the run made it, every block of the block table, the names of the files,
// and the questions beside the run with each of their failures told apart.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogue/session.h"
#include "harness.h"
#include "platform/platform.h"

namespace scoredist::e2e {
namespace {

namespace fs = std::filesystem;

// A run in a scratch folder, its screen and standard error in files of another.
struct face_run {
  // The data file goes here, and this becomes the current folder, so a test can type its bare
  // name.
  scratch_dir dir;
  scratch_dir streams;
  // Filled by its initializer before the constructor body changes folder, so the destructor still
  // knows where the process was.
  fs::path previous = fs::current_path();
  platform::file_handle screen = platform::no_file;
  platform::file_handle errors = platform::no_file;
  session_ptr s;

  // `data` is stored as five.csv whatever name a case types later, so a case that types another
  // name runs without its file. The session gets no_file where a keyboard would be: its lines come
  // in through the step calls.
  explicit face_run(std::string_view data) {
    dir.write("five.csv", data);
    fs::current_path(dir.path);
    screen = platform::open_for_writing((streams / "screen").string()).handle;
    errors = platform::open_for_writing((streams / "errors").string()).handle;
    s = make_session({platform::no_file, screen, errors});
  }
  ~face_run() {
    // The session goes first because it was given both handles; closing them earlier would leave
    // it holding dead ones.
    s.reset();
    (void)platform::close_file(screen);
    (void)platform::close_file(errors);
    // The current folder belongs to the whole process, so later tests need it back. Members are
    // destroyed after this body, so the process has left `dir` by the time that folder's object
    // goes.
    fs::current_path(previous);
  }
};

// Fifty-five, seventy-two, thirty-eight, ninety and sixty-one, and a line that is no score.
constexpr std::string_view five_and_a_word = "55\n72\n38\n90\n61\nabc\n";

// One run is taken through its four waits (name, range, block count, final return) with the
// records read between the steps, so a record that appears too early or too late fails.
TEST(SessionFace, EachRecordReadsAsTheRunMadeIt) {
  face_run run(five_and_a_word);
  run_session& s = *run.s;
  // The same value stands for a run not yet started and for one that has ended; the wait alone
  // does not tell them apart.
  EXPECT_EQ(run_waits_for(s), awaited::nothing) << "before it starts";
  EXPECT_EQ(start_run(s).next, awaited::data_file_name);
  EXPECT_EQ(run_waits_for(s), awaited::data_file_name);
  EXPECT_FALSE(run_scores_read(s));
  EXPECT_TRUE(run_scores(s).empty());
  // With no scores the median is NaN, which is unequal even to itself, hence isnan and not
  // EXPECT_EQ.
  EXPECT_TRUE(std::isnan(run_median(s)));
  EXPECT_TRUE(run_data_file_name(s).empty());

  EXPECT_EQ(give_line(s, "five.csv").next, awaited::score_range);
  ASSERT_TRUE(run_scores_read(s));
  EXPECT_FALSE(run_blocks_made(s));
  EXPECT_EQ(run_data_file_name(s), "five.csv");
  EXPECT_EQ(run_table_file_name(s), "five.tbl.txt");
  EXPECT_EQ(run_counts(s).score_count, 5);
  EXPECT_EQ(run_counts(s).error_count, 1);
  EXPECT_EQ(run_summary(s).max, 90.0f);
  EXPECT_EQ(run_summary(s).min, 38.0f);
  EXPECT_EQ(run_summary(s).mean, 63.2f);  // 316 / 5
  // No range has been answered yet: these are the defaults that a bare return would keep.
  EXPECT_EQ(run_range(s).low, 0.0f);
  EXPECT_EQ(run_range(s).high, 100.0f);
  const std::vector<float> in_data_order = {55.0f, 72.0f, 38.0f, 90.0f, 61.0f};
  EXPECT_EQ(std::vector<float>(run_scores(s).begin(), run_scores(s).end()), in_data_order);
  // Sorting leaves run_scores in data order. The third of the five sorted scores, 61, is the
  // median checked next.
  EXPECT_EQ(run_sorted_scores(s), (std::vector<float>{38.0f, 55.0f, 61.0f, 72.0f, 90.0f}));
  EXPECT_EQ(run_median(s), 61.0f);
  ASSERT_EQ(run_deviation_values(s).size(), 5u);
  const summary stats = run_summary(s);
  for (std::size_t i = 0; i < in_data_order.size(); ++i) {
    SCOPED_TRACE(i);
    // The comparison is exact, so the core must round as this order of single-precision operations
    // does. For 90, with mean 63.2 and sd about 19.38, it is 26.8 * 10 / 19.38 + 50, about 63.83.
    const float t = (in_data_order[i] - stats.mean) * 10.0f / stats.sd + 50.0f;
    EXPECT_EQ(run_deviation_values(s)[i], t);
  }

  // This types the default range out in full. With the 10 blocks of the next answer each block is
  // 100 / 10 = 10 wide, which the bounds below rely on.
  EXPECT_EQ(give_line(s, "0 100").next, awaited::block_count);
  EXPECT_EQ(give_line(s, "10").next, awaited::final_return);
  ASSERT_TRUE(run_blocks_made(s));

  // Every block, empty ones too, with its bounds: 38 is in block 4, 55 in 6, 61 in 7,
  // 72 in 8 and 90 in 10.
  const std::vector<std::int32_t> heads = {0, 0, 0, 1, 0, 1, 1, 1, 0, 1};
  std::vector<block_row> rows;
  for_each_block_row(run_blocks(s), [&](const block_row& row) { rows.push_back(row); });
  // Fatal on a mismatch, because the loop indexes `heads` by the row's position.
  ASSERT_EQ(rows.size(), heads.size());
  for (std::size_t b = 0; b < rows.size(); ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(rows[b].number, static_cast<std::int32_t>(b + 1));
    EXPECT_EQ(rows[b].p1, 10.0f * static_cast<float>(b));
    EXPECT_EQ(rows[b].n, heads[b]);
    // An empty block reports averages of 0, not the NaN that dividing by a count of 0 would give.
    if (heads[b] == 0) {
      EXPECT_EQ(rows[b].p_ave, 0.0f);
      EXPECT_EQ(rows[b].d_ave, 0.0f);
      EXPECT_EQ(rows[b].screen_stars, 0);
    } else {
      EXPECT_EQ(rows[b].screen_stars, 1);
    }
  }
  // With a single score in the block, its average is that score exactly.
  EXPECT_EQ(rows[3].p_ave, 38.0f);
  EXPECT_EQ(rows[9].p_ave, 90.0f);
  EXPECT_EQ(rows[9].p2, 100.0f * 1.001f) << "the top widened: 100.10000610, not the float nearest 100.1";

  // The chart: the scores that occur, from the top down.
  std::vector<std::int32_t> chart_scores;
  for (const chart_row& row : run_chart(s).rows) chart_scores.push_back(row.score);
  EXPECT_EQ(chart_scores, (std::vector<std::int32_t>{90, 72, 61, 55, 38}));

  const step_result last = give_line(s, "");
  EXPECT_EQ(last.next, awaited::nothing);
  EXPECT_EQ(last.end, run_end::completed);
  EXPECT_EQ(last.exit_status, 0);
  EXPECT_EQ(run_waits_for(s), awaited::nothing);
  EXPECT_EQ(run_counts(s).score_count, 5) << "the records stay once the run has ended";
}

TEST(SessionFace, HowARunEndedIsToldApart) {
  struct row {
    const char* name;
    std::string data;
    std::vector<std::string> lines;
    // Set when the keyboard ends after the last of `lines`, in place of a further line.
    bool end_of_input;
    run_end end;
    int status;
  };
  std::string too_many;
  // One score more than the 9999 that the range dialogue test reads through to its statistics.
  for (int i = 0; i < 10000; ++i) too_many += "70\n";
  const row rows[] = {
      {"a name without a dot", "", {"scores", ""}, false, run_end::no_dot_stop, 0},
      {"too many scores", too_many, {"five.csv", ""}, false, run_end::capacity_stop, 0},
      {"a data file that is not there", "", {"missing.csv"}, false, run_end::fatal_stop, 2},
      {"the keyboard ends at the range", "70\n", {"five.csv"}, true, run_end::fatal_stop, 2},
      {"a complete run", "70\n", {"five.csv", "", "", ""}, false, run_end::completed, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    face_run run(r.data);
    step_result step = start_run(*run.s);
    for (const std::string& line : r.lines) {
      // Checked before each line, so a run that stops early is caught. After a name without a dot
      // the run is still running: it waits for one more return, and only that second line ends it.
      EXPECT_EQ(step.end, run_end::running);
      step = give_line(*run.s, line);
    }
    if (r.end_of_input) step = give_end_of_input(*run.s);
    EXPECT_EQ(step.next, awaited::nothing);
    EXPECT_EQ(step.end, r.end);
    // The two stops exit with 0 like a complete run, so only `end` tells them apart; the fatal
    // stops give 2.
    EXPECT_EQ(step.exit_status, r.status);
  }
}

TEST(SessionFace, TheRejectedLinesAndTheirFailures) {
  face_run run(five_and_a_word);
  run_session& s = *run.s;
  (void)start_run(s);
  // The run has started but has no data file name yet, so the answer is a failure of its own and
  // not an empty listing.
  EXPECT_EQ(run_rejected_lines(s).failure, question_failure::scores_not_read);
  EXPECT_FALSE(run_block_chart_svg(s).has_value());

  (void)give_line(s, "five.csv");
  const rejected_listing listed = run_rejected_lines(s);
  ASSERT_EQ(listed.failure, question_failure::answered);
  ASSERT_EQ(listed.entries.size(), 1u);
  EXPECT_EQ(listed.entries[0].line_number, 6);
  // The entry points into `data` by offset and length, and the length leaves out the line end.
  EXPECT_EQ(listed.data.substr(listed.entries[0].line_start, listed.entries[0].line_length), "abc");
  EXPECT_FALSE(run_score_histogram_svg(s).has_value()) << "no pictures before the blocks";

  // The file is gone by the time the page asks again: the failure and the system's
  // error, not an empty list.
  fs::remove(run.dir / "five.csv");
  // The rejected lines are read from the data file anew, so they fail here although the scores of
  // the run are already in memory.
  const rejected_listing gone = run_rejected_lines(s);
  EXPECT_EQ(gone.failure, question_failure::data_file_unreadable);
  EXPECT_NE(gone.error, 0);
  EXPECT_TRUE(gone.entries.empty());

  (void)give_line(s, "");
  (void)give_line(s, "");
  // Two bare returns have taken the default range and block count. The chart is drawn although
  // five.csv is gone, so it needs only what the run holds.
  const std::optional<std::string> blocks = run_block_chart_svg(s);
  ASSERT_TRUE(blocks.has_value());
  EXPECT_TRUE(blocks->starts_with("<svg")) << *blocks;
  EXPECT_NE(blocks->find("five.csv"), std::string::npos) << "titled with the data file's name";
}

TEST(SessionFace, CellsReadAsTheFirstLineOfADataFile) {
  struct row {
    std::string cell;
    cell_reading reading;
    float value;
  };
  const row rows[] = {
      {"85", cell_reading::score, 85.0f},
      {"  -2.5", cell_reading::score, -2.5f},
      {",", cell_reading::empty, 0.0f},
      {"欠席", cell_reading::rejected, 0.0f},
      {"85点", cell_reading::rejected, 0.0f},
      {"", cell_reading::blank, 0.0f},
      {"   ", cell_reading::blank, 0.0f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.cell);
    const cell_judgement j = judge_cell(r.cell);
    // Empty, blank and rejected cells all carry the value 0, so the reading is what separates them
    // from a real score of 0.
    EXPECT_EQ(j.reading, r.reading);
    EXPECT_EQ(j.value, r.value);
  }
}

TEST(SessionFace, AnswersReadAsTheRunTakesThem) {
  struct row {
    awaited question;
    std::string line;
    bool kept_default;
    // Zeros here are fillers where the default range is kept or the question is the block count;
    // they are not compared.
    float low, high;
    std::int32_t blocks;
  };
  const row rows[] = {
      {awaited::score_range, "30 90", false, 30.0f, 90.0f, 0},
      {awaited::score_range, "30,90,5", false, 30.0f, 90.0f, 0},
      {awaited::score_range, "", true, 0.0f, 0.0f, 0},
      {awaited::score_range, "80", true, 0.0f, 0.0f, 0},                    // one value is dropped
      {awaited::score_range, "３０ ９０", true, 0.0f, 0.0f, 0},             // full-width digits are no numbers
      {awaited::block_count, "20", false, 0.0f, 0.0f, 20},
      {awaited::block_count, "3.7", false, 0.0f, 0.0f, 3},
      {awaited::block_count, "", true, 0.0f, 0.0f, 10},
      {awaited::block_count, "2", true, 0.0f, 0.0f, 10},
      {awaited::block_count, "２０", true, 0.0f, 0.0f, 10},
      {awaited::block_count, "1e10", true, 0.0f, 0.0f, 10},                  // beyond the 32-bit range
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    const answer_reading got = read_answer(r.question, r.line);
    EXPECT_EQ(got.kept_default, r.kept_default);
    // When the default is kept, the reading is not asked for a range.
    if (r.question == awaited::score_range && !r.kept_default) {
      EXPECT_EQ(got.range.low, r.low);
      EXPECT_EQ(got.range.high, r.high);
    }
    // The count is compared even when the default is kept, and must then be 10. A typed 3.7 is cut
    // to 3, not rounded to 4.
    if (r.question == awaited::block_count) {
      EXPECT_EQ(got.block_count, r.blocks);
    }
  }
}

TEST(SessionFace, FiguresRenderAsTheOutputsRenderThem) {
  struct row {
    float value;
    int width;
    int decimals;
    std::string text;
  };
  const row rows[] = {
      {63.2f, 6, 2, " 63.20"},
      {2.675f, 6, 2, "  2.67"},  // stored just below 2.675
      {0.125f, 5, 2, " 0.13"},   // an exact half, away from zero
      {-0.001f, 6, 2, " -0.00"},
      {1000.0f, 6, 2, "******"},
      {5.0f, 2, 0, "5."},        // no decimals: the point stands alone
      {5.0f, 12, 1, "      5.0"},  // a width out of range is brought to 9
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    // Text that does not fit fills the field with stars: 1000.00 takes 7 places and the field has
    // 6.
    EXPECT_EQ(fixed_field_text(r.value, r.width, r.decimals), r.text);
  }
  EXPECT_EQ(integer_field_text(36, 3), " 36");
  // 67.11 - 66.89 in single precision is 0.2200012: "+" is the page's, the digits the core's.
  EXPECT_EQ(change_field_text(66.89f, 67.11f, 6, 2), "  0.22");
  // The earlier figure comes first and is subtracted from the later one: 11.86 - 13.51 = -1.65.
  EXPECT_EQ(change_field_text(13.51f, 11.86f, 6, 2), " -1.65");
  EXPECT_EQ(integer_field_text(1000, 3), "***");
}

}  // namespace
}  // namespace scoredist::e2e
