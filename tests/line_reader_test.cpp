/*
 * Plays scripted calls against a line reader and checks what each call gives back. A script pairs
 * input bytes with the steps expected of them, and run carries it out once over a pipe and once
 * over a regular file. The steps of a script share a single reader, so bytes or a line end left
 * over from one call are what the next call starts with. That is why answers and waits can be
 * mixed in a table. The last test works without run, because it has to write to the pipe between
 * two reads.
 */
#include "textio/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/os_fixture.h"

namespace scoredist {
namespace {

using namespace std::string_literals;

// Distinct bytes, so that a kept prefix shows which bytes were kept.
std::string pattern(std::size_t n, char first = 'a') {
  // The letters repeat after 26, so pattern(28) ends in "zab". A prefix taken from the wrong place
  // shows unless it is off by a multiple of 26.
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + static_cast<char>(i % 26)));
  return s;
}

// ASSERT_EQ returns from the function it stands in, so this one must be void. A failed write ends
// this helper but not the test that called it.
void write_all(platform::file_handle to, const std::string& bytes) {
  ASSERT_EQ(platform::write_all(to, bytes.data(), bytes.size()), 0);
}

// The keyboard as the program meets it: a pipe (short reads) or a regular file.
enum class source { pipe, file };

// A handle from which `bytes` can be read, then the end of input. Every input here
// is far below a pipe's capacity, so the whole of it is written up front.
platform::file_handle input_handle(source kind, const std::string& bytes) {
  return kind == source::pipe ? test_os::pipe_holding(bytes) : test_os::file_holding(bytes);
}

// One expected call. The helpers below fill it by position, so the order of the fields matters. A
// wait has no use for keep and line and gets 0 and "".
struct step {
  enum { answer, wait } what;
  std::size_t keep;      // answer only
  bool ok;               // what the call returns
  std::string line;      // answer only: the line it gives
};

step answer(std::size_t keep, std::string line) { return {step::answer, keep, true, std::move(line)}; }
// The empty line is a filler: run compares the text only after a call that succeeded. Scripts that
// read with a keep of 80 pass 80 here too.
step answer_ends(std::size_t keep = 256) { return {step::answer, keep, false, ""}; }
step wait_ok() { return {step::wait, 0, true, ""}; }
step wait_ends() { return {step::wait, 0, false, ""}; }

struct script {
  const char* name;
  // A plain literal converts only up to its first NUL, so a row with a NUL inside needs the s
  // suffix on its input and on its expected line.
  std::string input;
  std::vector<step> steps;
};

// Each script gets a fresh handle and reader for either kind of source, so no script depends on
// the one before. A failed ASSERT_NE on the handle returns from run and skips the scripts that
// remain.
void run(const std::vector<script>& scripts) {
  for (const source kind : {source::pipe, source::file}) {
    for (const script& s : scripts) {
      SCOPED_TRACE(::testing::Message() << s.name << (kind == source::pipe ? " (pipe)" : " (file)"));
      const platform::file_handle input = input_handle(kind, s.input);
      ASSERT_NE(input, platform::no_file);
      line_reader in = make_line_reader(input);
      // Passed to every read_answer of the script without being reset. An empty answer must
      // therefore clear what was there: for "\n\n" the first call has to turn "stale" into "".
      std::string line = "stale";
      for (std::size_t i = 0; i < s.steps.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i + 1);
        const step& st = s.steps[i];
        if (st.what == step::answer) {
          const bool ok = read_answer(in, st.keep, line);
          EXPECT_EQ(ok, st.ok);
          if (ok) {
            EXPECT_EQ(line, st.line);
          }
        } else {
          EXPECT_EQ(wait_for_lf(in), st.ok);
        }
      }
      platform::close_file(input);
    }
  }
}

