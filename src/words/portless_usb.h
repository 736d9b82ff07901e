#pragma once

#include <string>
#include <vector>

#include "facts/hardware_database.h"
#include "facts/usb_paths.h"

namespace plovik {

/// One line per USB device that looks like a serial adapter and has no port: an interface
/// of the CDC ACM class (or CDC data beside one), or a vendor-specific interface of a maker
/// of USB serial chips (FTDI, Silicon Labs, WCH, Prolific, MaxLinear/Exar, ATEN, Moxa), that
/// no driver serves or that a program has claimed through usbfs. Each line gives the
/// interfaces' USB locations ("1-4:1.0"), the ids and names, and what holds it or what is
/// missing. The product is named as the row tooltip names it (a missing or generic product
/// string gives way to `lookup`'s model, marked " (from the hardware database)"). Devices in
/// the order of their locations; no lines when there is none. Reads `roots.usbDevices` (and
/// process names when usbfs holds one) at the call.
std::vector<std::string> ExplainPortlessUsbDevices(
    const UsbRoots& roots = {}, HardwareNameLookup lookup = HardwareDatabaseNames);

}  // namespace plovik
