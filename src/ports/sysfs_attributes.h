#pragma once

#include <optional>
#include <string>

namespace plovik {

/// The first line of the attribute file at `path`, without its line feed, cut at a NUL and
/// stripped of trailing blanks; nullopt when the file is missing, unreadable, or holds
/// nothing but blanks. Other bytes are passed through as they are. Reads at most one page.
std::optional<std::string> ReadAttribute(const std::string& path);

/// A USB ID attribute (idVendor, idProduct) as four lower-case hex digits; nullopt unless
/// the file holds 1 to 4 hex digits.
std::optional<std::string> ReadUsbId(const std::string& path);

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
