#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace plovik {

/// Up to `limit` bytes read from the open descriptor `fd` from where it stands, retrying
/// interrupted reads; nullopt when a read fails. Bytes are passed through as they are.
std::optional<std::string> ReadUpTo(int fd, std::size_t limit);

/// Up to `limit` bytes of the file at `path`, opened read-only, close-on-exec, without
/// becoming a controlling terminal and without waiting, plus `extraFlags` (O_NOFOLLOW, say);
/// nullopt when it cannot be opened or read. Meant for sysfs attributes, /proc entries and
/// lock files: never for a device node, since an open of a terminal raises its modem lines.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit,
                                         int extraFlags = 0);

}  // namespace plovik
