#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

/// The processes under `procRoot`, this one left out, that hold a descriptor on the node that
/// `stat` gave as `node`: for a character device, any descriptor on a character device with
/// the same st_rdev (another node of the same device counts); otherwise one on the same file
/// (st_dev and st_ino). Ascending by pid. Each descriptor is judged by stat() through its link
/// in /proc/PID/fd, never by the link's text and never by opening anything; processes whose
/// descriptor table the user may not read (other users' processes) are passed over.
std::vector<pid_t> ProcessesHolding(const struct stat& node,
                                    const std::string& procRoot = kProcRoot);

}  // namespace plovik
