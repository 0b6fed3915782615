// Starts a program whose file another install replaces while it starts up,
// at one fixed moment and without any timing: the program is stopped right
// after the system has loaded it (it runs traced, which stops it there),
// REPLACEMENT is renamed over its file, and only then does it run on. The
// system then names the running file "PROGRAM (deleted)".
//
//   start_replaced PROGRAM REPLACEMENT [ARGUMENT...]
//
// Ends with the program's exit status (128 + the signal that ended it).

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: start_replaced PROGRAM REPLACEMENT [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = ::fork();
  if (child < 0) return 2;
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    argv[2] = argv[1];
    ::execv(argv[1], argv + 2);
    _exit(127);
  }
  int status = 0;
  // A traced program stops with SIGTRAP once exec has loaded it.
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    std::fprintf(stderr, "start_replaced: %s did not start\n", argv[1]);
    return 2;
  }
  const bool renamed = std::rename(argv[2], argv[1]) == 0;
  ::ptrace(PTRACE_DETACH, child, nullptr, nullptr);
  if (::waitpid(child, &status, 0) != child) return 2;
  if (!renamed) {
    std::fprintf(stderr, "start_replaced: cannot rename %s over %s\n", argv[2], argv[1]);
    return 2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
