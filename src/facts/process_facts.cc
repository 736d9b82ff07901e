#include "facts/process_facts.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>

#include <algorithm>
#include <limits>

#include "facts/sysfs_attributes.h"
#include "os/unique_dir.h"

namespace plovik {

bool IsProcessAlive(pid_t pid, const std::string& procRoot) {
  if (pid < 1) return false;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // kill() also reaches a zombie, which holds nothing any more. Its state follows the
  // command name in parentheses, which may itself hold ") ", so the last one counts.
  const std::optional<std::string> stat = ReadAttribute(procRoot + std::to_string(pid) + "/stat");
  if (!stat) return true;  // hidden (hidepid) or a fake tree without it: kill() decides
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos || close + 2 >= stat->size()) return true;
  const char state = (*stat)[close + 2];
  return state != 'Z' && state != 'X';
}

std::optional<std::string> ProcessName(pid_t pid, const std::string& procRoot) {
  return ReadAttribute(procRoot + std::to_string(pid) + "/comm");
}

std::optional<pid_t> ParsePid(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(value);
}

std::vector<pid_t> ListProcesses(const std::string& procRoot) {
  std::vector<pid_t> pids;
  UniqueDir dir(::opendir(procRoot.c_str()));
  // No process table to read: no process can be named.
  if (!dir.Valid()) return pids;
  while (const dirent* entry = ::readdir(dir.Get())) {
    if (const std::optional<pid_t> pid = ParsePid(entry->d_name)) pids.push_back(*pid);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::optional<pid_t> FindProcessNamed(const std::string& name, const std::string& procRoot) {
  for (pid_t pid : ListProcesses(procRoot)) {
    // A process that ends between the listing and this read simply has no name.
    if (ProcessName(pid, procRoot) == name) return pid;
  }
  return std::nullopt;
}

}  // namespace plovik
