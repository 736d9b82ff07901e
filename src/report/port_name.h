#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

/// The one of `ports` (bare names) that `given` names: a bare name ("ttyUSB0"), the node's
/// path ("/dev/ttyUSB0", read below `roots.dev`), a path relative to the device directory
/// ("serial/by-id/..."), or any link that resolves to the node (by-id, by-path, an alias).
/// Links are followed without opening anything; nullopt when `given` leads nowhere or to a
/// file that is none of the nodes of `ports`.
std::optional<std::string> ResolvePortName(const std::string& given,
                                           const std::vector<std::string>& ports,
                                           const PortRoots& roots = {});

}  // namespace plovik
