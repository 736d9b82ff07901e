#pragma once

#include <optional>
#include <vector>

#include "fixes/udev_fix.h"

namespace plovik {

/// The fixes that apply to a listed port: for a USB port, a rule that gives it a fixed name
/// of its own in /dev, matched by its USB ids and serial number, or by the USB socket where
/// the serial number is missing or cannot be matched safely, and for one channel of a
/// multi-interface adapter by its interface number; then, where they apply, the rule that
/// sets an FTDI port's latency timer to 1 ms and the one that tells ModemManager to leave
/// the adapter alone (see usb_device_rules.h). Empty for a port that is not on USB or
/// cannot be told apart from others of its model. Nothing from a device string reaches a
/// rule or a command unchecked: it is matched only when it can be written as it is, and
/// quoted for sh wherever a command holds it. Reads nothing.
std::vector<UdevFix> FixesForListedPort(const PortMatch& port);

/// A rule that lets the person at the desktop open a port that is not listed for lack of
/// permission (udev's "uaccess" tag), matched by its USB identity as for a fixed name, else
/// by its kernel name. Absent when the kernel name cannot be written safely in a rule.
/// Reads nothing.
std::optional<UdevFix> AccessFix(const PortMatch& port);

}  // namespace plovik
