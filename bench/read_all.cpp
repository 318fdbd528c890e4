// The bare-read floor: reads a file to its end with read(2) into a 1 MiB buffer on a
// 64-byte boundary, as the program's byte source does, and looks at nothing.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_all FILE\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  constexpr std::size_t size = 1 << 20;
  void* buffer = std::aligned_alloc(64, size);
  for (;;) {
    const ssize_t got = read(fd, buffer, size);
    if (got == 0) break;
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
  }
  std::free(buffer);
  return close(fd) == 0 ? 0 : 1;
}
