#include "facts/process_table.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>

#include "facts/process_facts.h"
#include "facts/sysfs_attributes.h"
#include "os/directory_walk.h"
#include "os/unique_fd.h"

namespace plovik {
namespace {

/// One record of getdents64, as the kernel lays it out.
struct DirentRecord {
  ino64_t inode;
  off64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

/// The most a record of getdents64 can take: its header, a name of NAME_MAX bytes and its
/// NUL, rounded up to 8 bytes.
constexpr std::size_t kLargestRecord = (offsetof(DirentRecord, name) + NAME_MAX + 1 + 7) / 8 * 8;

}  // namespace

ProcessTable::ProcessTable(const std::string& procRoot)
    : procRoot_(procRoot), dir_(::opendir(procRoot.c_str())) {
  // No process table to read: no process can be named or found holding anything.
  if (!dir_.Valid()) return;
  struct statfs fs = {};
  procfs_ = ::fstatfs(::dirfd(dir_.Get()), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
  // A listing cut short still names real processes; the ones missed are simply not asked.
  WalkDirectory(dir_.Get(), [this](int, const dirent& entry) {
    if (const std::optional<pid_t> pid = ParsePid(entry.d_name)) {
      processes_.push_back(Process{*pid, std::nullopt, std::nullopt});
    }
  });
  std::sort(processes_.begin(), processes_.end(),
            [](const Process& a, const Process& b) { return a.pid < b.pid; });
}

std::vector<pid_t> ProcessTable::Pids() const {
  std::vector<pid_t> pids;
  pids.reserve(processes_.size());
  for (const Process& process : processes_) pids.push_back(process.pid);
  return pids;
}

ProcessTable::Process* ProcessTable::Find(pid_t pid) {
  const auto at = std::lower_bound(processes_.begin(), processes_.end(), pid,
                                   [](const Process& p, pid_t wanted) { return p.pid < wanted; });
  return at != processes_.end() && at->pid == pid ? &*at : nullptr;
}

std::optional<std::string> ProcessTable::Name(pid_t pid) {
  // A process that ended since the listing simply has no name.
  Process* process = Find(pid);
  if (process == nullptr) return ReadAttribute(procRoot_ + std::to_string(pid) + "/comm");
  if (!process->name) process->name = ReadAttribute(procRoot_ + std::to_string(pid) + "/comm");
  return *process->name;
}

std::optional<pid_t> ProcessTable::FindNamed(std::string_view name) {
  for (const Process& process : processes_) {
    if (Name(process.pid) == name) return process.pid;
  }
  return std::nullopt;
}

const std::optional<std::vector<ProcessTable::HeldFile>>& ProcessTable::Files(Process& process) {
  if (process.files) return *process.files;
  std::optional<std::vector<HeldFile>>& files = process.files.emplace();
  char fdDir[32];
  std::snprintf(fdDir, sizeof fdDir, "%d/fd", static_cast<int>(process.pid));
  // Another user's table refuses us (EACCES); a process that ended since the listing is gone.
  UniqueFd table(::openat(::dirfd(dir_.Get()), fdDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!table.Valid()) return files;
  // Read straight with getdents64: a directory stream would cost two more system calls per
  // process (fcntl and fstat), and a showing passes hundreds of processes.
  alignas(DirentRecord) char buffer[8192];
  std::vector<HeldFile> held;
  for (;;) {
    const long got = ::syscall(SYS_getdents64, table.Get(), buffer, sizeof buffer);
    // A table that fails part way (its process ended while it was read) tells nothing.
    if (got < 0) return files;
    if (got == 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const DirentRecord*>(buffer + at);
      at += entry->length;
      if (entry->name[0] == '.') continue;
      // The link stands for the open file itself: stat() reaches it without a path look-up
      // and without opening it. A descriptor closed since the listing fails and is passed over.
      struct stat file = {};
      if (::fstatat(table.Get(), entry->name, &file, 0) != 0) continue;
      held.push_back(HeldFile{file.st_dev, file.st_ino, file.st_rdev, S_ISCHR(file.st_mode)});
    }
    // procfs fills the buffer with every descriptor that fits; room left for one more record
    // means there was none, and the read that would say so is saved.
    if (procfs_ && sizeof buffer - static_cast<std::size_t>(got) >= kLargestRecord) break;
  }
  files = std::move(held);
  return files;
}

Holding ProcessTable::Holds(pid_t pid, const struct stat& node) {
  Process* process = Find(pid);
  if (process == nullptr) return Holding::kCannotTell;
  const std::optional<std::vector<HeldFile>>& files = Files(*process);
  if (!files) return Holding::kCannotTell;
  const bool character = S_ISCHR(node.st_mode);
  for (const HeldFile& file : *files) {
    const bool same = character ? file.characterDevice && file.rdev == node.st_rdev
                                : file.dev == node.st_dev && file.ino == node.st_ino;
    if (same) return Holding::kHolds;
  }
  return Holding::kHoldsNot;
}

std::vector<pid_t> ProcessTable::LockHolders(const struct stat& node) {
  // A table that cannot be read (a fake /proc without one) names no holder.
  if (!locks_) locks_ = ReadFileLocks(procRoot_).value_or(std::vector<FileLock>());
  return plovik::LockHolders(*locks_, node);
}

std::vector<pid_t> ProcessTable::Holders(const struct stat& node) {
  std::vector<pid_t> holders;
  const pid_t self = ::getpid();
  for (const Process& process : processes_) {
    if (process.pid != self && Holds(process.pid, node) == Holding::kHolds) {
      holders.push_back(process.pid);
    }
  }
  return holders;
}

}  // namespace plovik
