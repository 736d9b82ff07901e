#pragma once

#include <cstddef>
#include <cstdint>

namespace plovik {

// Constants of the device facts: how long and how much the departure memory keeps, and the
// times that tell a brief stay and a teardown still underway.

/// Ports that left are remembered for the blank area's tooltip: at most this many, the
/// oldest dropped first, and none for longer than kDepartureMemoryMs.
inline constexpr std::size_t kDepartureMemorySize = 5;
inline constexpr int64_t kDepartureMemoryMs = 10 * 60 * 1000;
/// A port that leaves within this many milliseconds of its arrival came and went.
inline constexpr int64_t kBriefStayMs = 3000;
/// For this long after a node went, its USB device may still be being taken apart.
inline constexpr int64_t kTeardownMs = 1000;

/// What the kernel adds to the link text of a descriptor in /proc/PID/fd whose file was
/// removed from its directory.
inline constexpr const char* kDeletedLinkSuffix = " (deleted)";

/// The program that takes USB serial adapters on many desktops, by its process name.
inline constexpr const char* kBrlttyName = "brltty";
/// The driver of every FTDI chip's ports.
inline constexpr const char* kFtdiDriver = "ftdi_sio";
/// The driver name of a USB interface that a program drives through /dev/bus/usb.
inline constexpr const char* kUsbfsDriver = "usbfs";

/// udev's database: a file per device, "c" + MAJOR:MINOR for a character device, whose
/// "E:KEY=value" lines are the device's properties. A few kilobytes at most.
inline constexpr const char* kUdevCharDevicePrefix = "c";
inline constexpr const char* kUdevPropertyPrefix = "E:";
inline constexpr std::size_t kUdevDataLimit = 64 * 1024;
/// The property udev keeps for the socket a device is plugged in.
inline constexpr const char* kUdevIdPath = "ID_PATH";

}  // namespace plovik
