#pragma once

#include <optional>
#include <string>

#include "facts/usb_device.h"
#include "ports/port_paths.h"

namespace plovik {

/// What a port was, read while it is there, so that it can still be named and its USB
/// interface looked at once it is gone.
struct PortIdentity {
  std::string name;                      ///< bare TTY name
  std::optional<std::string> interface;  ///< canonical path of the USB interface
  std::optional<std::string> usbDevice;  ///< canonical path of the USB device above it
  UsbDeviceFacts usb;                    ///< that device as it was; empty off USB
};

/// The identity of port `name` under `roots` as sysfs shows it now. A port that is not on
/// USB (a UART, a virtual TTY) or whose class entry is gone gives only its name. Never
/// throws on a missing or unreadable file.
PortIdentity ReadPortIdentity(const std::string& name, const PortRoots& roots = {});

}  // namespace plovik
