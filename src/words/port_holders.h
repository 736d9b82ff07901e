#pragma once

#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

/// Tooltip lines saying who holds port `name`, one per process, ascending by pid: "open in
/// CMD (pid N)" for a process with a descriptor on the node (among those whose descriptors the
/// user may read), "locked by CMD (pid N)" for a live process named in a UUCP lock file
/// "LCK.." + `name` or "LCK.." + the last component of one of `links` (programs lock by the
/// name they were given), and "open in CMD (pid N) and locked by it" for both. CMD is the
/// process's command name, raw. This process is never listed, nor a lock whose process has
/// ended. Never opens the port; reads `roots.dev`, `roots.proc` and `roots.lockDirs` now.
std::vector<std::string> DescribeHolders(const std::string& name,
                                         const std::vector<std::string>& links,
                                         const PortRoots& roots = {});

}  // namespace plovik
