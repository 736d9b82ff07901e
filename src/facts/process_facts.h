#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

/// True when process `pid` exists and has not died: kill(pid, 0) succeeds, or fails with
/// EPERM (another user's process is alive too), and its state in `procRoot`/PID/stat, where
/// that can be read, is neither zombie (Z) nor dead (X). False for a pid below 1. Sends no
/// signal.
bool IsProcessAlive(pid_t pid, const std::string& procRoot = kProcRoot);

/// The command name in `procRoot`/PID/comm (at most 15 bytes, as the kernel keeps it), raw;
/// nullopt when it cannot be read.
std::optional<std::string> ProcessName(pid_t pid, const std::string& procRoot = kProcRoot);

/// The processes listed in `procRoot`, ascending by pid; none when it cannot be read.
std::vector<pid_t> ListProcesses(const std::string& procRoot = kProcRoot);

/// The lowest pid among `ListProcesses(procRoot)` whose command name (see `ProcessName`) is
/// `name`; nullopt when none is. /proc/PID/comm can be read for every process, whoever owns
/// it.
std::optional<pid_t> FindProcessNamed(const std::string& name,
                                      const std::string& procRoot = kProcRoot);

/// The pid spelled by `text` when it is a directory name of a process in /proc: decimal
/// digits only, no sign, from 1 up to what a pid_t holds; nullopt for anything else.
std::optional<pid_t> ParsePid(const std::string& text);

}  // namespace plovik
