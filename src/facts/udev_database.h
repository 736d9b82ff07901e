#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ports/port_paths.h"

namespace plovik {

/// The device number of TTY `name` as its class entry gives it ("188:0"), read from sysfs;
/// nullopt when the entry has none. Opens nothing of the port's.
std::optional<std::string> TtyDeviceNumber(const std::string& name, const PortRoots& roots = {});

/// The value of property `key` ("ID_PATH") that udev keeps for the character device
/// `deviceNumber` ("188:0") in its database under `dataRoot` (the file "c188:0", lines
/// "E:KEY=value"); nullopt when udev keeps no such file or no such property.
std::optional<std::string> UdevProperty(const std::string& dataRoot,
                                        const std::string& deviceNumber, std::string_view key);

}  // namespace plovik
