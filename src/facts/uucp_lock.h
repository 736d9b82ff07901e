#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plovik {

/// The pid that a UUCP lock file holds. The usual form is ten ASCII characters, the pid
/// right-aligned in blanks, and a line feed; the padding and the line feed are optional. Old
/// UUCP wrote the pid as a 4-byte binary integer in the machine's byte order, accepted when
/// the file is exactly 4 bytes that do not read as digits. nullopt for anything else or a pid
/// below 1.
std::optional<pid_t> ParseLockPid(std::string_view content);

/// The pids in the lock files "LCK.." + name for each of `names` in each of `lockDirs` (each
/// ending in '/'), in that order, each pid once. Only regular files count; a link or a node
/// planted in the folder is never opened.
std::vector<pid_t> LockFilePids(const std::vector<std::string>& names,
                                const std::vector<std::string>& lockDirs);

}  // namespace plovik
