#pragma once

#include <cstddef>

namespace plovik {

// Where the udev rules go and how their files and links are named.

/// The folder of the administrator's own udev rules.
inline constexpr const char* kRulesDir = "/etc/udev/rules.d/";
/// A fixed name's rule comes after every rule of the system (60-serial.rules makes the
/// ID_PATH and ID_USB_INTERFACE_NUM it matches), so its link is the last word.
inline constexpr const char* kFixedNamePrefix = "99-plovik-";
/// An access rule must sort after 60-serial.rules and before 73-seat-late.rules, which
/// turns the "uaccess" tag into a permission for the desktop's user.
inline constexpr const char* kAccessPrefix = "70-plovik-";
/// ModemManager reads ID_MM_DEVICE_IGNORE from its 80-mm-candidate.rules on: the rule that
/// sets it must come before those, and after the system's USB rules.
inline constexpr const char* kModemManagerPrefix = "76-plovik-";
inline constexpr const char* kModemManagerSuffix = "-no-modem-manager";
/// The latency rule matches the ENV keys that 60-serial.rules sets, so it comes after them.
inline constexpr const char* kLatencyPrefix = "99-plovik-";
inline constexpr const char* kLatencySuffix = "-latency";
/// The latency timer the rule sets, in milliseconds, as sysfs takes it.
inline constexpr unsigned kLowLatencyMs = 1;
/// The timer of an FTDI port, relative to the TTY's own sysfs device directory.
inline constexpr const char* kLatencyAttribute = "device/latency_timer";
inline constexpr const char* kRuleSuffix = ".rules";
/// Where a TTY's own sysfs device is, for `udevadm trigger`.
inline constexpr const char* kTtyClassDir = "/sys/class/tty/";
/// Where a USB device is by its kernel name ("1-1.4"), for `udevadm trigger`.
inline constexpr const char* kUsbDevicesDir = "/sys/bus/usb/devices/";
/// The line that ends the here-document of an install command; no rule line is ever this.
inline constexpr const char* kHereDocEnd = "PLOVIK_RULE";
/// A name the rules make stays readable: parts from device strings are cut to this length.
inline constexpr std::size_t kNamePartLength = 32;
/// A device string quoted in a rule's comment is cut to this length.
inline constexpr std::size_t kCommentTextLength = 60;

}  // namespace plovik
