#pragma once

#include "ports/port_paths.h"

namespace plovik {

/// Rebuilds `PortList` from the TTY class directory under `roots` in natural order (see
/// `ScanPorts`), then has the departure memory read the identity of every port now listed,
/// so a port that leaves later is described as it was. The one way the whole list is
/// rebuilt: at the first activation, by "scan ports" and after a lost-event notice. Does
/// nothing while `PortList` does not exist; leaves the view state alone.
void RebuildPortList(const PortRoots& roots = PortRoots{});

}  // namespace plovik
