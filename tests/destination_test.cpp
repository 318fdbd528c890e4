// Where records go: memory keeps every byte; a file's failed write halts every output
// of the run, keeping what each had taken before and dropping what comes after.
#include "textio/destination.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/os_fixture.h"
#include "textio/record_writer.h"

namespace scoredist {
namespace {

TEST(Destination, MemoryKeepsEveryBytePastTheFilesBufferLimit) {
  destination memory = make_memory_destination();
  const std::string line(999, 'x');
  const field_list list = record({whole_text()});
  std::size_t total = 0;
  while (total <= 3 * destination_buffer_limit) {
    write_record(memory, list, {line});
    total += line.size() + 1;
  }
  EXPECT_EQ(destination_pending(memory).size(), total);
  EXPECT_FALSE(halted(memory));
  EXPECT_EQ(destination_flush(memory), 0);
  EXPECT_EQ(destination_pending(memory).size(), total) << "memory is never handed on";
}

TEST(Destination, AFailedWriteHaltsEveryOutputOfTheRun) {
  // The screen is a pipe whose reader has gone, so that its first record fails; the table
  // file keeps what it took before and takes nothing after.
  const test_os::pipe_ends pipe = test_os::make_pipe();
  ASSERT_EQ(platform::close_file(pipe.read_end), 0);
  const auto fault = std::make_shared<output_fault>();
  destination screen = make_screen(pipe.write_end, fault);
  destination table = make_memory_destination();
  table.fault = fault;
  const field_list line = record({whole_text()});

  write_record(table, line, {"before"});
  write_record(screen, line, {"lost"});
  write_record(table, line, {"after"});
  write_record(screen, line, {"after"});
  (void)platform::close_file(pipe.write_end);

  EXPECT_TRUE(fault->halted);
  EXPECT_FALSE(fault->refused);
  EXPECT_EQ(fault->failed, output_role::screen);
  EXPECT_EQ(fault->error, test_os::closed_pipe_error());
  EXPECT_EQ(destination_pending(table), "before\n");
  EXPECT_EQ(destination_pending(screen), "");
}

TEST(Destination, ATableFileThatMayOnlyBeReadRefusesItsFirstRecord) {
  const auto fault = std::make_shared<output_fault>();
  const platform::file_handle file = test_os::file_holding("old lines\n");
  destination table = make_table(file, true, fault);
  write_record(table, record({text("first line")}));
  EXPECT_TRUE(fault->halted);
  EXPECT_TRUE(fault->refused);
  EXPECT_EQ(fault->failed, output_role::table);
  EXPECT_EQ(destination_pending(table), "");
  EXPECT_EQ(destination_flush(table), 0) << "nothing was taken, so nothing is written";
  (void)platform::close_file(file);
}

}  // namespace
}  // namespace scoredist
