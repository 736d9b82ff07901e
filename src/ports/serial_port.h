#pragma once

#include <string>

#include "ports/port_paths.h"

namespace plovik {

/// True when `name` (a bare entry name such as "ttyUSB0") is a serial port the user can
/// open and use. "." and "..", and any name containing '/', are never ports. Reports nothing, keeps
/// no state; the only side effect is the short open and close of the device node during the
/// terminal probe.
bool IsSerialPort(const std::string& name, const PortRoots& roots = PortRoots{});

}  // namespace plovik
