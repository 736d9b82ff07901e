#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "facts/usb_device.h"
#include "ports/port_paths.h"

namespace plovik {

/// What stat() gave for a port's node: enough to find who still holds it once the node is
/// gone (a descriptor on the same device, a lock on the same inode).
struct NodeIdentity {
  dev_t dev = 0;    ///< st_dev: the file system the node is on
  ino_t ino = 0;    ///< st_ino
  dev_t rdev = 0;   ///< st_rdev: the device it stands for
  mode_t mode = 0;  ///< st_mode
};

/// What a port was, read while it is there, so that it can still be named and its USB
/// interface looked at once it is gone.
struct PortIdentity {
  std::string name;                      ///< bare TTY name
  std::optional<std::string> interface;  ///< canonical path of the USB interface
  std::optional<std::string> usbDevice;  ///< canonical path of the USB device above it
  UsbDeviceFacts usb;                    ///< that device as it was; empty off USB
  std::optional<NodeIdentity> node;      ///< its node, followed through links; absent if gone
};

/// The identity of port `name` under `roots` as sysfs and its node show it now. A port that is not
/// on USB (a UART, a virtual TTY) or whose class entry is gone gives only its name. Never throws on
/// a missing or unreadable file.
PortIdentity ReadPortIdentity(const std::string& name, const PortRoots& roots = {});

}  // namespace plovik
