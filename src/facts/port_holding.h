#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "facts/fact_context.h"
#include "facts/process_table.h"

namespace plovik {

/// One process that holds a port, and how.
struct PortHolding {
  pid_t pid = 0;
  bool open = false;    ///< it has a descriptor on the node (one the user may read)
  bool locked = false;  ///< a UUCP lock file or the kernel's lock table names it
};

/// Who holds a port.
struct PortHoldings {
  std::vector<PortHolding> holders;  ///< ascending by pid
  /// The kernel's lock table holds a lock on the node that names no process (a lock on an
  /// open file description).
  bool unnamedLock = false;
};

/// Who holds port `name`: processes with a descriptor on its node, live processes named in a
/// UUCP lock file "LCK.." + `name` or "LCK.." + the last component of one of `links`
/// (programs lock by the name they were given), and processes holding a flock() or fcntl()
/// lock on the node (any user's: the kernel's lock table names them all). This process is
/// never listed, nor a lock whose process has ended. Never opens the port; the descriptors
/// and the lock table come from `processes`, the lock files from `context.lockDirs`, read now.
PortHoldings FindHolders(const std::string& name, const std::vector<std::string>& links,
                         const FactContext& context, ProcessTable& processes);

}  // namespace plovik
