#pragma once

#include "ports/port_list.h"
#include "ports/port_paths.h"

namespace plovik {

/// Rebuilds `PortList` from the TTY class directory in natural order. Does nothing when
/// `PortList` does not exist yet. Leaves the view state alone.
void ScanPorts(const PortRoots& roots = PortRoots{});

}  // namespace plovik
