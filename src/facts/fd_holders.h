#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

// A process holds a node when one of its descriptors is on it: for a character device, a
// descriptor on a character device with the same st_rdev (another node of the same device
// counts); otherwise one on the same file (st_dev and st_ino). Each descriptor is judged by
// stat() through its link in /proc/PID/fd, never by the link's text and never by opening
// anything.

/// The processes under `procRoot`, this one left out, that hold the node that `stat` gave as
/// `node`, ascending by pid. Processes whose descriptor table the user may not read (other
/// users' processes) are passed over.
std::vector<pid_t> ProcessesHolding(const struct stat& node,
                                    const std::string& procRoot = kProcRoot);

/// What the open descriptors of one process tell about a file.
enum class Holding { kHolds, kHoldsNot, kCannotTell };

/// Whether process `pid` under `procRoot` holds the file at `path`. kCannotTell when its
/// descriptor table cannot be read (another user's process without privileges) or `path`
/// does not exist.
Holding ProcessHolds(pid_t pid, const std::string& path, const std::string& procRoot = kProcRoot);

}  // namespace plovik
