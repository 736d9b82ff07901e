#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "facts/fact_paths.h"

namespace plovik {

/// True when process `pid` exists and has not died: kill(pid, 0) succeeds, or fails with
/// EPERM (another user's process is alive too), and its state in `procRoot`/PID/stat, where
/// that can be read, is neither zombie (Z) nor dead (X). False for a pid below 1. Sends no
/// signal.
bool IsProcessAlive(pid_t pid, const std::string& procRoot = kProcRoot);

/// The pid spelled by `text` when it is a directory name of a process in /proc: decimal
/// digits only, no sign, from 1 up to what a pid_t holds; nullopt for anything else.
std::optional<pid_t> ParsePid(const std::string& text);

}  // namespace plovik