// The closing answer_ends proves that nothing is left over. If the LF of "abc\r\n" counted as a
// second line end, that call would succeed with an empty line.
TEST(ReadAnswer, LineEnds) {
  run({
      {"LF", "abc\n", {answer(256, "abc"), answer_ends()}},
      {"CR", "abc\r", {answer(256, "abc"), answer_ends()}},
      {"CR LF is one line end", "abc\r\n", {answer(256, "abc"), answer_ends()}},
      {"CR LF then a line", "a\r\nb\n", {answer(256, "a"), answer(256, "b"), answer_ends()}},
      {"after a lone CR the next byte starts a line", "a\rb\n", {answer(256, "a"), answer(256, "b"), answer_ends()}},
      {"two CRs are two line ends", "a\r\rb\n", {answer(256, "a"), answer(256, ""), answer(256, "b")}},
      {"LF then CR LF is an empty line", "a\n\r\nb", {answer(256, "a"), answer(256, ""), answer(256, "b")}},
      {"CR LF then LF is an empty line", "a\r\n\n", {answer(256, "a"), answer(256, ""), answer_ends()}},
      {"LF CR: the CR ends an empty line", "a\n\rb\n", {answer(256, "a"), answer(256, ""), answer(256, "b")}},
      {"empty lines", "\n\n", {answer(256, ""), answer(256, ""), answer_ends()}},
      {"bytes stay as they are", " a\tb\0c \n"s, {answer(256, " a\tb\0c "s), answer_ends()}},
  });
}

// The end is asked for twice in some rows, since it must stay the end. "abc" without a line end
// succeeds once and only then fails.
TEST(ReadAnswer, EndOfInput) {
  run({
      {"nothing at all", "", {answer_ends(), answer_ends()}},
      {"a line cut short is still an answer", "abc", {answer(256, "abc"), answer_ends(), answer_ends()}},
      {"after a complete line", "abc\n", {answer(256, "abc"), answer_ends(), answer_ends()}},
      {"an end after a CR", "abc\r", {answer(256, "abc"), answer_ends()}},
  });
}

// keep limits what is stored, not what is consumed. Of 300 bytes the first 256 are given and the
// other 44 are skipped with the line end, so the next answer has to be "next" and not the tail.
TEST(ReadAnswer, KeepsTheFirstBytesAndDropsTheRestOfTheLine) {
  const std::string long300 = pattern(300);
  const std::string long100 = pattern(100, 'A');
  // 4095 bytes and a CR fill the first 4096-byte read exactly; its LF comes with the next.
  const std::string split = pattern(4095);
  // 10000 bytes take more than two reads of 4096, which cover 8192, so dropping the rest must
  // carry on across reads.
  const std::string huge = pattern(10000);
  run({
      {"exactly 256", pattern(256) + "\nnext\n", {answer(256, pattern(256)), answer(256, "next"), answer_ends()}},
      {"257 bytes", pattern(257) + "\nnext\n", {answer(256, pattern(256)), answer(256, "next")}},
      {"300 bytes, LF", long300 + "\nnext\n", {answer(256, long300.substr(0, 256)), answer(256, "next")}},
      {"300 bytes, CR", long300 + "\rnext\n", {answer(256, long300.substr(0, 256)), answer(256, "next")}},
      {"300 bytes, CR LF", long300 + "\r\nnext\n",
       {answer(256, long300.substr(0, 256)), answer(256, "next"), answer_ends()}},
      {"300 bytes cut by the end", long300, {answer(256, long300.substr(0, 256)), answer_ends()}},
      {"80 of 100, LF", long100 + "\n10\n", {answer(80, long100.substr(0, 80)), answer(80, "10"), answer_ends(80)}},
      {"80 of 100, CR LF", long100 + "\r\n10\r\n",
       {answer(80, long100.substr(0, 80)), answer(80, "10"), answer_ends(80)}},
      {"80 of 100, CR", long100 + "\r10\r", {answer(80, long100.substr(0, 80)), answer(80, "10"), answer_ends(80)}},
      {"exactly 80", pattern(80) + "\n\n", {answer(80, pattern(80)), answer(80, "")}},
      {"a line over many reads", huge + "\nx", {answer(256, huge.substr(0, 256)), answer(256, "x"), answer_ends()}},
      {"CR LF split across reads", split + "\r\nnext\n", {answer(256, split.substr(0, 256)), answer(256, "next")}},
      {"keeps differ per read", long300 + "\n" + long100 + "\n",
       {answer(256, long300.substr(0, 256)), answer(80, long100.substr(0, 80)), answer_ends(80)}},
  });
}

