#include "ports/port_scan.h"

#include "ports/port_sort.h"
#include "ports/probe_memory.h"
#include "ports/serial_port.h"

namespace plovik {

void ScanPorts(const PortRoots& roots, TtyClassLister list, TerminalProbe probe) {
  if (!PortList) return;
  TtyClassListing listing = list(roots.ttyClass);
  if (listing.end == WalkEnd::kCutShort) return;
  // The listing is complete (or there is no directory): probe answers of names it no longer
  // holds are of no use.
  if (probe == TerminalProbe::kOpen) KeepProbesOf(listing.names, roots);
  PortNameList& ports = *PortList;
  ports.Clear();
  // An entry that vanishes between the walk and its test is rejected by IsSerialPort.
  for (std::string& name : listing.names) {
    if (IsSerialPort(name, roots, probe)) ports.Append(std::move(name));
  }
  SortPortNames(ports);
}

}  // namespace plovik
