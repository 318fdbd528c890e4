// The test fixture's system calls on Windows.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "support/os_fixture.h"

namespace scoredist::test_os {
namespace {

// The handle's bits are kept unchanged, so casting back to HANDLE, as make_pipe_without_wait does,
// gives the same handle.
platform::file_handle as_file(HANDLE handle) { return reinterpret_cast<platform::file_handle>(handle); }

}  // namespace

platform::file_handle file_holding(std::string_view bytes) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // With 0 as its number argument GetTempFileNameW picks an unused name and also creates an empty
  // file under it, which keeps the name taken.
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"sdu", 0, name) == 0) {
    ADD_FAILURE() << "no temporary file name";
    return platform::no_file;
  }
  // The file already exists by now, so CREATE_ALWAYS is needed where CREATE_NEW would fail.
  // Delete-on-close ties the file's life to the handle returned.
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot create a temporary file, error " << GetLastError();
    return platform::no_file;
  }
  EXPECT_EQ(platform::write_all(as_file(handle), bytes.data(), bytes.size()), 0);
  SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
  return as_file(handle);
}

pipe_ends make_pipe() {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // Room for every test input, which is written before anything reads it.
  if (!CreatePipe(&read_end, &write_end, nullptr, 1 << 20)) {
    ADD_FAILURE() << "CreatePipe failed, error " << GetLastError();
    // Both ends are then no_file, from the defaults in pipe_ends.
    return {};
  }
  return {as_file(read_end), as_file(write_end)};
}

pipe_ends make_pipe_without_wait() {
  const pipe_ends ends = make_pipe();
  // The call sets read mode and wait mode together, so the byte mode is given along with
  // PIPE_NOWAIT.
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (!SetNamedPipeHandleState(reinterpret_cast<HANDLE>(ends.read_end), &mode, nullptr, nullptr)) {
    ADD_FAILURE() << "PIPE_NOWAIT failed, error " << GetLastError();
  }
  return ends;
}

platform::file_handle pipe_holding(std::string_view bytes) {
  const pipe_ends ends = make_pipe();
  // No reader exists yet, so this relies on the 1 << 20 (1,048,576) byte buffer make_pipe asks
  // for.
  EXPECT_EQ(platform::write_all(ends.write_end, bytes.data(), bytes.size()), 0);
  // With the only writing end closed, a reader meets the end of the data after the last byte
  // instead of waiting for more.
  platform::close_file(ends.write_end);
  return ends.read_end;
}

platform::os_error closed_pipe_error() { return ERROR_BROKEN_PIPE; }

bool ignores_file_permissions() { return false; }

bool has_device_names() { return true; }

}  // namespace scoredist::test_os
