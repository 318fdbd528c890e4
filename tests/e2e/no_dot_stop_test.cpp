/*
 * Gives the console program names without an ASCII dot and pins the whole screen, the exit status
 * and standard error, once with the line that the stop waits for and once with the input ending
 * first, and checks that no run leaves a file behind.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace scoredist::e2e {
namespace {

const std::string no_dot_lines =
    "\n"
    " Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！\n"
    " Oh No> MS-DOSのようにドット\".\"を含む名前に変更してください．\n";

TEST(NoDotStop, NamesWithoutAnAsciiDotStopAfterOneLine) {
  // Return alone, blanks only, a name with the full-width dot only.
  for (const std::string typed : {"", "    ", "scores．csv"}) {
    SCOPED_TRACE(typed);
    scratch_dir dir;
    const run_result r = run_scoredist(dir, typed + "\nbye\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_SAME_TEXT(r.screen, banner_and_prompt() + no_dot_lines);
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "no file may be created";
  }
}

TEST(NoDotStop, EndOfInputDuringTheWaitIsFatal) {
  // An unfinished last line does not satisfy this wait, so "partial" ends the run with 2 just as
  // no bytes at all do.
  for (const std::string keyboard : {"nodot\n", "nodot\npartial"}) {
    SCOPED_TRACE(keyboard);
    scratch_dir dir;
    const run_result r = run_scoredist(dir, keyboard);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_SAME_TEXT(r.screen, banner_and_prompt() + no_dot_lines);
    EXPECT_NE(r.errors.find("End of file\n"), std::string::npos) << r.errors;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  }
}

}  // namespace
}  // namespace scoredist::e2e
