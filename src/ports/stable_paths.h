#pragma once

#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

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
