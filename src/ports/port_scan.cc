#include "ports/port_scan.h"

#include "ports/port_sort.h"
#include "ports/serial_port.h"
#include "ports/tty_class_entries.h"

namespace plovik {

void ScanPorts(const PortRoots& roots) {
  if (!PortList) return;
  PortNameList& list = *PortList;
  list.Clear();
  // An entry that vanishes between the walk and its test is rejected by IsSerialPort.
  for (std::string& name : ListTtyClassEntries(roots.ttyClass)) {
    if (IsSerialPort(name, roots)) list.Append(std::move(name));
  }
  SortPortNames(list);
}

}  // namespace plovik
