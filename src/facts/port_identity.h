#pragma once

#include <optional>
#include <string>

#include "ports/port_paths.h"

namespace plovik {

/// What a port was, read while it is there, so that it can still be named and its USB
/// interface looked at once it is gone.
struct PortIdentity {
  std::string name;                      ///< bare TTY name
  std::optional<std::string> product;    ///< the USB device's product string
  std::optional<std::string> vendorId;   ///< four lower-case hex digits
  std::optional<std::string> productId;  ///< four lower-case hex digits
  std::optional<std::string> interface;  ///< canonical path of the USB interface
  std::optional<std::string> usbDevice;  ///< canonical path of the USB device above it
  std::optional<std::string> devnum;     ///< the device's number on its bus, new at each plug
};

/// The identity of port `name` under `roots` as sysfs shows it now. A port that is not on
/// USB (a UART, a virtual TTY) or whose class entry is gone gives only its name. Never
/// throws on a missing or unreadable file.
PortIdentity ReadPortIdentity(const std::string& name, const PortRoots& roots = {});

}  // namespace plovik
