#pragma once

#include <string>

#include "ports/port_paths.h"

namespace plovik {

/// Where the kernel lists USB devices and their interfaces (links into the device tree), and
/// where a program opens a USB device to drive it directly (BBB/DDD: bus and device number).
/// Functions that read them, and the process table (kProcRoot), take a `UsbRoots` so tests
/// can point them at a temporary tree.
inline constexpr const char* kUsbDevicesRoot = "/sys/bus/usb/devices/";
inline constexpr const char* kUsbNodesRoot = "/dev/bus/usb/";

struct UsbRoots {
  std::string usbDevices = kUsbDevicesRoot;  ///< ends in '/'
  std::string proc = kProcRoot;              ///< processes, ends in '/'
  std::string usbNodes = kUsbNodesRoot;      ///< ends in '/'
};

}  // namespace plovik
