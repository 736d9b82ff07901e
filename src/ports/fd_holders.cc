#include "ports/fd_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "os/unique_dir.h"
#include "ports/process_facts.h"

namespace plovik {
namespace {

bool SameNode(const struct stat& node, const struct stat& held) {
  if (S_ISCHR(node.st_mode)) return S_ISCHR(held.st_mode) && held.st_rdev == node.st_rdev;
  return held.st_dev == node.st_dev && held.st_ino == node.st_ino;
}

/// The directory `path` below `dirFd` as a stream, or an empty owner.
UniqueDir OpenDirectoryAt(int dirFd, const char* path) {
  const int fd = ::openat(dirFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return UniqueDir();
  DIR* stream = ::fdopendir(fd);  // owns `fd` when it succeeds
  if (stream == nullptr) ::close(fd);
  return UniqueDir(stream);
}

/// True when some descriptor of the process whose directory is `pidDir` (below `procFd`)
/// is on `node`.
bool HoldsNode(int procFd, const char* pidDir, const struct stat& node) {
  UniqueDir table = OpenDirectoryAt(procFd, (std::string(pidDir) + "/fd").c_str());
  // Another user's table refuses us (EACCES); a process that ended since the listing is gone.
  if (!table.Valid()) return false;
  const int tableFd = ::dirfd(table.Get());
  while (const dirent* entry = ::readdir(table.Get())) {
    if (entry->d_name[0] == '.') continue;
    // The link stands for the open file itself: stat() reaches it without a path look-up and
    // without opening it. A descriptor closed since the listing fails and is passed over.
    struct stat held {};
    if (::fstatat(tableFd, entry->d_name, &held, 0) != 0) continue;
    if (SameNode(node, held)) return true;
  }
  return false;
}

}  // namespace

std::vector<pid_t> ProcessesHolding(const struct stat& node, const std::string& procRoot) {
  std::vector<pid_t> holders;
  UniqueDir proc(::opendir(procRoot.c_str()));
  if (!proc.Valid()) return holders;
  const int procFd = ::dirfd(proc.Get());
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc.Get())) {
    const std::optional<pid_t> pid = ParsePid(entry->d_name);
    if (!pid || *pid == self) continue;
    if (HoldsNode(procFd, entry->d_name, node)) holders.push_back(*pid);
  }
  std::sort(holders.begin(), holders.end());
  return holders;
}

}  // namespace plovik
