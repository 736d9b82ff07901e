#include "words/port_holders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "facts/process_facts.h"
#include "facts/sysfs_attributes.h"
#include "facts/uucp_lock.h"
#include "words/port_texts.h"

namespace plovik {
namespace {

struct Holder {
  pid_t pid;
  bool open = false;
  bool locked = false;
};

Holder& HolderOf(std::vector<Holder>& holders, pid_t pid) {
  for (Holder& holder : holders) {
    if (holder.pid == pid) return holder;
  }
  return holders.emplace_back(Holder{pid});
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

std::vector<std::string> DescribeHolders(const std::string& name,
                                         const std::vector<std::string>& links,
                                         const FactContext& context, ProcessTable& processes) {
  if (!IsBareName(name)) return {};
  std::vector<Holder> holders;
  const pid_t self = ::getpid();
  bool unnamedLock = false;
  struct stat node = {};
  if (::stat((context.ports.dev + name).c_str(), &node) == 0) {
    for (pid_t pid : processes.Holders(node)) HolderOf(holders, pid).open = true;
    // The kernel's lock table names the holders of flock() and fcntl() locks, other users'
    // and services' too, whose descriptors are hidden from us.
    for (pid_t pid : processes.LockHolders(node)) {
      if (pid == kNoLockPid) {
        unnamedLock = true;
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
            [](const Holder& a, const Holder& b) { return a.pid < b.pid; });

  std::vector<std::string> lines;
  for (const Holder& holder : holders) {
    const std::string command = processes.Name(holder.pid).value_or(kUnnamedProcess);
    const char* text = holder.open && holder.locked ? kOpenAndLockedBy
                       : holder.open                ? kOpenIn
                                                    : kLockedBy;
    lines.push_back(
        FillText(text, {{"{command}", command}, {"{pid}", std::to_string(holder.pid)}}));
  }
  // A lock on an open file description has no process of its own; when no process is seen
  // locking the port, the lock is still worth a word.
  const bool lockNamed = std::any_of(holders.begin(), holders.end(),
                                     [](const Holder& holder) { return holder.locked; });
  if (unnamedLock && !lockNamed) lines.emplace_back(kLockedByUnnamed);
  return lines;
}

}  // namespace plovik
