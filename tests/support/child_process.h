#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace plovik::testing {

/// Runs `prepare`, then `body`, in a forked child and returns the child's exit status: the
/// value `body` returned (0..124; 124 when it threw), `unprepared` when `prepare` failed, or
/// -1 when the child died by a signal or could not be forked or waited for. The child ends
/// with _exit, so nothing of the parent's test state is torn down twice.
inline int RunInChild(const std::function<bool()>& prepare, int unprepared,
                      const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!prepare()) ::_exit(unprepared);
    int status = 124;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plovik::testing
