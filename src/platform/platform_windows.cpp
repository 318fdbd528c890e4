// The platform seam on Windows. File names arrive as UTF-8 bytes and go to the wide
// (UTF-16) functions, so they do not depend on the ANSI code page; the console is read
// and written in UTF-16, files and pipes byte for byte. Nothing here adds a CR.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace scoredist::platform {
namespace {

HANDLE handle_of(file_handle handle) { return reinterpret_cast<HANDLE>(handle); }
file_handle from_handle(HANDLE handle) { return reinterpret_cast<file_handle>(handle); }

os_error last_error() { return static_cast<os_error>(GetLastError()); }

// One call moves at most this much; ReadFile and WriteFile count in 32 bits.
constexpr std::size_t chunk_limit = std::size_t{1} << 30;

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The UTF-16 form of a UTF-8 name; false when the bytes are not UTF-8 (or hold a NUL,
// which would cut the name short): no file can have such a name here.
bool wide_name(std::string_view name, std::wstring& wide) {
  wide.clear();
  if (name.empty()) return true;
  if (name.find('\0') != std::string_view::npos || name.size() > 0x7fffffff) return false;
  const int bytes = static_cast<int>(name.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), bytes, nullptr, 0);
  if (units <= 0) return false;
  wide.resize(static_cast<std::size_t>(units));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), bytes, wide.data(), units) == units;
}

std::string utf8_of(const wchar_t* units, std::size_t count) {
  std::string bytes;
  if (count == 0) return bytes;
  const int n = static_cast<int>(count);
  const int size = WideCharToMultiByte(CP_UTF8, 0, units, n, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, units, n, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// Whether the name's last part is a device of the system (NUL, CON, COM1 and the like),
// which Windows opens whatever the extension and folder: no file in a folder can have
// such a name, and opening it would read a device or throw the table's lines away.
bool names_a_device(std::wstring_view name) {
  const std::size_t separator = name.find_last_of(L"\\/");
  std::wstring_view base = name.substr(separator == std::wstring_view::npos ? 0 : separator + 1);
  if (base.size() >= 2 && base[1] == L':') base.remove_prefix(2);  // a drive's current folder: C:nul
  base = base.substr(0, base.find_first_of(L".:"));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  std::wstring upper(base);
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL" || upper == L"CONIN$" ||
      upper == L"CONOUT$") {
    return true;
  }
  // COM and LPT with a digit from 1 to 9, the superscript digits 1 to 3 included.
  if (upper.size() != 4 || (upper.compare(0, 3, L"COM") != 0 && upper.compare(0, 3, L"LPT") != 0)) return false;
  const wchar_t digit = upper[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3';
}

bool is_folder(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

open_result open_failed(const std::wstring& name, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A character Windows keeps out of names, such as ? or |: no file has that name.
    case ERROR_INVALID_NAME:
      return {no_file, open_status::missing, static_cast<os_error>(error)};
    case ERROR_ACCESS_DENIED:
      // Windows refuses a folder as "access denied"; the folder is the better reason.
      if (is_folder(name)) return {no_file, open_status::is_directory, static_cast<os_error>(error)};
      return {no_file, open_status::access_denied, static_cast<os_error>(error)};
    case ERROR_WRITE_PROTECT:
      return {no_file, open_status::read_only_file_system, static_cast<os_error>(error)};
    default:
      return {no_file, open_status::other, static_cast<os_error>(error)};
  }
}

open_result open_file(const std::wstring& name, DWORD access, DWORD disposition) {
  // Other programs may go on reading, writing or renaming the file meanwhile, as on
  // POSIX systems, where nothing locks it.
  const HANDLE handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return open_failed(name, GetLastError());
  return {from_handle(handle), open_status::opened, 0};
}

// --- The console -----------------------------------------------------------------

// The code pages the console had before the run, 0 when there is no console.
std::atomic<UINT> saved_input_code_page{0};
std::atomic<UINT> saved_output_code_page{0};

void restore_code_pages() {
  if (const UINT input = saved_input_code_page.exchange(0); input != 0) SetConsoleCP(input);
  if (const UINT output = saved_output_code_page.exchange(0); output != 0) SetConsoleOutputCP(output);
}

// Ctrl-C, Ctrl-Break or closing the window ends the run at once, as a signal does on
// POSIX systems; the table file was written out before the keyboard was read, so
// nothing is lost. The console gets its code pages back first.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      restore_code_pages();
      TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
      return TRUE;
    default:
      return FALSE;
  }
}

