// The platform seam as the dialogue uses it, with the same expectations on every
// system: what opening says for each kind of name, telling one file under two names,
// Japanese names, cutting, pipes and the system's error texts.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/os_fixture.h"

namespace scoredist::platform {
namespace {
namespace fs = std::filesystem;
using test_os::path_of;
using test_os::scratch_folder;

std::string read_everything(file_handle from) {
  std::string bytes;
  char buffer[7];  // small, so that a file is read in several pieces
  for (;;) {
    const read_result got = read_some(from, buffer, sizeof buffer);
    EXPECT_EQ(got.error, 0);
    if (got.count == 0) return bytes;
    bytes.append(buffer, got.count);
  }
}

// "./name" on POSIX systems, ".\name" on Windows.
std::string in_this_folder(const std::string& name) {
  return std::string(1, '.') + static_cast<char>(fs::path::preferred_separator) + name;
}

// The reason text must fit the one reason line of a fatal-stop report.
void expect_one_line(const std::string& text) {
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_NE(text.back(), ' ') << text;
  EXPECT_NE(text.back(), '.') << text;
}

TEST(Platform, OpeningForReadingTellsEachKindOfName) {
  scratch_folder dir;
  dir.write("scores.csv", "40\n60\n");
  fs::create_directory("box.d");
  struct open_case {
    const char* what;
    std::string name;
    open_status status;
  };
  const open_case cases[] = {
      {"an existing file", "scores.csv", open_status::opened},
      {"the same through the current folder", in_this_folder("scores.csv"), open_status::opened},
      {"no such file", "other.csv", open_status::missing},
      {"no such folder on the way", "gone/scores.csv", open_status::missing},
      {"a folder", "box.d", open_status::is_directory},
      // Bytes that are no UTF-8: no file has that name.
      {"a name that is not UTF-8", "\xff\xfe.csv", open_status::missing},
      {"a name with a NUL byte", std::string("scores.csv\0x", 12), open_status::missing},
      // Windows keeps these characters out of names; elsewhere there is just no such file.
      {"a name with a question mark", "scores?.csv", open_status::missing},
      {"a name with a bar", "a|b.csv", open_status::missing},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.what);
    const open_result opened = open_for_reading(c.name);
    EXPECT_EQ(opened.status, c.status);
    if (opened.status == open_status::opened) {
      EXPECT_EQ(read_everything(opened.handle), "40\n60\n");
      EXPECT_EQ(close_file(opened.handle), 0);
    } else {
      EXPECT_EQ(opened.handle, no_file);
      EXPECT_NE(opened.error, 0);
      expect_one_line(error_text(opened.error));
    }
  }
}

TEST(Platform, OpeningForWritingCreatesOrOverwritesFromTheStartWithoutCutting) {
  scratch_folder dir;
  dir.write("old.txt", "0123456789");
  fs::create_directory("box.d");
  struct write_case {
    const char* what;
    std::string name;
    open_status status;
    std::string after;  // the file after writing "ab" through the handle
  };
  const write_case cases[] = {
      {"a new file", "new.txt", open_status::opened, "ab"},
      {"an existing file", "old.txt", open_status::opened, "ab23456789"},
      {"a folder", "box.d", open_status::is_directory, ""},
      {"no such folder on the way", "gone/new.txt", open_status::missing, ""},
  };
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.what);
    const open_result opened = open_for_writing(c.name);
    EXPECT_EQ(opened.status, c.status);
    if (opened.status != open_status::opened) {
      EXPECT_NE(opened.error, 0);
      continue;
    }
    EXPECT_EQ(write_all(opened.handle, "ab", 2), 0);
    EXPECT_EQ(close_file(opened.handle), 0);
    EXPECT_EQ(dir.read(c.name), c.after);
  }
  // A created file is an ordinary one that its owner may write again.
  const fs::perms created = fs::status("new.txt").permissions();
  EXPECT_NE(created & fs::perms::owner_write, fs::perms::none);
  const open_result again = open_for_writing("new.txt");
  ASSERT_EQ(again.status, open_status::opened);
  EXPECT_EQ(close_file(again.handle), 0);
}

