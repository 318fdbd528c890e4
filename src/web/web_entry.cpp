// The page's way into the program: the worker lays out the run's folder and the
// keyboard, starts the run and reads back what the run left. The run itself is the
// console program's, on the browser's platform (platform/platform_web.cpp).
#include <emscripten.h>

#include <cstddef>
#include <string_view>

#include "dialogue/run_dialogue.h"
#include "platform/web_folder.h"

namespace {

std::string_view bytes_at(const char* at, std::size_t size) { return {at, size}; }

}  // namespace

// clang-format off
EM_JS(void, scoredist_tell_file, (const char* name, std::size_t name_size, const char* bytes, std::size_t size), {
  Module.journal.file(UTF8ArrayToString(HEAPU8.subarray(name, name + name_size), 0),
                      HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE void scoredist_web_reset(double limit) {
  scoredist::platform::web_reset(static_cast<std::uint64_t>(limit));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_add_file(const char* name, std::size_t name_size, const char* bytes,
                                                std::size_t size) {
  return scoredist::platform::web_add_file(bytes_at(name, name_size), bytes_at(bytes, size));
}

EMSCRIPTEN_KEEPALIVE int scoredist_web_add_folder(const char* name, std::size_t name_size) {
  return scoredist::platform::web_add_folder(bytes_at(name, name_size));
}

EMSCRIPTEN_KEEPALIVE void scoredist_web_set_keyboard(const char* bytes, std::size_t size) {
  scoredist::platform::web_set_keyboard(bytes_at(bytes, size));
}

// Tells the page every file of the folder, as the run will find them.
EMSCRIPTEN_KEEPALIVE void scoredist_web_tell_files() {
  for (const auto& file : scoredist::platform::web_files()) {
    scoredist_tell_file(file.name.data(), file.name.size(), file.bytes.data(), file.bytes.size());
  }
}

// The whole run on the keyboard laid out before; the exit status.
EMSCRIPTEN_KEEPALIVE int scoredist_web_run() { return scoredist::run_dialogue(); }

}  // extern "C"
