#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "facts/fact_context.h"
#include "facts/port_identity.h"
#include "facts/process_table.h"
#include "facts/usb_device.h"

namespace plovik {

/// Whether the kernel may still be taking a departed port's USB device apart: right after
/// a node goes, an unplugged device can still show its interface with no driver.
enum class Teardown { kMayBeUnderway, kOver };

/// Why a port left, as far as its USB device and interface tell.
enum class DepartureCause {
  kUnknown,         ///< not on USB, or an interface without a driver while teardown may run
  kUnplugged,       ///< the device is gone, or another device now has its place
  kTakenByBrltty,   ///< the interface is bound to usbfs, and brltty holds the device
  kTakenByProgram,  ///< the interface is bound to usbfs by some other program
  kLetGo,           ///< the interface has no driver
  kRebound,         ///< the interface is bound to another driver
  kInterfaceGone,   ///< the interface went, the device stayed
};

/// A cause and the facts its line names.
struct DepartureReason {
  DepartureCause cause = DepartureCause::kUnknown;
  std::string location;               ///< the interface's USB location, "1-4:1.0"
  std::optional<std::string> driver;  ///< the driver now bound (kRebound)
  std::optional<pid_t> brltty;        ///< brltty's pid (kTakenByBrltty)
};

/// Why the port `gone` (its identity read while it was there) is no longer there, judged
/// from its USB device and interface as sysfs under `context` shows them now, and from
/// `processes`.
DepartureReason JudgeDeparture(const PortIdentity& gone, Teardown teardown,
                               const FactContext& context, ProcessTable& processes);

/// brltty's pid when a process of that name runs and, as far as its descriptors can be
/// read, holds the usbfs node (`usbNodes` BBB/DDD) of `device`; nullopt otherwise. brltty
/// runs as root on most systems, so a table that cannot be read does not clear it.
std::optional<pid_t> BrlttyHolding(const UsbDeviceFacts& device, const std::string& usbNodes,
                                   ProcessTable& processes);

}  // namespace plovik