// What the console has delivered but the caller has not yet taken.
struct console_input {
  std::string pending;          // UTF-8 bytes converted from the console's UTF-16
  std::size_t taken = 0;        // how much of `pending` is handed out
  wchar_t high_surrogate = 0;   // the first half of a pair whose second half is still to come
  bool at_line_start = true;
  bool ended = false;
  int empty_reads = 0;          // reads in a row that gave nothing
};
console_input keyboard_state;

read_result read_console(HANDLE console, void* buffer, std::size_t size) {
  console_input& in = keyboard_state;
  while (in.taken == in.pending.size()) {
    if (in.ended) return {0, 0};
    in.pending.clear();
    in.taken = 0;
    wchar_t units[2048];
    std::size_t kept = 0;
    if (in.high_surrogate != 0) {
      units[kept++] = in.high_surrogate;
      in.high_surrogate = 0;
    }
    DWORD got = 0;
    const BOOL ok = ReadConsoleW(console, units + kept, static_cast<DWORD>(std::size(units) - kept), &got, nullptr);
    if (!ok && GetLastError() != ERROR_OPERATION_ABORTED) return {0, last_error()};
    if (!ok || (got == 0 && kept == 0)) {
      // Ctrl-C breaks off the read, and the handler above, on a thread of its own, is
      // about to end the process: give it the time rather than report an end of input.
      if (++in.empty_reads > 100) in.ended = true;
      Sleep(50);
      continue;
    }
    in.empty_reads = 0;
    std::size_t count = kept + got;
    // Ctrl-Z at the start of a typed line is the console's end of input.
    if (in.at_line_start && units[0] == 0x1a) {
      in.ended = true;
      return {0, 0};
    }
    if (count > 0 && units[count - 1] >= 0xd800 && units[count - 1] < 0xdc00) {
      in.high_surrogate = units[--count];
    }
    in.at_line_start = count > 0 && units[count - 1] == L'\n';
    in.pending = utf8_of(units, count);
  }
  const std::size_t n = std::min(size, in.pending.size() - in.taken);
  in.pending.copy(static_cast<char*>(buffer), n, in.taken);
  in.taken += n;
  return {n, 0};
}

// The console takes UTF-16; a UTF-8 character cut in two by the caller waits here for
// its other bytes. Only standard output and standard error go to the console.
struct console_output {
  HANDLE handle = nullptr;
  std::string partial;
};
console_output console_outputs[2];

std::size_t complete_prefix(std::string_view bytes) {
  // Look back over at most three bytes for a lead byte whose sequence runs past the end.
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto c = static_cast<unsigned char>(bytes[size - back]);
    if ((c & 0xc0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

os_error write_console(HANDLE console, const char* bytes, std::size_t size) {
  console_output* out = nullptr;
  for (console_output& slot : console_outputs) {
    if (slot.handle == console || slot.handle == nullptr) {
      slot.handle = console;
      out = &slot;
      break;
    }
  }
  std::string text;
  if (out != nullptr) {
    text = std::move(out->partial);
    out->partial.clear();
  }
  text.append(bytes, size);
  if (out != nullptr) {
    const std::size_t whole = complete_prefix(text);
    out->partial = text.substr(whole);
    text.resize(whole);
  }
  if (text.empty()) return 0;
  std::wstring wide;
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (units <= 0) return last_error();
  wide.resize(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  const wchar_t* next = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left, 16384));
    if (!WriteConsoleW(console, next, chunk, &written, nullptr)) return last_error();
    if (written == 0) return ERROR_WRITE_FAULT;
    next += written;
    left -= written;
  }
  return 0;
}

}  // namespace

file_handle standard_input() { return from_handle(GetStdHandle(STD_INPUT_HANDLE)); }
file_handle standard_output() { return from_handle(GetStdHandle(STD_OUTPUT_HANDLE)); }
file_handle standard_error() { return from_handle(GetStdHandle(STD_ERROR_HANDLE)); }

void begin_run() {
  // Other programs that share the console, and ReadFile on it, see UTF-8 as well.
  const UINT input = GetConsoleCP();
  const UINT output = GetConsoleOutputCP();
  if (input == 0 && output == 0) return;  // no console: started with every stream redirected
  saved_input_code_page = input;
  saved_output_code_page = output;
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void end_run() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  restore_code_pages();
}

bool console_window_of_its_own() {
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!is_console(GetStdHandle(stream))) return false;
  }
  // Started from cmd, PowerShell or a terminal, the console is the shell's as well; made
  // for a double-clicked program, it has that program alone.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

