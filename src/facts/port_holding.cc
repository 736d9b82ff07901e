#include "facts/port_holding.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "facts/process_facts.h"
#include "facts/uucp_lock.h"
#include "os/paths.h"

namespace plovik {
namespace {

PortHolding& HolderOf(std::vector<PortHolding>& holders, pid_t pid) {
  for (PortHolding& holder : holders) {
    if (holder.pid == pid) return holder;
  }
  return holders.emplace_back(PortHolding{pid});
}

/// The lock names to look for: the port's own name first, then its links' last components.
std::vector<std::string> LockNames(const std::string& name, const std::vector<std::string>& links) {
  std::vector<std::string> names{name};
  for (const std::string& link : links) {
    std::string base = BaseName(link);
    if (IsBareName(base) && std::find(names.begin(), names.end(), base) == names.end()) {
      names.push_back(std::move(base));
    }
  }
  return names;
}

}  // namespace

PortHoldings FindHolders(const std::string& name, const std::vector<std::string>& links,
                         const FactContext& context, ProcessTable& processes) {
  PortHoldings found;
  if (!IsBareName(name)) return found;
  std::vector<PortHolding>& holders = found.holders;
  const pid_t self = ::getpid();
  struct stat node = {};
  if (::stat((context.ports.dev + name).c_str(), &node) == 0) {
    for (pid_t pid : processes.Holders(node)) HolderOf(holders, pid).open = true;
    // The kernel's lock table names the holders of flock() and fcntl() locks, other users'
    // and services' too, whose descriptors are hidden from us.
    for (pid_t pid : processes.LockHolders(node)) {
      if (pid == kNoLockPid) {
        found.unnamedLock = true;
      } else if (pid != self) {
        HolderOf(holders, pid).locked = true;
      }
    }
  }
  for (pid_t pid : LockFilePids(LockNames(name, links), context.lockDirs)) {
    // A lock left by a process that ended is stale: it holds nothing.
    if (pid != self && IsProcessAlive(pid, context.proc)) HolderOf(holders, pid).locked = true;
  }
  std::sort(holders.begin(), holders.end(),
            [](const PortHolding& a, const PortHolding& b) { return a.pid < b.pid; });
  return found;
}

}  // namespace plovik
