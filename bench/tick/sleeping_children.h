#pragma once

// Sleeping processes for the benchmarks that read the process table.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace plovik {

/// `count` sleeping child processes, the first of them holding `node` open; all killed and
/// reaped when the owner goes.
class SleepingChildren {
 public:
  SleepingChildren(int count, const std::string& node) : wanted_(count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid < 0) break;
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (i == 0 && ::open(node.c_str(), O_RDONLY) < 0) ::_exit(1);
        for (;;) ::pause();
      }
      pids_.push_back(pid);
    }
    // The holder must have opened the node before the first look.
    if (!pids_.empty()) {
      for (int tries = 0; tries < 1000 && !HolderReady(node); ++tries) ::usleep(1000);
    }
  }
  SleepingChildren(const SleepingChildren&) = delete;
  SleepingChildren& operator=(const SleepingChildren&) = delete;
  ~SleepingChildren() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  /// True when every child asked for is running.
  bool Complete() const { return pids_.size() == static_cast<std::size_t>(wanted_); }
  /// The children's pids, the holder first.
  const std::vector<pid_t>& Pids() const { return pids_; }

 private:
  bool HolderReady(const std::string& node) const {
    struct stat want = {};
    struct stat held = {};
    const std::string fd = "/proc/" + std::to_string(pids_.front()) + "/fd/3";
    return ::stat(node.c_str(), &want) == 0 && ::stat(fd.c_str(), &held) == 0 &&
           held.st_ino == want.st_ino;
  }

  int wanted_;
  std::vector<pid_t> pids_;
};

}  // namespace plovik
