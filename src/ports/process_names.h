#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace plovik {

/// The lowest id of a process whose name (the `comm` the kernel shows, at most 15 bytes) is
/// `name`, among the processes listed in `processesRoot` (ends in '/'); nullopt when none
/// is. /proc/PID/comm can be read for every process, whoever owns it.
std::optional<pid_t> FindProcessNamed(const std::string& name, const std::string& processesRoot);

/// What the open descriptors of process `pid` tell about the file `path`.
enum class Holding { kHolds, kHoldsNot, kCannotTell };

/// Whether process `pid` has `path` open, judged by stat() on each link in
/// `processesRoot`/PID/fd (the same device number for device nodes, else the same file), never
/// by the links' text. kCannotTell when those links cannot be read (another user's process
/// without privileges) or `path` does not exist.
Holding ProcessHolds(pid_t pid, const std::string& path, const std::string& processesRoot);

}  // namespace plovik