TEST(Platform, DeviceNamesNameNoFileAndNearMissesAreFiles) {
  scratch_folder dir;
  fs::create_directory("sub");
  // On Windows these open a device whatever the extension or folder; elsewhere they are
  // ordinary names.
  const std::vector<std::string> device_names = {"nul.csv",  "NUL.tbl.txt", "con.csv",     "Aux.csv",
                                                 "prn.txt",  "com1.csv",    "COM9.tbl.txt", "lpt1.csv",
                                                 "nul .csv", "sub/nul.csv", "C:nul.csv",    "com\u00b9.csv"};
  const std::vector<std::string> near_misses = {"null.csv", "console.csv",   "com10.csv", "com.csv",     "lpt.csv",
                                                "nul_list.csv", "auxiliary.csv", "1nul.csv", "sub/con1.csv"};
  const auto expect_ordinary_file = [](const std::string& name) {
    const open_result for_writing = open_for_writing(name);
    ASSERT_EQ(for_writing.status, open_status::opened);
    EXPECT_EQ(write_all(for_writing.handle, "9\n", 2), 0);
    EXPECT_EQ(close_file(for_writing.handle), 0);
    const open_result for_reading = open_for_reading(name);
    ASSERT_EQ(for_reading.status, open_status::opened);
    EXPECT_EQ(read_everything(for_reading.handle), "9\n");
    EXPECT_EQ(close_file(for_reading.handle), 0);
  };
  for (const std::string& name : near_misses) {
    SCOPED_TRACE(name);
    expect_ordinary_file(name);
  }
  for (const std::string& name : device_names) {
    SCOPED_TRACE(name);
    if (!test_os::has_device_names()) {
      expect_ordinary_file(name);
      continue;
    }
    const open_result for_reading = open_for_reading(name);
    EXPECT_EQ(for_reading.status, open_status::missing);
    EXPECT_EQ(for_reading.handle, no_file);
    const open_result for_writing = open_for_writing(name);
    EXPECT_EQ(for_writing.status, open_status::other);
    EXPECT_EQ(for_writing.handle, no_file);
    expect_one_line(error_text(for_writing.error));
  }
  if (test_os::has_device_names()) {
    // Nothing was made for a device name: the folder holds the near misses only.
    std::set<std::string> made;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(".")) {
      if (e.is_regular_file()) made.insert(fs::relative(e.path(), ".").generic_string());
    }
    EXPECT_EQ(made, std::set<std::string>(near_misses.begin(), near_misses.end()));
  }
}

TEST(Platform, AReadOnlyFileIsRefusedForWritingAndStillReads) {
  if (test_os::ignores_file_permissions()) GTEST_SKIP() << "this user may write any file";
  scratch_folder dir;
  dir.write("old.tbl.txt", "kept\n");
  fs::permissions("old.tbl.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const open_result for_writing = open_for_writing("old.tbl.txt");
  EXPECT_EQ(for_writing.status, open_status::access_denied);
  EXPECT_EQ(for_writing.handle, no_file);
  const open_result for_reading = open_for_reading("old.tbl.txt");
  ASSERT_EQ(for_reading.status, open_status::opened);
  EXPECT_EQ(read_everything(for_reading.handle), "kept\n");
  EXPECT_EQ(close_file(for_reading.handle), 0);
}

TEST(Platform, SameFileUnderEveryNameAndOnlyThen) {
  scratch_folder dir;
  dir.write("a.csv", "1\n");
  dir.write("b.csv", "1\n");  // the same bytes, another file
  fs::create_hard_link("a.csv", "a.tbl.txt");
  struct name_pair {
    const char* what;
    std::string data_name;
    std::string table_name;
    bool same;
  };
  const name_pair cases[] = {
      {"one name twice", "a.csv", "a.csv", true},
      {"the name and the name in the current folder", "a.csv", in_this_folder("a.csv"), true},
      {"a hard link", "a.csv", "a.tbl.txt", true},
      {"a hard link through the current folder", in_this_folder("a.csv"), "a.tbl.txt", true},
      {"two files with the same contents", "a.csv", "b.csv", false},
  };
  for (const name_pair& c : cases) {
    SCOPED_TRACE(c.what);
    // As the dialogue does it: the data file for reading, the table file for writing.
    const open_result data = open_for_reading(c.data_name);
    const open_result table = open_for_writing(c.table_name);
    ASSERT_EQ(data.status, open_status::opened);
    ASSERT_EQ(table.status, open_status::opened);
    EXPECT_EQ(same_file(data.handle, table.handle), c.same);
    EXPECT_EQ(same_file(table.handle, data.handle), c.same);
    close_file(data.handle);
    close_file(table.handle);
  }
  EXPECT_EQ(dir.read("a.csv"), "1\n");
}

TEST(Platform, JapaneseNamesReachTheFilesTheyName) {
  scratch_folder dir;
  const std::string data_name = "成績.csv";
  const std::string table_name = "成績.tbl.txt";
  dir.write(data_name, "72\n");
  const open_result data = open_for_reading(data_name);
  ASSERT_EQ(data.status, open_status::opened);
  EXPECT_EQ(read_everything(data.handle), "72\n");
  const open_result table = open_for_writing(table_name);
  ASSERT_EQ(table.status, open_status::opened);
  EXPECT_FALSE(same_file(data.handle, table.handle));
  EXPECT_EQ(write_all(table.handle, "表\n", 4), 0);
  close_file(table.handle);
  close_file(data.handle);
  // The folder holds the two names as typed, and nothing under another spelling.
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path)) {
    const std::u8string name = e.path().filename().u8string();
    names.emplace(name.begin(), name.end());
  }
  EXPECT_EQ(names, (std::set<std::string>{data_name, table_name}));
  EXPECT_EQ(dir.read(table_name), "表\n");
  EXPECT_TRUE(fs::exists(path_of(table_name)));
}