read_result read_some(file_handle from, void* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(handle_of(from), buffer, static_cast<DWORD>(std::min(size, chunk_limit)), &got, nullptr)) {
    const DWORD error = GetLastError();
    // The writing end of a pipe was closed: the end of the data, not a failure.
    if (error == ERROR_BROKEN_PIPE) return {0, 0};
    return {0, static_cast<os_error>(error)};
  }
  return {got, 0};
}

read_result read_keyboard(file_handle from, void* buffer, std::size_t size) {
  if (is_console(handle_of(from))) return read_console(handle_of(from), buffer, size);
  return read_some(from, buffer, size);
}

os_error write_all(file_handle to, const char* bytes, std::size_t size) {
  if (is_console(handle_of(to))) return write_console(handle_of(to), bytes, size);
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle_of(to), bytes, static_cast<DWORD>(std::min(size, chunk_limit)), &written, nullptr)) {
      const DWORD error = GetLastError();
      // The reader of a pipe has gone: besides ERROR_BROKEN_PIPE itself, Windows and Wine
      // may say so with these two codes, which are reported as the broken pipe too.
      if (error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) return ERROR_BROKEN_PIPE;
      return static_cast<os_error>(error);
    }
    if (written == 0) return ERROR_WRITE_FAULT;  // no progress and no reason: nothing more will go
    bytes += written;
    size -= written;
  }
  return 0;
}

open_result open_for_reading(std::string_view name) {
  std::wstring wide;
  if (!wide_name(name, wide) || names_a_device(wide)) return {no_file, open_status::missing, ERROR_FILE_NOT_FOUND};
  // CreateFileW opens no folder without a special flag and says "access denied": ask first.
  if (is_folder(wide)) return {no_file, open_status::is_directory, ERROR_ACCESS_DENIED};
  return open_file(wide, GENERIC_READ, OPEN_EXISTING);
}

open_result open_for_writing(std::string_view name) {
  std::wstring wide;
  if (!wide_name(name, wide)) return {no_file, open_status::other, ERROR_NO_UNICODE_TRANSLATION};
  if (names_a_device(wide)) return {no_file, open_status::other, ERROR_INVALID_NAME};
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {no_file, open_status::is_directory, ERROR_ACCESS_DENIED};
    // A read-only file may be written by nobody, administrators included.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return {no_file, open_status::access_denied, ERROR_ACCESS_DENIED};
  }
  // A new file gets no read-only attribute: the creation mask has no meaning here.
  return open_file(wide, GENERIC_WRITE, OPEN_ALWAYS);
}

bool same_file(file_handle a, file_handle b) {
  // The volume and the file's index on it; the same under every name, hard links included.
  BY_HANDLE_FILE_INFORMATION info_a{};
  BY_HANDLE_FILE_INFORMATION info_b{};
  return GetFileInformationByHandle(handle_of(a), &info_a) != 0 &&
         GetFileInformationByHandle(handle_of(b), &info_b) != 0 &&
         info_a.dwVolumeSerialNumber == info_b.dwVolumeSerialNumber &&
         info_a.nFileIndexHigh == info_b.nFileIndexHigh && info_a.nFileIndexLow == info_b.nFileIndexLow;
}

bool is_regular_file(file_handle handle) { return GetFileType(handle_of(handle)) == FILE_TYPE_DISK; }

os_error cut_file(file_handle handle, std::uint64_t length) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(handle_of(handle), position, nullptr, FILE_BEGIN)) return last_error();
  if (!SetEndOfFile(handle_of(handle))) return last_error();
  return 0;
}

os_error close_file(file_handle handle) {
  if (!CloseHandle(handle_of(handle))) return last_error();
  return 0;
}

std::string error_text(os_error error) {
  wchar_t* message = nullptr;
  const DWORD units = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&message), 0,
      nullptr);
  std::string text;
  if (units != 0 && message != nullptr) text = utf8_of(message, units);
  if (message != nullptr) LocalFree(message);
  // The report's reason is one line, as strerror gives it: the message's line ends
  // become blanks, and its closing blanks and full stop go.
  std::string line;
  for (const char c : text) {
    const bool blank = c == '\r' || c == '\n' || c == ' ';
    if (!blank) {
      line.push_back(c);
    } else if (!line.empty() && line.back() != ' ') {
      line.push_back(' ');
    }
  }
  text = std::move(line);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty()) text = "Windows error " + std::to_string(static_cast<unsigned long>(error));
  return text;
}

}  // namespace scoredist::platform
