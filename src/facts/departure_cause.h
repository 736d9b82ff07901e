#pragma once

#include <string>

#include "facts/port_identity.h"
#include "facts/usb_paths.h"

namespace plovik {

/// Whether the kernel may still be taking a departed port's USB device apart: right after
/// a node goes, an unplugged device can still show its interface with no driver.
enum class Teardown { kMayBeUnderway, kOver };

/// Why the port `gone` (its identity read while it was there) is no longer there, judged
/// from its USB device and interface as sysfs shows them now, and from the process names
/// under `roots.proc`. Empty when nothing can be told: a port that was not on USB, or
/// an interface without a driver while `teardown` may be underway. Otherwise one of:
/// "unplugged" (the device is gone, or another device now has its place); taken by brltty
/// with what to do about it, or by another program (the interface is bound to usbfs); let go
/// (the interface has no driver); bound to another driver; the interface gone, the device
/// still there.
std::string JudgeDeparture(const PortIdentity& gone, Teardown teardown, const UsbRoots& roots = {});

/// What holds an interface of the USB device at `usbDevice` (its sysfs directory) through
/// usbfs: `brlttyText` with brltty's pid ({pid}) and what to do about it ({advice}) when a
/// process named brltty runs and, as far as its descriptors can be read, has the device's
/// node (`roots.usbNodes`BBB/DDD) open; else `otherwise`.
std::string UsbfsHolder(const char* brlttyText, const std::string& otherwise,
                        const std::string& usbDevice, const UsbRoots& roots);

}  // namespace plovik
