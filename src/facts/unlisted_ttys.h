#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

/// Why a TTY the kernel offers is not listed.
enum class Unlisted {
  kNoPermission,  ///< the node is not both readable and writable for the user
  kNoHardware,    ///< a UART slot with nothing behind it
};

/// A TTY with a bound driver and a device node that is not listed.
struct UnlistedTty {
  std::string name;
  Unlisted why = Unlisted::kNoHardware;
  struct stat node = {};  ///< the node's owner, group and mode, as stat() gave them
};

/// Every TTY under `roots` whose class entry has a bound driver and whose device node exists,
/// yet the node is not readable and writable, or it is a UART with nothing behind it: its type
/// attribute reads 0 (an empty slot, whatever its permissions), or the last terminal probe the
/// qualification made found no terminal there (probe_memory.h); a UART whose node was never
/// probed is not called unlisted. In the ports' natural order. Reads the file system at the
/// call and never opens a device node.
std::vector<UnlistedTty> FindUnlistedTtys(const PortRoots& roots = {});

}  // namespace plovik
