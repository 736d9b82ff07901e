#include "facts/fd_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "facts/process_facts.h"
#include "os/unique_dir.h"
#include "os/unique_fd.h"

namespace plovik {
namespace {

bool SameNode(const struct stat& node, const struct stat& held) {
  if (S_ISCHR(node.st_mode)) return S_ISCHR(held.st_mode) && held.st_rdev == node.st_rdev;
  return held.st_dev == node.st_dev && held.st_ino == node.st_ino;
}

/// One record of getdents64, as the kernel lays it out.
struct DirentRecord {
  ino64_t inode;
  off64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

/// Whether some descriptor in the descriptor table `fdDir` (a process's fd directory,
/// relative to the directory `atFd`) is on `node`.
Holding TableHolds(int atFd, const std::string& fdDir, const struct stat& node) {
  // Another user's table refuses us (EACCES); a process that ended since the listing is gone.
  UniqueFd table(::openat(atFd, fdDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!table.Valid()) return Holding::kCannotTell;
  // Read straight with getdents64: a directory stream would cost two more system calls per
  // process (fcntl and fstat), and a scan passes hundreds of processes.
  alignas(DirentRecord) char buffer[8192];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, table.Get(), buffer, sizeof buffer);
    if (got <= 0) return Holding::kHoldsNot;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const DirentRecord*>(buffer + at);
      at += entry->length;
      if (entry->name[0] == '.') continue;
      // The link stands for the open file itself: stat() reaches it without a path look-up
      // and without opening it. A descriptor closed since the listing fails and is passed over.
      struct stat held {};
      if (::fstatat(table.Get(), entry->name, &held, 0) != 0) continue;
      if (SameNode(node, held)) return Holding::kHolds;
    }
  }
}

}  // namespace

std::vector<pid_t> ProcessesHolding(const struct stat& node, const std::string& procRoot) {
  std::vector<pid_t> holders;
  UniqueDir proc(::opendir(procRoot.c_str()));
  if (!proc.Valid()) return holders;
  const int procFd = ::dirfd(proc.Get());
  const pid_t self = ::getpid();
  for (pid_t pid : ListProcesses(procRoot)) {
    if (pid == self) continue;
    if (TableHolds(procFd, std::to_string(pid) + "/fd", node) == Holding::kHolds) {
      holders.push_back(pid);
    }
  }
  return holders;
}

Holding ProcessHolds(pid_t pid, const std::string& path, const std::string& procRoot) {
  struct stat node {};
  if (::stat(path.c_str(), &node) != 0) return Holding::kCannotTell;
  return TableHolds(AT_FDCWD, procRoot + std::to_string(pid) + "/fd", node);
}

}  // namespace plovik
