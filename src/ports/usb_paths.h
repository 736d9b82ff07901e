#pragma once

#include <string>

namespace plovik {

/// Where the kernel lists USB devices and their interfaces (links into the device tree), and
/// where it shows processes. Functions that read them take a `UsbRoots` so tests can point
/// them at a temporary tree.
inline constexpr const char* kUsbDevicesRoot = "/sys/bus/usb/devices/";
inline constexpr const char* kProcessesRoot = "/proc/";

struct UsbRoots {
  std::string usbDevices = kUsbDevicesRoot;  ///< ends in '/'
  std::string processes = kProcessesRoot;    ///< ends in '/'
};

}  // namespace plovik
