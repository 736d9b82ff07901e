#pragma once

#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

/// Tooltip lines for port `name`, read from sysfs and the device directory at the moment of
/// the call (nothing is cached). Raw bytes as the files hold them, each attribute cut at its
/// first line feed or NUL; the caller escapes them for display. In order: the product line
/// (the USB product, "product — interface" when the interface names itself differently, else
/// the interface string, else the driver's name); the maker, "VID:PID" and serial line; the
/// driver and location line (USB interface such as "1-4:1.0", or a UART's port and irq); each
/// stable path (see `StablePaths`); last "middle-click copies " + what `StablePath(name)`
/// gives, named "the by-id link" or "the by-path link" when it is one of those. Lines
/// whose facts are all missing are left out; nothing is shown empty. Never throws on a
/// missing or unreadable file.
std::vector<std::string> DescribePort(const std::string& name, const PortRoots& roots = {});

}  // namespace plovik
