#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace plovik {

/// The lowest id of a process whose name (the `comm` the kernel shows, at most 15 bytes) is
/// `name`, among the processes listed in `processesRoot` (ends in '/'); nullopt when none
/// is. /proc/PID/comm can be read for every process, whoever owns it.
std::optional<pid_t> FindProcessNamed(const std::string& name, const std::string& processesRoot);

}  // namespace plovik