TEST(Platform, CuttingKeepsWhatWasWrittenAndDropsTheRest) {
  scratch_folder dir;
  dir.write("t.txt", "0123456789");
  const open_result table = open_for_writing("t.txt");
  ASSERT_EQ(table.status, open_status::opened);
  EXPECT_TRUE(is_regular_file(table.handle));
  EXPECT_EQ(write_all(table.handle, "ab\n", 3), 0);
  EXPECT_EQ(cut_file(table.handle, 3), 0);
  EXPECT_EQ(write_all(table.handle, "c\n", 2), 0);  // goes on behind the cut
  close_file(table.handle);
  EXPECT_EQ(dir.read("t.txt"), "ab\nc\n");
}

TEST(Platform, OnlyADiskFileIsARegularFile) {
  const file_handle file = test_os::file_holding("x");
  EXPECT_TRUE(is_regular_file(file));
  close_file(file);
  const test_os::pipe_ends pipe = test_os::make_pipe();
  EXPECT_FALSE(is_regular_file(pipe.read_end));
  EXPECT_FALSE(is_regular_file(pipe.write_end));
  close_file(pipe.read_end);
  close_file(pipe.write_end);
}

TEST(Platform, APipeGivesItsBytesExactlyThenItsEnd) {
  // CR LF, a lone CR, Ctrl-Z and UTF-8 pass through untouched in both directions.
  const std::string bytes = "a\r\nb\n\xe6\x88\x90\xe7\xb8\xbe\x1a z\r\n\r";
  for (const bool keyboard : {false, true}) {
    SCOPED_TRACE(keyboard ? "read as the keyboard" : "read as a data file");
    const file_handle pipe = test_os::pipe_holding(bytes);
    std::string got;
    char buffer[5];
    for (;;) {
      const read_result r = keyboard ? read_keyboard(pipe, buffer, sizeof buffer) : read_some(pipe, buffer, sizeof buffer);
      EXPECT_EQ(r.error, 0);  // the writer's end closed is the end of the data, not an error
      if (r.count == 0) break;
      got.append(buffer, r.count);
    }
    EXPECT_EQ(got, bytes);
    close_file(pipe);
  }
  const file_handle file = test_os::file_holding(bytes);
  char whole[64];
  const read_result r = read_keyboard(file, whole, sizeof whole);
  EXPECT_EQ(std::string(whole, r.count), bytes);
  close_file(file);
}

TEST(Platform, WritingToAPipeWithoutReaderIsAnErrorWithAOneLineText) {
  begin_run();  // the program's own set-up: no signal ends the process for it
  const test_os::pipe_ends pipe = test_os::make_pipe();
  close_file(pipe.read_end);
  const std::string line(100, 'x');
  const os_error error = write_all(pipe.write_end, line.data(), line.size());
  EXPECT_EQ(error, test_os::closed_pipe_error());
  expect_one_line(error_text(error));
  close_file(pipe.write_end);
  end_run();
}

TEST(Platform, ErrorTextsAreSingleLines) {
  // The errors the reason lines of a report can carry.
  scratch_folder dir;
  std::vector<os_error> errors;
  errors.push_back(open_for_reading("missing.csv").error);
  errors.push_back(open_for_reading("gone/missing.csv").error);
  errors.push_back(open_for_writing("gone/x.tbl.txt").error);
  errors.push_back(test_os::closed_pipe_error());
  for (const os_error error : errors) {
    SCOPED_TRACE(error);
    EXPECT_NE(error, 0);
    expect_one_line(error_text(error));
  }
}

}  // namespace
}  // namespace scoredist::platform
