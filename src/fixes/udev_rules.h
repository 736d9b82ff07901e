#pragma once

#include <optional>
#include <vector>

#include "fixes/udev_fix.h"

namespace plovik {

/// The rules that give listed port `match` a fixed name.
inline std::vector<UdevFix> FixesForListedPort(const PortMatch& /*match*/) { return {}; }

/// The rule that lets the person at the desktop open port `match`.
inline std::optional<UdevFix> AccessFix(const PortMatch& /*match*/) { return std::nullopt; }

}  // namespace plovik
