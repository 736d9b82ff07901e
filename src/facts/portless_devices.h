#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "facts/fact_context.h"
#include "facts/process_table.h"
#include "facts/usb_device.h"

namespace plovik {

/// What keeps a USB serial device from having a port.
enum class PortlessState {
  kClaimedByBrltty,   ///< usbfs holds an interface, and brltty holds the device
  kClaimedByProgram,  ///< usbfs holds an interface for some other program
  kNoDriver,          ///< no driver serves it, and none is known that would
  kNoDriverExpected,  ///< no driver serves it; `driver` serves such devices
  kErasedProductId,   ///< a known maker's chip whose product ID reads 0000; `driver` serves it
};

/// A USB device that looks like a serial adapter and has no port.
struct PortlessUsbDevice {
  std::vector<std::string> locations;  ///< its unserved serial interfaces, "1-4:1.0", in order
  UsbDeviceFacts device;
  PortlessState state = PortlessState::kNoDriver;
  std::optional<std::string> driver;  ///< the driver that would serve it, where one is known
  std::optional<pid_t> brltty;        ///< brltty's pid (kClaimedByBrltty)
};

/// Every USB device under `context.usbDevices` with an interface of the CDC ACM class (or CDC
/// data beside one), or a vendor-specific interface of a maker of USB serial chips (FTDI,
/// Silicon Labs, WCH, Prolific, MaxLinear/Exar, ATEN, Moxa), that no driver serves or that a
/// program has claimed through usbfs; in the order of their first interface's location. Reads
/// sysfs now, and `processes` only when usbfs holds one.
std::vector<PortlessUsbDevice> FindPortlessUsbDevices(const FactContext& context,
                                                      ProcessTable& processes);

}  // namespace plovik
