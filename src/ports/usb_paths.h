#pragma once

#include <string>

namespace plovik {

/// Where the kernel lists USB devices and their interfaces (links into the device tree),
/// where it shows processes, and where a program opens a USB device to drive it directly
/// (BBB/DDD: bus and device number). Functions that read them take a `UsbRoots` so tests can
/// point them at a temporary tree.
inline constexpr const char* kUsbDevicesRoot = "/sys/bus/usb/devices/";
inline constexpr const char* kProcessesRoot = "/proc/";
inline constexpr const char* kUsbNodesRoot = "/dev/bus/usb/";

struct UsbRoots {
  std::string usbDevices = kUsbDevicesRoot;  ///< ends in '/'
  std::string processes = kProcessesRoot;    ///< ends in '/'
  std::string usbNodes = kUsbNodesRoot;      ///< ends in '/'
};

}  // namespace plovik
