// Where records go: memory keeps every byte; a file's failed write stops every output
// behind the same gate, keeping what each had taken before and dropping what comes after.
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
  EXPECT_FALSE(memory.gate->closed);
  EXPECT_EQ(destination_flush(memory), 0);
  EXPECT_EQ(destination_pending(memory).size(), total) << "memory is never handed on";
}

TEST(Destination, AFailedWriteStopsEveryOutputBehindTheSameGate) {
  // The screen is a pipe whose reader has gone, so that its first record fails; the table
  // file keeps what it took before and takes nothing after. A third output behind a gate
  // of its own goes on.
  const test_os::pipe_ends pipe = test_os::make_pipe();
  ASSERT_EQ(platform::close_file(pipe.read_end), 0);
  const auto gate = std::make_shared<output_gate>();
  destination screen = make_file_destination(pipe.write_end, true, gate);
  destination table = make_memory_destination();
  table.gate = gate;
  destination apart = make_memory_destination();
  const field_list line = record({whole_text()});

  write_record(table, line, {"before"});
  write_record(screen, line, {"lost"});
  write_record(table, line, {"after"});
  write_record(screen, line, {"after"});
  write_record(apart, line, {"after"});
  (void)platform::close_file(pipe.write_end);

  EXPECT_TRUE(gate->closed);
  EXPECT_EQ(screen.error, test_os::closed_pipe_error());
  EXPECT_EQ(table.error, 0) << "the table did not fail: it was stopped";
  EXPECT_EQ(destination_pending(table), "before\n");
  EXPECT_EQ(destination_pending(screen), "");
  EXPECT_FALSE(apart.gate->closed);
  EXPECT_EQ(destination_pending(apart), "after\n");
}

TEST(Destination, BytesTakenBeforeTheGateClosedAreStillHandedOn) {
  // The table's record is taken into its buffer; then the screen fails. The table's
  // flush still writes what it had taken.
  const test_os::pipe_ends broken = test_os::make_pipe();
  ASSERT_EQ(platform::close_file(broken.read_end), 0);
  const auto gate = std::make_shared<output_gate>();
  const test_os::pipe_ends kept = test_os::make_pipe();
  destination table = make_file_destination(kept.write_end, false, gate);
  destination screen = make_file_destination(broken.write_end, true, gate);
  const field_list line = record({whole_text()});
  write_record(table, line, {"taken"});
  write_record(screen, line, {"lost"});
  ASSERT_TRUE(gate->closed);
  EXPECT_EQ(destination_flush(table), 0);
  char got[16] = {};
  const platform::read_result read = platform::read_some(kept.read_end, got, sizeof got);
  EXPECT_EQ(std::string(got, read.count), "taken\n");
  (void)platform::close_file(broken.write_end);
  (void)platform::close_file(kept.write_end);
  (void)platform::close_file(kept.read_end);
}

}  // namespace
}  // namespace scoredist
