#include "ports/process_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

#include "os/unique_dir.h"
#include "ports/sysfs_attributes.h"

namespace plovik {
namespace {

/// The pid a directory entry of /proc stands for; nullopt for every other entry.
std::optional<pid_t> PidOf(const char* entry) {
  if (entry[0] < '1' || entry[0] > '9') return std::nullopt;
  char* end = nullptr;
  const long pid = std::strtol(entry, &end, 10);
  if (*end != '\0' || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

std::optional<pid_t> FindProcessNamed(const std::string& name, const std::string& processesRoot) {
  UniqueDir dir(::opendir(processesRoot.c_str()));
  // No process table to read: nothing can be named.
  if (!dir.Valid()) return std::nullopt;
  std::optional<pid_t> found;
  while (const dirent* entry = ::readdir(dir.Get())) {
    const std::optional<pid_t> pid = PidOf(entry->d_name);
    if (!pid || (found && *found < *pid)) continue;
    // A process that ends between the listing and this read simply has no name.
    if (ReadAttribute(processesRoot + entry->d_name + "/comm") == name) found = pid;
  }
  return found;
}

Holding ProcessHolds(pid_t pid, const std::string& path, const std::string& processesRoot) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return Holding::kCannotTell;
  const std::string fdDir = processesRoot + std::to_string(pid) + "/fd/";
  UniqueDir dir(::opendir(fdDir.c_str()));
  // Another user's descriptors are hidden from an unprivileged reader (EACCES).
  if (!dir.Valid()) return Holding::kCannotTell;
  while (const dirent* entry = ::readdir(dir.Get())) {
    if (entry->d_name[0] == '.') continue;
    struct stat open {};
    // A descriptor closed since the listing holds nothing.
    if (::stat((fdDir + entry->d_name).c_str(), &open) != 0) continue;
    const bool same = S_ISCHR(target.st_mode)
                          ? S_ISCHR(open.st_mode) && open.st_rdev == target.st_rdev
                          : open.st_dev == target.st_dev && open.st_ino == target.st_ino;
    if (same) return Holding::kHolds;
  }
  return Holding::kHoldsNot;
}

}  // namespace plovik
