#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facts/fact_paths.h"
#include "facts/file_locks.h"
#include "os/unique_dir.h"

namespace plovik {

/// What the open descriptors of one process tell about a file.
enum class Holding { kHolds, kHoldsNot, kCannotTell };

/// One reading of the process table under `procRoot`, made once for one showing of a
/// tooltip and passed to everything that asks about processes: the pids are listed when it
/// is made; a command name or a descriptor table is read the first time it is asked for and
/// kept, so every later question is answered from what was read; so is the table of file
/// locks (PROC/locks), which every user may read. Never opens anything but
/// /proc's own files. GUI thread only.
///
/// A process holds a node when one of its descriptors is on it: for a character device, a
/// descriptor on a character device with the same st_rdev (another node of the same device
/// counts); otherwise one on the same file (st_dev and st_ino). Each descriptor is judged by
/// stat() through its link in /proc/PID/fd, never by the link's text.
class ProcessTable {
 public:
  explicit ProcessTable(const std::string& procRoot = kProcRoot);
  ProcessTable(const ProcessTable&) = delete;
  ProcessTable& operator=(const ProcessTable&) = delete;

  /// The processes listed, ascending; none when the table cannot be read.
  std::vector<pid_t> Pids() const;

  /// The command name in PID/comm (at most 15 bytes, as the kernel keeps it), raw; nullopt
  /// when it cannot be read (the process ended). Kept for a listed pid; read afresh for one
  /// that started after the listing.
  std::optional<std::string> Name(pid_t pid);

  /// The lowest pid whose command name is `name`; nullopt when none is. Every process's
  /// name can be read, whoever owns it.
  std::optional<pid_t> FindNamed(std::string_view name);

  /// The processes, this one left out, that hold the node that stat() gave as `node`,
  /// ascending. Processes whose descriptor table cannot be read (other users' processes)
  /// are passed over.
  std::vector<pid_t> Holders(const struct stat& node);

  /// Whether process `pid` holds the node that stat() gave as `node`. kCannotTell for a
  /// pid not listed or a descriptor table that cannot be read, or read to its end.
  Holding Holds(pid_t pid, const struct stat& node);

  /// The processes holding a flock() or fcntl() lock on the node that stat() gave as `node`,
  /// whoever owns them, ascending; kNoLockPid first where a lock belongs to an open file
  /// description rather than a process. Requests still waiting for a lock hold nothing. None
  /// when the lock table cannot be read.
  std::vector<pid_t> LockHolders(const struct stat& node);

 private:
  /// The identity of one open file, as stat() gave it through the descriptor's link.
  struct HeldFile {
    dev_t dev;
    ino_t ino;
    dev_t rdev;
    bool characterDevice;
  };
  struct Process {
    pid_t pid;
    std::optional<std::optional<std::string>> name;             ///< once read
    std::optional<std::optional<std::vector<HeldFile>>> files;  ///< once read; nullopt inside:
                                                                ///< the table cannot be read
  };

  Process* Find(pid_t pid);
  const std::optional<std::vector<HeldFile>>& Files(Process& process);

  std::string procRoot_;
  UniqueDir dir_;  ///< procRoot_, kept open for reads relative to it
  bool procfs_ = false;
  std::vector<Process> processes_;              ///< ascending by pid
  std::optional<std::vector<FileLock>> locks_;  ///< once read; empty when it cannot be
};

}  // namespace plovik
