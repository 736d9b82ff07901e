#include "ports/process_names.h"

#include <dirent.h>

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

}  // namespace plovik
