// Counts the user-space instructions a command executes by single-stepping it under
// ptrace, for the code callgrind cannot run (valgrind knows no AVX-512) on a machine
// whose processor counters are out of reach. Each step is one instruction retired, so
// the count is what callgrind's Ir would be, at some 20 microseconds an instruction:
// keep the inputs small.
//
//   count_instructions [-i INPUT] [-o OUTPUT] [--] command args...
//
// Prints "instructions=N" on standard error and exits with the command's status.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* input = nullptr;
  const char* output = nullptr;
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-i") == 0) {
      input = argv[i + 1];
    } else if (std::strcmp(argv[i], "-o") == 0) {
      output = argv[i + 1];
    } else {
      break;
    }
  }
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  if (i >= argc) {
    std::fprintf(stderr, "usage: count_instructions [-i INPUT] [-o OUTPUT] [--] command args...\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("count_instructions: fork");
    return 2;
  }
  if (pid == 0) {
    if (input != nullptr) {
      const int fd = open(input, O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
    }
    if (output != nullptr) {
      const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    }
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvp(argv[i], argv + i);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at the exec
  unsigned long long count = 0;
  int signal_to_pass = 0;
  for (;;) {
    if (ptrace(PTRACE_SINGLESTEP, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal_to_pass))) != 0) {
      std::perror("count_instructions: ptrace");
      return 2;
    }
    if (waitpid(pid, &status, 0) != pid) {
      std::perror("count_instructions: waitpid");
      return 2;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    // A stop for a signal other than the step's own trap hands the signal on.
    signal_to_pass = (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) ? WSTOPSIG(status) : 0;
    if (signal_to_pass == 0) ++count;
  }
  std::fprintf(stderr, "instructions=%llu\n", count);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
