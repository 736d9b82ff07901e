#pragma once

namespace plovik {

/// Where the kernel shows processes, and where UUCP lock files ("LCK..ttyUSB0") are kept
/// (/var/lock is a link to /run/lock on current systems, a folder of its own on older ones).
inline constexpr const char* kProcRoot = "/proc/";
inline constexpr const char* kRunLockRoot = "/run/lock/";
inline constexpr const char* kVarLockRoot = "/var/lock/";
inline constexpr const char* kUucpLockPrefix = "LCK..";

/// Where the kernel lists USB devices and their interfaces (links into the device tree), and
/// where a program opens a USB device to drive it directly (BBB/DDD: bus and device number).
inline constexpr const char* kUsbDevicesRoot = "/sys/bus/usb/devices/";
inline constexpr const char* kUsbNodesRoot = "/dev/bus/usb/";

/// Where udev keeps what it knows of each device (its properties, such as ID_PATH).
inline constexpr const char* kUdevDataRoot = "/run/udev/data/";

}  // namespace plovik
