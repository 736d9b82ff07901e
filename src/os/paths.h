#pragma once

#include <optional>
#include <string>

namespace plovik {

// Small helpers for paths in the file system: links, canonical names, directories, and the
// parts of a path.

/// The last component of the target of the symbolic link at `path` (for `driver` and
/// `subsystem` links: the driver's or bus's name); nullopt when `path` is no link.
std::optional<std::string> LinkTargetName(const std::string& path);

/// The canonical absolute path of `path` with every link resolved; nullopt when some
/// component does not exist.
std::optional<std::string> CanonicalPath(const std::string& path);

/// True when `path` names a directory, links followed.
bool IsDirectory(const std::string& path);

/// True for a name that can stand for one directory entry: not empty, not "." or "..", no '/'.
bool IsBareName(const std::string& name);

/// `path` without its last component ("/a/b" gives "/a").
std::string ParentPath(const std::string& path);

/// The last component of `path`.
std::string BaseName(const std::string& path);

}  // namespace plovik
