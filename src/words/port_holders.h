#pragma once

#include <string>
#include <vector>

#include "facts/fact_context.h"
#include "facts/process_table.h"

namespace plovik {

/// Tooltip lines saying who holds port `name`, one per process, ascending by pid: "open in
/// CMD (pid N)" for a process with a descriptor on the node (among those whose descriptors the
/// user may read), "locked by CMD (pid N)" for a live process named in a UUCP lock file
/// "LCK.." + `name` or "LCK.." + the last component of one of `links` (programs lock by the
/// name they were given) or holding a flock() or fcntl() lock on the node (any user's
/// process: the kernel's lock table names them all), and "open in CMD (pid N) and locked by
/// it" for both. CMD is the process's command name, raw. A lock on an open file description,
/// which names no process, gives "locked by a process the kernel does not name" when no
/// process is seen locking the port. This process is never listed, nor a lock whose process
/// has ended. Never opens the port; the descriptors, names and the lock table come from
/// `processes`, the lock files from `context.lockDirs`, read now.
std::vector<std::string> DescribeHolders(const std::string& name,
                                         const std::vector<std::string>& links,
                                         const FactContext& context, ProcessTable& processes);

}  // namespace plovik
