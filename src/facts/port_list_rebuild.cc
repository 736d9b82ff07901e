/*
 * Scans before remembering, so the departure memory reads the list just built; without a PortList,
 * nothing runs.
 */
#include "facts/port_list_rebuild.h"

#include "facts/departure_memory.h"
#include "ports/port_list.h"
#include "ports/port_scan.h"

namespace plovik {

void RebuildPortList(const PortRoots& roots) {
  if (!PortList) return;
  ScanPorts(roots);
  RememberListedPorts(roots);
}

}  // namespace plovik
