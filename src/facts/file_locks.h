#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facts/fact_paths.h"

namespace plovik {

/// How a lock was taken: flock(), fcntl() on a process (POSIX) or on an open file description
/// (OFD), a transient access check, a lease or an NFS delegation.
enum class LockKind { kFlock, kPosix, kOfd, kAccess, kLease, kDelegation, kUnknown };

/// Whether a lock binds only programs that ask (advisory) or every access (mandatory); for
/// leases, their state; old kernels' shared "MSNFS" flock locks; kUnknown for anything else.
enum class LockMode { kAdvisory, kMandatory, kShared, kActive, kBreaking, kBreaker, kUnknown };

/// What the lock keeps others from: writing (a read lock), reading and writing (a write
/// lock), both as old kernels spelled "RW", or nothing (a lease being given up).
enum class LockAccess { kRead, kWrite, kReadWrite, kNone };

/// The pid /proc/locks gives a lock that belongs to an open file description, not a process.
inline constexpr pid_t kNoLockPid = -1;

/// One line of /proc/locks.
struct FileLock {
  LockKind kind = LockKind::kUnknown;
  LockMode mode = LockMode::kUnknown;
  LockAccess access = LockAccess::kNone;
  /// A request waiting for the lock above it ("->"), which holds nothing yet.
  bool waiting = false;
  pid_t pid = kNoLockPid;  ///< who took it; kNoLockPid where the kernel names nobody
  /// The locked file: the device of the file system it is on, and its inode.
  unsigned major = 0;
  unsigned minor = 0;
  uint64_t inode = 0;
  uint64_t start = 0;
  std::optional<uint64_t> end;  ///< the last byte locked; absent: to the end of the file

  bool operator==(const FileLock&) const = default;
};

/// The lock that one line of /proc/locks describes, as the kernel prints it:
/// "ID: [-> ]KIND MODE ACCESS PID MAJOR:MINOR:INODE START END", fields apart by one or more
/// blanks, MAJOR and MINOR in hex, END a number or "EOF", a line feed optional. nullopt for
/// a line of any other shape, and for a lock on no inode ("<none>"), which names no file.
std::optional<FileLock> ParseLockLine(std::string_view line);

/// Every lock of `text`, the content of /proc/locks, in its order; lines that do not parse
/// are left out.
std::vector<FileLock> ParseLocks(std::string_view text);

/// The locks in `procRoot`/locks, read now; nullopt when it cannot be read. A table longer
/// than a few megabytes is read that far.
std::optional<std::vector<FileLock>> ReadFileLocks(const std::string& procRoot = kProcRoot);

/// The pids of the locks of `locks` held (not waited for) on the file that stat() gave as
/// `node` (the same st_dev and st_ino: for a device node, that node, not its device),
/// ascending, each once; kNoLockPid among them where a lock names no process.
std::vector<pid_t> LockHolders(const std::vector<FileLock>& locks, const struct stat& node);

}  // namespace plovik
