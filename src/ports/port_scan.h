#pragma once

#include <string>

#include "ports/port_list.h"
#include "ports/port_paths.h"
#include "ports/serial_port.h"
#include "ports/tty_class_entries.h"

namespace plovik {

/// Reads a TTY class directory; `ListTtyClassEntries` is the real one.
using TtyClassLister = TtyClassListing (*)(const std::string& classRoot);

/// Rebuilds `PortList` from the TTY class directory in natural order, qualifying each entry
/// with `IsSerialPort`. A directory that cannot be opened leaves the list empty; one whose
/// reading fails part way leaves the list as it was, since the entries it did not deliver may
/// be ports that are there. Does nothing when `PortList` does not exist yet. Leaves the view
/// state alone. With `probe` kTypeOnly no node is opened (see `QualifyPort`).
void ScanPorts(const PortRoots& roots = PortRoots{}, TtyClassLister list = ListTtyClassEntries,
               TerminalProbe probe = TerminalProbe::kOpen);

}  // namespace plovik
