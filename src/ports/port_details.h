#pragma once

#include <string>
#include <vector>

#include "ports/port_paths.h"
#include "ports/unlisted_ports.h"

namespace plovik {

/// Tooltip lines for port `name`, read from sysfs and the device directory at the moment of
/// the call (nothing is cached). Raw bytes as the files hold them, each attribute cut at its
/// first line feed or NUL; the caller escapes them for display. In order: the product line
/// (the USB product, "product — interface" when the interface names itself differently, else
/// the interface string, else the driver's name); the maker, "VID:PID" and serial line; the
/// driver and location line (USB interface such as "1-4:1.0", or a UART's port and irq); each
/// stable path (see `StablePaths`); last "middle-click copies " + `StablePath(name)`. Lines
/// whose facts are all missing are left out; nothing is shown empty. Never throws on a
/// missing or unreadable file.
std::vector<std::string> DescribePort(const std::string& name, const PortRoots& roots = {});

/// Every link that resolves to the device node of `name`: those in serial/by-id, then those
/// in serial/by-path, then other symbolic links directly in the device directory (aliases
/// made by udev rules), each group in byte order, each as its full path under `roots.dev`.
/// Dangling links and links to other nodes are left out.
std::vector<std::string> StablePaths(const std::string& name, const PortRoots& roots = {});

/// What a middle click copies (without the line feed): the first serial/by-id link in byte
/// order that resolves to the node of `name`, else the first such serial/by-path link, else
/// the node's own path (roots.dev + name).
std::string StablePath(const std::string& name, const PortRoots& roots = {});

/// The same choice made from `paths` as `StablePaths(name, roots)` returned them: its first
/// entry when that is a serial/by-id or serial/by-path link, else roots.dev + name.
std::string PreferredPath(const std::vector<std::string>& paths, const std::string& name,
                          const PortRoots& roots = {});

}  // namespace plovik