// Unlike read_answer, the wait treats a CR as an ordinary byte. In "abc\rdef\nnext\n" it passes
// over everything up to the LF, and the following answer is "next".
TEST(WaitForLf, OnlyAnLfEndsTheWait) {
  run({
      {"an empty line", "\n", {wait_ok(), wait_ends()}},
      {"a line of text", "anything\n", {wait_ok(), wait_ends()}},
      {"nothing", "", {wait_ends()}},
      {"bytes and then the end", "abc", {wait_ends()}},
      {"a CR does not end the wait", "abc\r", {wait_ends()}},
      {"a CR inside the waited line", "abc\rdef\nnext\n", {wait_ok(), answer(256, "next"), answer_ends()}},
      {"a long line", pattern(5000) + "\nnext\n", {wait_ok(), answer(256, "next")}},
      {"CR LF ends the wait at its LF", "a\r\nb\n", {wait_ok(), answer(256, "b"), answer_ends()}},
      {"the wait after a line ends", "10\nrest\n", {wait_ok(), answer(256, "rest")}},
      {"after the end it stays ended", "\n", {wait_ok(), wait_ends(), answer_ends()}},
  });
}

// An answer that ended at a CR leaves open whether an LF follows. With "name\r\n" the LF belongs
// to the answer and the wait meets the end; with "name\r\n\n" the second LF ends the wait; with
// "name\rx\n" the x shows that no LF came, and the wait takes "x\n".
TEST(WaitForLf, TheLfOfAnAnswersCrLfIsNotTheWaitsLine) {
  run({
      {"CR LF answer, then the end", "name\r\n", {answer(256, "name"), wait_ends()}},
      {"CR LF answer, then an empty line", "name\r\n\n", {answer(256, "name"), wait_ok(), wait_ends()}},
      {"CR answer, then a line", "name\rx\n", {answer(256, "name"), wait_ok(), wait_ends()}},
      {"CR answer, then bytes without LF", "name\rx", {answer(256, "name"), wait_ends()}},
      {"LF answer, then an empty line", "name\n\n", {answer(256, "name"), wait_ok(), wait_ends()}},
      {"long CR LF answer", pattern(300) + "\r\n", {answer(256, pattern(256)), wait_ends()}},
  });
}

TEST(ReadAnswer, ACrLineIsGivenWithoutWaitingForTheNextByte) {
  // A terminal that sends CR alone: the answer must come back at once, and an LF
  // that arrives later still belongs to that line end. The pipe does not block, so
  // a reader that looked ahead past the CR would see the end of input.
  const test_os::pipe_ends pipe = test_os::make_pipe_without_wait();
  line_reader in = make_line_reader(pipe.read_end);
  std::string line;
  write_all(pipe.write_end, "abc\r");
  EXPECT_TRUE(read_answer(in, 256, line));
  EXPECT_EQ(line, "abc");
  // The leading LF completes the CR of "abc". Taken as a line end of its own, it would make the
  // next answer empty instead of "def".
  write_all(pipe.write_end, "\ndef\n");
  EXPECT_TRUE(read_answer(in, 256, line));
  EXPECT_EQ(line, "def");
  platform::close_file(pipe.read_end);
  platform::close_file(pipe.write_end);
}

}  // namespace
}  // namespace scoredist
