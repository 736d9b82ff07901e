#pragma once

#include <optional>
#include <string>

#include "ports/port_paths.h"

namespace plovik {

/// Where the facts about a TTY live in sysfs; a member the TTY has none of is empty.
struct DevicePlaces {
  std::optional<std::string> device;     ///< the TTY's device directory, canonical
  std::optional<std::string> interface;  ///< the USB interface, for USB ports
  std::optional<std::string> usbDevice;  ///< the USB device above the interface
  std::optional<std::string> driver;     ///< the driver's name (a UART's hardware driver)
};

/// The places of TTY `name` under `roots.ttyClass`, read now. Empty for a name that is no
/// single directory entry or has no device.
DevicePlaces FindPlaces(const std::string& name, const PortRoots& roots = {});

}  // namespace plovik
